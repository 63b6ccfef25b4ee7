/*
 * The 3-D border cache and the portable 3-D drawing built on it.
 *
 * Borders are shared by colour name, colormap and screen: every widget that
 * asks for the same background gets the same reference-counted record, with
 * its background GC made at once and its shadows (light and dark colours or
 * a stipple, and their GCs) made by the port the first time something draws
 * them.  Rectangles are four bevels of the port; polygons are bevelled here,
 * segment by segment, with integer arithmetic only.
 */
#include <stdint.h>
#include <string.h>
#include "qvBorder.h"

/* The cache key, compared word by word. */
typedef struct BorderKey {
    uintptr_t name;     /* the colour name's uid */
    uintptr_t colormap;
    uintptr_t screen;
} BorderKey;

#define KEY_INTS(T) ((int)(sizeof(T) / sizeof(int)))

static Zel_HashTable borderTable; /* BorderKey -> QvBorder */
static int initialized = 0;

static void BorderInit(void) {
    if (initialized) return;
    initialized = 1;
    Zel_InitHashTable(&borderTable, KEY_INTS(BorderKey));
}

/*
 * The shared border of a colour name for the window's colormap and screen;
 * the caller holds one reference and gives it back with Qv_Free3DBorder.
 * NULL when the name is no colour, with the colour's message in the result
 * when there is an interpreter.
 */
Qv_3DBorder Qv_Get3DBorder(LangInterp *interp, QvWindow *win, Qv_Uid colorName) {
    BorderKey key;
    int isNew;
    BorderInit();
    memset(&key, 0, sizeof key);
    key.name = (uintptr_t)colorName;
    key.colormap = (uintptr_t)win->atts.colormap;
    key.screen = (uintptr_t)ScreenOfDisplay(win->display, win->screenNum);
    Zel_HashEntry *entry = Zel_CreateHashEntry(&borderTable, (char *)&key, &isNew);
    if (!isNew) {
        QvBorder *borderPtr = (QvBorder *)Zel_GetHashValue(entry);
        borderPtr->resourceRefCount++;
        return borderPtr;
    }
    XColor *bgColorPtr = Qv_GetColor(interp, win, colorName);
    if (bgColorPtr == NULL) {
        Zel_DeleteHashEntry(entry);
        return NULL;
    }
    QvBorder *borderPtr = QvpGetBorder();
    borderPtr->screen = ScreenOfDisplay(win->display, win->screenNum);
    borderPtr->visual = win->visual;
    borderPtr->depth = win->depth;
    borderPtr->colormap = win->atts.colormap;
    borderPtr->resourceRefCount = 1;
    borderPtr->bgColorPtr = bgColorPtr;
    borderPtr->darkColorPtr = borderPtr->lightColorPtr = NULL;
    borderPtr->shadow = None;
    borderPtr->darkGC = borderPtr->lightGC = NULL;
    borderPtr->hashPtr = entry;
    Zel_SetHashValue(entry, borderPtr);
    XGCValues values;
    values.foreground = bgColorPtr->pixel;
    borderPtr->bgGC = Qv_GetGC(win, GCForeground, &values);
    return borderPtr;
}

/* The colour name a border was got under. */
const char *Qv_NameOf3DBorder(Qv_3DBorder border) {
    const BorderKey *key = (const BorderKey *)Zel_GetHashKey(&borderTable, border->hashPtr);
    return (const char *)key->name;
}

/* The border's background colour; it stays the border's. */
XColor *Qv_3DBorderColor(Qv_3DBorder border) { return border->bgColorPtr; }

/*
 * One of the border's GCs: QV_3D_FLAT_GC (the background), QV_3D_LIGHT_GC
 * or QV_3D_DARK_GC, the last two made on first use for the window.  The
 * GC stays the border's.  Any other selector is fatal.
 */
GC Qv_3DBorderGC(QvWindow *win, Qv_3DBorder border, int which) {
    if (border->lightGC == NULL && which != QV_3D_FLAT_GC) QvpGetShadows(border, win);
    switch (which) {
    case QV_3D_FLAT_GC: return border->bgGC;
    case QV_3D_LIGHT_GC: return border->lightGC;
    case QV_3D_DARK_GC: return border->darkGC;
    }
    Zel_Panic("bogus \"which\" value in Qv_3DBorderGC");
}

/* Drops one reference to a border; the last releases its colours, stipple
 * and GCs and the record. */
void Qv_Free3DBorder(Qv_3DBorder border) {
    if (--border->resourceRefCount > 0) return;
    Display *display = border->screen->display;
    QvpFreeBorder(border);
    if (border->bgColorPtr != NULL) Qv_FreeColor(border->bgColorPtr);
    if (border->darkColorPtr != NULL) Qv_FreeColor(border->darkColorPtr);
    if (border->lightColorPtr != NULL) Qv_FreeColor(border->lightColorPtr);
    if (border->shadow != None) Qv_FreeBitmap(display, border->shadow);
    if (border->bgGC != NULL) Qv_FreeGC(display, border->bgGC);
    if (border->darkGC != NULL) Qv_FreeGC(display, border->darkGC);
    if (border->lightGC != NULL) Qv_FreeGC(display, border->lightGC);
    Zel_DeleteHashEntry(border->hashPtr);
    Zel_MemFree(border);
}

/* Makes the window's background the border's background colour. */
void Qv_SetBackgroundFromBorder(QvWindow *win, Qv_3DBorder border) {
    Qv_SetWindowBackground(win, border->bgColorPtr->pixel);
}

/* ---- rectangles ---- */

/*
 * Draws the bevel of a rectangle in the relief: left and right sides first,
 * then the top and bottom with mitred ends over them.  A border width more
 * than half a side is cut to half of it.
 */
void Qv_Draw3DRectangle(QvWindow *win, Drawable drawable, Qv_3DBorder border, int x, int y, int width, int height,
                        int borderWidth, int relief) {
    /* doubled in 64 bits: a border width near the int range cannot wrap */
    if (width < 2LL * borderWidth) borderWidth = width / 2;
    if (height < 2LL * borderWidth) borderWidth = height / 2;
    Qv_3DVerticalBevel(win, drawable, border, x, y, borderWidth, height, 1, relief);
    Qv_3DVerticalBevel(win, drawable, border, x + width - borderWidth, y, borderWidth, height, 0, relief);
    Qv_3DHorizontalBevel(win, drawable, border, x, y, width, borderWidth, 1, 1, 1, relief);
    Qv_3DHorizontalBevel(win, drawable, border, x, y + height - borderWidth, width, borderWidth, 0, 0, 0, relief);
}

/*
 * Fills the inside of a rectangle with the border's background and draws
 * its bevel.  With relief flat there is no bevel and the whole rectangle
 * is inside.
 */
void Qv_Fill3DRectangle(QvWindow *win, Drawable drawable, Qv_3DBorder border, int x, int y, int width, int height,
                        int borderWidth, int relief) {
    if (relief == QV_RELIEF_FLAT) borderWidth = 0;
    if (width > 2LL * borderWidth && height > 2LL * borderWidth)
        XFillRectangle(win->display, drawable, border->bgGC, x + borderWidth, y + borderWidth,
                       (unsigned)(width - 2LL * borderWidth), (unsigned)(height - 2LL * borderWidth));
    if (borderWidth != 0) Qv_Draw3DRectangle(win, drawable, border, x, y, width, height, borderWidth, relief);
}

/* ---- polygons ---- */

/* The GC of a bevel quadrilateral from its first corner to its fourth: the
 * side the light falls on against the relief of the left side. */
static GC QuadGC(Qv_3DBorder border, const XPoint quad[4], int leftRelief) {
    int dx = quad[3].x - quad[0].x, dy = quad[3].y - quad[0].y;
    int lightOnLeft = dx > 0 ? (dy <= dx) : (dy < dx);
    return lightOnLeft != (leftRelief == QV_RELIEF_RAISED) ? border->lightGC : border->darkGC;
}

/* One band of a polygon's bevel, of signed width, on the left of the path;
 * the points are a closed path whose last point is not the first. */
static void DrawPolygonBand(QvWindow *win, Drawable drawable, Qv_3DBorder border, XPoint *points, int n,
                            int width, int leftRelief) {
    XPoint quad[4] = {};             /* previous corner, previous inner, new inner, new corner */
    XPoint b1, b2;                   /* the current segment shifted by width */
    XPoint prevB1 = {}, prevB2 = {}; /* the previous usable segment shifted */
    XPoint c = {};                   /* the second inner point of a straight joint */
    int usable = 0;                  /* usable segments seen */
    const XPoint *p1 = &points[n - 2], *p2 = &points[n - 1];
    for (int i = -2; i < n; i++, p1 = p2, p2++) {
        if (i == -1 || i == n - 1) p2 = points;
        if (p2->x == p1->x && p2->y == p1->y) continue;
        Shift3DLine(p1, p2, width, &b1);
        b2.x = (short)(b1.x + (p2->x - p1->x));
        b2.y = (short)(b1.y + (p2->y - p1->y));
        quad[3] = *p1;
        int straight = 0;
        if (usable >= 1 && Intersect3DLines(&prevB1, &prevB2, &b1, &b2, &quad[2]) != 0) {
            XPoint perp, b3, b4;
            perp.x = (short)(p1->x + (p2->y - p1->y));
            perp.y = (short)(p1->y - (p2->x - p1->x));
            (void)Intersect3DLines(p1, &perp, &prevB1, &prevB2, &quad[2]);
            (void)Intersect3DLines(p1, &perp, &b1, &b2, &c);
            Shift3DLine(p1, &perp, width, &b3);
            b4.x = (short)(b3.x + (perp.x - p1->x));
            b4.y = (short)(b3.y + (perp.y - p1->y));
            (void)Intersect3DLines(p1, p2, &b3, &b4, &quad[3]);
            straight = 1;
        }
        if (usable >= 2)
            XFillPolygon(win->display, drawable, QuadGC(border, quad, leftRelief), quad, 4, Convex,
                         CoordModeOrigin);
        prevB1 = b1;
        prevB2 = b2;
        quad[0] = quad[3];
        quad[1] = straight ? c : quad[2];
        usable++;
    }
}

/*
 * Draws the bevel of a closed polygon, of the border width, on the left of
 * the path from point to point (a negative width puts it on the right),
 * in the relief of that side.  A last point equal to the first is dropped;
 * repeated points are skipped.  Groove and ridge are two bands of half the
 * width in opposite reliefs.
 */
void Qv_Draw3DPolygon(QvWindow *win, Drawable drawable, Qv_3DBorder border, XPoint *points, int numPoints,
                      int borderWidth, int leftRelief) {
    if (border->lightGC == NULL) QvpGetShadows(border, win);
    if (leftRelief == QV_RELIEF_GROOVE || leftRelief == QV_RELIEF_RIDGE) {
        int half = borderWidth / 2;
        int outer = leftRelief == QV_RELIEF_GROOVE ? QV_RELIEF_RAISED : QV_RELIEF_SUNKEN;
        int inner = leftRelief == QV_RELIEF_GROOVE ? QV_RELIEF_SUNKEN : QV_RELIEF_RAISED;
        Qv_Draw3DPolygon(win, drawable, border, points, numPoints, half, outer);
        Qv_Draw3DPolygon(win, drawable, border, points, numPoints, -half, inner);
        return;
    }
    if (numPoints > 1 && points[numPoints - 1].x == points[0].x && points[numPoints - 1].y == points[0].y)
        numPoints--;
    if (numPoints < 2) return;
    DrawPolygonBand(win, drawable, border, points, numPoints, borderWidth, leftRelief);
}

/* Fills a polygon with the border's background and, unless the relief is
 * flat, draws its bevel as Qv_Draw3DPolygon does. */
void Qv_Fill3DPolygon(QvWindow *win, Drawable drawable, Qv_3DBorder border, XPoint *points, int numPoints,
                      int borderWidth, int leftRelief) {
    XFillPolygon(win->display, drawable, border->bgGC, points, numPoints, Complex, CoordModeOrigin);
    if (leftRelief != QV_RELIEF_FLAT)
        Qv_Draw3DPolygon(win, drawable, border, points, numPoints, borderWidth, leftRelief);
}
