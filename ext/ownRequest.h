/*
 * A widget's own size request, remembered.  A widget that works out its
 * size again on every resize asks its manager only when the result differs
 * from what it asked for last: a size a geometry manager inside it
 * propagated then stands, and the two requests cannot take turns for ever.
 * Used by the classic widgets and the Jux hosts alike.
 */
#ifndef QV_OWN_REQUEST_H
#define QV_OWN_REQUEST_H

#include "qvVtabCalls.h"

/* What the widget asked for itself last (0 by 0 before its first request). */
typedef struct QvOwnRequest {
    int width, height;
} QvOwnRequest;

/* Asks for width x height for win unless the widget's last own request was
 * that size (sizes below 1 count as 1, as the request keeps them). */
static inline void QvRequestOwnSize(QvOwnRequest *last, QvWindow *win, int width, int height) {
    if (width <= 0) width = 1;
    if (height <= 0) height = 1;
    if (width == last->width && height == last->height) return;
    last->width = width;
    last->height = height;
    Qv_GeometryRequest(win, width, height);
}

#endif
