/*
** qvpm.h: the whole PM interface of the qvpm platform library in one
** include.  See qvpmdef.h for the pixel model and handle conventions, and
** qvpmDriver.h for the separate test and automation interface.
*/
#ifndef QVPM_H
#define QVPM_H

#include "qvpmdef.h"
#include "qvpmwin.h"
#include "qvpmgpi.h"
#include "qvpmdos.h"

#endif
