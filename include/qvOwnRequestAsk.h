/*
 * Asking for a widget's own size through its remembered request
 * (qvOwnRequest.h).  Used by the menu in the core and by the classic
 * widgets and the Jux hosts, whose ownRequest.h includes this after the
 * call-through macros so that the request reaches the core through the
 * tables; no header the tables' layout needs may include this one.
 */
#ifndef QV_OWN_REQUEST_ASK_H
#define QV_OWN_REQUEST_ASK_H

#include "qvWindow.h"
#include "qvOwnRequest.h"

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
