/*
 * The shared own-request helper, reaching the core through the tables.
 */
#ifndef QV_OWN_REQUEST_H
#define QV_OWN_REQUEST_H

#include "qvVtabCalls.h"
#include "qvOwnRequestAsk.h"

#endif
