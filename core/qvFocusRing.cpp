/*
 * Focus rings: the band a widget draws along its edges, in its highlight
 * colour while it has the focus and in the highlight background otherwise.
 */
#include "qvBorder.h"

/* A length that went below zero on a small window draws nothing. */
static unsigned short Clamp(int length) { return (unsigned short)(length < 0 ? 0 : length); }

/*
 * Fills a ring of the width with the GC, inset by padding from the
 * window's edges: the top and bottom bands span the whole inset width,
 * the sides the height between them.
 */
void QvDrawInsetFocusHighlight(QvWindow *win, GC gc, int width, Drawable drawable, int padding) {
    int W = win->changes.width, H = win->changes.height;
    XRectangle rects[4];
    rects[0].x = (short)padding;
    rects[0].y = (short)padding;
    rects[0].width = Clamp(W - 2 * padding);
    rects[0].height = Clamp(width);
    rects[1].x = (short)padding;
    rects[1].y = (short)(H - width - padding);
    rects[1].width = Clamp(W - 2 * padding);
    rects[1].height = Clamp(width);
    rects[2].x = (short)padding;
    rects[2].y = (short)(width + padding);
    rects[2].width = Clamp(width);
    rects[2].height = Clamp(H - 2 * width - 2 * padding);
    rects[3].x = (short)(W - width - padding);
    rects[3].y = (short)(width + padding);
    rects[3].width = Clamp(width);
    rects[3].height = Clamp(H - 2 * width - 2 * padding);
    int count = 0; /* the bands that are not empty, moved to the front */
    for (int i = 0; i < 4; i++)
        if (rects[i].width > 0 && rects[i].height > 0) rects[count++] = rects[i];
    if (count > 0) XFillRectangles(win->display, drawable, gc, rects, count);
}

/* The focus ring at the window's edges. */
void Qv_DrawFocusHighlight(QvWindow *win, GC gc, int width, Drawable drawable) {
    QvDrawInsetFocusHighlight(win, gc, width, drawable, 0);
}
