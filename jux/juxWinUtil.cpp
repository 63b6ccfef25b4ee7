/*
 * The Jux utilities that need windows or drawing: internal sub-windows of
 * a host, the off-screen render pixmap with its fall-back to the window
 * itself, and box outlines.
 */
#include <stdio.h>
#include <string.h>
#include "qvVtab.h"

/* Makes the internal child "<parent path>.juxsw:<subPath>"; NULL with the
 * message of the window creation on failure. */
QvWindow *Jux_CreateSubWindow(LangInterp *interp, QvWindow *qvWin, const char *subPath) {
    size_t size = strlen(qvWin->pathName) + strlen(subPath) + 8;
    char *path = (char *)Zel_MemAlloc((long)size);
    snprintf(path, size, "%s.juxsw:%s", qvWin->pathName, subPath);
    QvWindow *sub = Qv_CreateWindowFromPath(interp, qvWin, path, NULL);
    Zel_MemFree(path);
    return sub;
}

#define JUX_BAD_ALLOC 11 /* the X error code of a failed allocation */

/* Notes that the trapped request failed. */
static int NoteFailure(void *clientData, XErrorEvent *) {
    *(int *)clientData = 1;
    return 0;
}

/* An off-screen pixmap for drawing that is then copied to d; d itself when
 * no pixmap can be had (drawing then goes straight to it), or when the area
 * is larger than the screen: it can never show whole, and a pixmap of its
 * size would cost every pixel of it where drawing on d costs only the
 * pixels that show. */
Pixmap Jux_AllocRenderPixmap(Display *display, Drawable d, int width, int height, int depth) {
    Screen *screen = DefaultScreenOfDisplay(display);
    if (width > WidthOfScreen(screen) || height > HeightOfScreen(screen)) return d;
    int failed = 0;
    Qv_ErrorHandler handler = Qv_CreateErrorHandler(display, JUX_BAD_ALLOC, -1, -1, NoteFailure, &failed);
    Pixmap pixmap = Qv_GetPixmap(display, d, width, height, depth);
    display->request++;
    Qv_DeleteErrorHandler(handler);
    if (failed || pixmap == None) {
        if (pixmap != None) Qv_FreePixmap(display, pixmap);
        return d;
    }
    return pixmap;
}

void Jux_DrawBoxOutline(Display *display, Drawable drawable, GC gc, int x, int y, int width, int height) {
    JuxpDrawBoxOutline(display, drawable, gc, x, y, width, height);
}
