/*
 * The port's side of the core's colour cache: a new colour record for a
 * name or a value in a window's colormap, the closest colour the colormap
 * can still give when it is full ("stressed"), and the release of a pixel.
 * A colormap that failed an allocation keeps a stressed record, with the
 * colours it could still offer, until its next successful allocation or
 * free.
 */
#include <string.h>
#include "os2Color.h"

/* A colormap that could not allocate a colour, with its candidates. */
typedef struct QvStressedColormap {
    Colormap colormap;
    Display *display;
    int numColors;
    XColor *colorPtr;
    struct QvStressedColormap *nextPtr;
} QvStressedColormap;

static QvStressedColormap *stressedList = NULL; /* every display's, newest first */

static QvStressedColormap *FindStressed(Display *display, Colormap colormap) {
    QvStressedColormap *stressPtr = stressedList;
    while (stressPtr != NULL && !(stressPtr->display == display && stressPtr->colormap == colormap))
        stressPtr = stressPtr->nextPtr;
    return stressPtr;
}

/* Forgets the colormap's stressed record, if it has one. */
void OS2ForgetStressedColormap(Display *display, Colormap colormap) {
    QvStressedColormap **linkPtr = &stressedList;
    while (*linkPtr != NULL && !((*linkPtr)->display == display && (*linkPtr)->colormap == colormap))
        linkPtr = &(*linkPtr)->nextPtr;
    QvStressedColormap *stressPtr = *linkPtr;
    if (stressPtr == NULL) return;
    *linkPtr = stressPtr->nextPtr;
    Zel_MemFree(stressPtr->colorPtr);
    Zel_MemFree(stressPtr);
}

/* 1 when the window's display holds a stressed record of the colormap. */
int QvpColormapStressed(QvWindow *win, Colormap colormap) { return FindStressed(win->display, colormap) != NULL; }

/* Makes the stressed record of the window's colormap: one candidate per
 * colormap entry of the window's visual, with the colours they show. */
static QvStressedColormap *NewStressed(QvWindow *win, Colormap colormap) {
    XVisualInfo templ;
    int count = 0;
    memset(&templ, 0, sizeof templ);
    templ.visualid = win->visual->visualid;
    XVisualInfo *info = XGetVisualInfo(win->display, VisualIDMask, &templ, &count);
    if (info == NULL) Zel_Panic("FindClosestColor couldn't lookup visual");
    int size = info->colormap_size;
    XFree(info);
    QvStressedColormap *stressPtr = (QvStressedColormap *)Zel_MemAlloc(sizeof(QvStressedColormap));
    stressPtr->colormap = colormap;
    stressPtr->display = win->display;
    stressPtr->numColors = size;
    stressPtr->colorPtr = (XColor *)Zel_MemAlloc((long)size * (long)sizeof(XColor));
    memset(stressPtr->colorPtr, 0, (size_t)size * sizeof(XColor));
    for (int i = 0; i < size; i++) stressPtr->colorPtr[i].pixel = (unsigned long)i;
    OS2QueryColors(win->display, colormap, stressPtr->colorPtr, size);
    stressPtr->nextPtr = stressedList;
    stressedList = stressPtr;
    return stressPtr;
}

/* The index of the candidate nearest to the desired colour, weighted as
 * the eye weighs red, green and blue; ties keep the earlier one. */
static int NearestCandidate(const QvStressedColormap *stressPtr, const XColor *desired) {
    double closest = 1e30;
    int best = 0;
    for (int i = 0; i < stressPtr->numColors; i++) {
        const XColor *c = &stressPtr->colorPtr[i];
        double dr = 0.30 * ((double)desired->red - c->red);
        double dg = 0.61 * ((double)desired->green - c->green);
        double db = 0.11 * ((double)desired->blue - c->blue);
        double distance = dr * dr + dg * dg + db * db;
        if (distance < closest) {
            closest = distance;
            best = i;
        }
    }
    return best;
}

/*
 * Allocates the colormap's colour nearest to the desired one into *actual.
 * Candidates that cannot be allocated are dropped; running out of them is
 * fatal.
 */
static void FindClosestColor(QvWindow *win, XColor *desired, XColor *actual) {
    Colormap colormap = win->atts.colormap;
    QvStressedColormap *stressPtr = FindStressed(win->display, colormap);
    if (stressPtr == NULL) stressPtr = NewStressed(win, colormap);
    for (;;) {
        if (stressPtr->numColors == 0) Zel_Panic("FindClosestColor ran out of colors");
        int best = NearestCandidate(stressPtr, desired);
        XColor candidate = stressPtr->colorPtr[best];
        if (XAllocColor(win->display, colormap, &candidate)) {
            *actual = candidate;
            return;
        }
        stressPtr->colorPtr[best] = stressPtr->colorPtr[--stressPtr->numColors];
    }
}

/* A zero-filled colour record with the colour in it; the core fills the
 * rest. */
static QvColor *NewColorRecord(const XColor *colorPtr) {
    QvColor *record = (QvColor *)Zel_MemAlloc(sizeof(QvColor));
    memset(record, 0, sizeof *record);
    record->color = *colorPtr;
    return record;
}

/*
 * A new colour record for a name ("#" forms included) in the window's
 * colormap, or NULL for a name or form that means no colour.  A full
 * colormap gives its closest colour.
 */
QvColor *QvpGetColor(QvWindow *win, Qv_Uid name) {
    Display *display = win->display;
    Colormap colormap = win->atts.colormap;
    XColor color;
    memset(&color, 0, sizeof color);
    if (name[0] == '#') {
        if (!XParseColor(display, colormap, name, &color)) return NULL;
        XColor desired = color;
        if (XAllocColor(display, colormap, &color))
            OS2ForgetStressedColormap(display, colormap);
        else
            FindClosestColor(win, &desired, &color);
        return NewColorRecord(&color);
    }
    XColor screen;
    if (XAllocNamedColor(display, colormap, name, &screen, &color)) {
        OS2ForgetStressedColormap(display, colormap);
        return NewColorRecord(&color);
    }
    /* a known name that did not fit: the nearest colour instead */
    XColor exact;
    if (!OS2LookupColorName(name, &exact)) return NULL;
    FindClosestColor(win, &exact, &color);
    return NewColorRecord(&color);
}

/* A new colour record for red, green and blue in the window's colormap;
 * a full colormap gives its closest colour, so this never fails. */
QvColor *QvpGetColorByValue(QvWindow *win, XColor *colorPtr) {
    Display *display = win->display;
    Colormap colormap = win->atts.colormap;
    XColor color;
    memset(&color, 0, sizeof color);
    color.red = colorPtr->red;
    color.green = colorPtr->green;
    color.blue = colorPtr->blue;
    XColor desired = color;
    if (XAllocColor(display, colormap, &color))
        OS2ForgetStressedColormap(display, colormap);
    else
        FindClosestColor(win, &desired, &color);
    return NewColorRecord(&color);
}

/*
 * Releases the pixel of a colour record the core is freeing.  Static
 * visuals have nothing to release; the screen's black and white pixels are
 * kept unless they are palette pixels of the colormap, which were counted
 * like any other.  The colormap is no longer stressed afterwards.
 */
void QvpFreeColor(QvColor *record) {
    Screen *screen = record->screen;
    Display *display = screen->display;
    int visualClass = record->visual->c_class;
    unsigned long pixel = record->color.pixel;
    int counted = OS2ColormapOf(record->colormap)->palette != 0;
    if (visualClass != StaticGray && visualClass != StaticColor &&
        (counted || (pixel != screen->black_pixel && pixel != screen->white_pixel)))
        XFreeColors(display, record->colormap, &pixel, 1, 0);
    OS2ForgetStressedColormap(display, record->colormap);
}
