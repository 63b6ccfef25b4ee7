/*
 * A widget's own size request, remembered.  A widget that works out its
 * size again on every resize asks its manager only when the result differs
 * from what it asked for last: a size a geometry manager inside it
 * propagated then stands, and the two requests cannot take turns for ever.
 * The record, which widget records hold; the asking is in
 * qvOwnRequestAsk.h.
 */
#ifndef QV_OWN_REQUEST_RECORD_H
#define QV_OWN_REQUEST_RECORD_H

/* What the widget asked for itself last (0 by 0 before its first request). */
typedef struct QvOwnRequest {
    int width, height;
} QvOwnRequest;

#endif
