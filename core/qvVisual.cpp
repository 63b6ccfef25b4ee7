/*
 * The -visual and -colormap values of frames and toplevels: choosing a
 * visual by another window, by id, by class and depth or as the default,
 * and the colormaps the core makes for them, reference-counted on the
 * display's colormap list so that windows of one visual can share one and
 * the last holder frees it.  The screen's default colormap is never on the
 * list and never freed.
 */
#include <ctype.h>
#include <string.h>
#include "qvResource.h"

/* Visual classes by name; -1 asks for any class. */
static const struct {
    const char *name;
    size_t minLength;
    int visualClass;
} visualNames[] = {
    {"best", 1, -1},          {"directcolor", 2, DirectColor}, {"grayscale", 1, GrayScale},
    {"greyscale", 1, GrayScale}, {"pseudocolor", 1, PseudoColor}, {"staticcolor", 7, StaticColor},
    {"staticgray", 7, StaticGray}, {"staticgrey", 7, StaticGray},  {"truecolor", 1, TrueColor},
};
#define VISUAL_NAME_COUNT (sizeof visualNames / sizeof visualNames[0])

/* A wanted depth deeper than any screen's: the choice then takes the
 * deepest visual there is. */
enum { ANY_DEPTH = 10000 };

/* How much a visual class is preferred among equally deep candidates. */
static int ClassPriority(int visualClass) {
    switch (visualClass) {
    case PseudoColor:
        return 7;
    case TrueColor:
    case DirectColor:
        return 5;
    case StaticColor:
        return 3;
    case GrayScale:
    case StaticGray:
        return 1;
    default:
        return 0;
    }
}

/* The first list entry of the colormap on the window's display, or NULL. */
static QvColormapUse *FindUse(QvDisplay *dispPtr, Colormap colormap) {
    QvColormapUse *usePtr = (QvColormapUse *)dispPtr->cmapPtr;
    while (usePtr != NULL && usePtr->colormap != colormap) usePtr = usePtr->nextPtr;
    return usePtr;
}

/* Makes a colormap of the visual and lists it with one reference. */
static Colormap NewColormap(QvWindow *win, Visual *visual, int shareable) {
    Colormap colormap = XCreateColormap(win->display, RootWindow(win->display, win->screenNum), visual, AllocNone);
    QvColormapUse *usePtr = (QvColormapUse *)Zel_MemAlloc(sizeof(QvColormapUse));
    usePtr->colormap = colormap;
    usePtr->visual = visual;
    usePtr->refCount = 1;
    usePtr->shareable = shareable;
    usePtr->nextPtr = (QvColormapUse *)win->dispPtr->cmapPtr;
    win->dispPtr->cmapPtr = usePtr;
    return colormap;
}

/* Adds a reference to the colormap's list entry, when it has one. */
static void HoldColormap(QvDisplay *dispPtr, Colormap colormap) {
    QvColormapUse *usePtr = FindUse(dispPtr, colormap);
    if (usePtr != NULL) usePtr->refCount++;
}

/*
 * Reads a visual class name and an optional depth.  Returns 1 with the
 * class (-1 for "best") and the wanted depth (ANY_DEPTH when none is given), or
 * 0 with a message in the result.
 */
static int ParseClassAndDepth(LangInterp *interp, const char *string, int *classPtr, int *depthPtr) {
    size_t length = 0;
    while (string[length] != '\0' && !isdigit((unsigned char)string[length]) &&
           !isspace((unsigned char)string[length]))
        length++;
    size_t i = 0;
    for (; i < VISUAL_NAME_COUNT; i++) {
        const char *name = visualNames[i].name;
        if (string[0] == name[0] && length >= visualNames[i].minLength && length <= strlen(name) &&
            strncmp(string, name, length) == 0)
            break;
    }
    if (i == VISUAL_NAME_COUNT) {
        Zel_AppendToResult(interp, "unknown or ambiguous visual name \"", string, "\": class must be ", NULL);
        for (i = 0; i < VISUAL_NAME_COUNT; i++) Zel_AppendToResult(interp, visualNames[i].name, ", ", NULL);
        Zel_AppendToResult(interp, "or default", NULL);
        return 0;
    }
    *classPtr = visualNames[i].visualClass;
    const char *p = string + length;
    while (isspace((unsigned char)*p)) p++;
    if (*p == '\0') {
        *depthPtr = ANY_DEPTH;
        return 1;
    }
    return Zel_StringToInt(interp, p, depthPtr) == ZEL_OK;
}

/* The candidate the choice keeps, by depth against the wanted depth and by
 * class priority (the screen's default visual counting one more). */
static XVisualInfo *BestVisual(XVisualInfo *list, int count, int wantedDepth, Visual *defaultVisual) {
    XVisualInfo *best = &list[0];
    int bestPriority = ClassPriority(best->c_class) + (best->visual == defaultVisual);
    for (int i = 1; i < count; i++) {
        XVisualInfo *info = &list[i];
        int priority = ClassPriority(info->c_class) + (info->visual == defaultVisual);
        int better = 0;
        if (info->depth < best->depth)
            better = info->depth >= wantedDepth;
        else if (info->depth > best->depth)
            better = best->depth < wantedDepth;
        else
            better = priority > bestPriority;
        if (better) {
            best = info;
            bestPriority = priority;
        }
    }
    return best;
}

/* The default visual's answer: root depth and default colormap. */
static Visual *DefaultAnswer(QvWindow *win, int *depthPtr, Colormap *colormapPtr) {
    *depthPtr = DefaultDepth(win->display, win->screenNum);
    if (colormapPtr != NULL) *colormapPtr = DefaultColormap(win->display, win->screenNum);
    return DefaultVisual(win->display, win->screenNum);
}

/*
 * The visual a -visual value names for a window: ".path" (that window's,
 * or one like it on another screen), "" or a prefix of "default" of two or
 * more characters, a visual id, or a class name with an optional depth.
 * Returns the visual with its depth and, when colormapPtr is not NULL, a
 * colormap for it that the caller holds one reference of (release with
 * Qv_FreeColormap).  NULL with a message in the result on failure.
 */
Visual *Qv_GetVisual(LangInterp *interp, QvWindow *win, Arg value, int *depthPtr, Colormap *colormapPtr) {
    const char *string = LangValueToString(value);
    Display *display = win->display;
    XVisualInfo templ;
    long mask = 0;
    memset(&templ, 0, sizeof templ);
    templ.depth = ANY_DEPTH;
    if (string[0] == '.') {
        QvWindow *other = Qv_NameToWindow(interp, string, win);
        if (other == NULL) return NULL;
        if (other->display == display && other->screenNum == win->screenNum) {
            *depthPtr = other->depth;
            if (colormapPtr != NULL) {
                *colormapPtr = other->atts.colormap;
                HoldColormap(win->dispPtr, *colormapPtr);
            }
            return other->visual;
        }
        templ.depth = other->depth;
        templ.c_class = other->visual->c_class;
        templ.red_mask = other->visual->red_mask;
        templ.green_mask = other->visual->green_mask;
        templ.blue_mask = other->visual->blue_mask;
        templ.colormap_size = other->visual->map_entries;
        templ.bits_per_rgb = other->visual->bits_per_rgb;
        mask = VisualAllMask & ~(VisualIDMask | VisualScreenMask);   /* like it, on this screen */
    } else if (string[0] == '\0' ||
               (string[0] == 'd' && string[1] != '\0' && strncmp(string, "default", strlen(string)) == 0)) {
        return DefaultAnswer(win, depthPtr, colormapPtr);
    } else if (isdigit((unsigned char)string[0])) {
        int id;
        if (Zel_ArgToInt(interp, value, &id) != ZEL_OK) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "bad X identifier for visual: ", string, "\"", NULL);
            return NULL;
        }
        templ.visualid = (VisualID)id;
        mask = VisualIDMask;
    } else {
        int visualClass;
        if (!ParseClassAndDepth(interp, string, &visualClass, &templ.depth)) return NULL;
        if (visualClass >= 0) {
            templ.c_class = visualClass;
            mask = VisualClassMask;
        }
    }

    templ.screen = win->screenNum;
    mask |= VisualScreenMask;
    int count = 0;
    XVisualInfo *list = XGetVisualInfo(display, mask, &templ, &count);
    if (list == NULL || count == 0) {
        if (list != NULL) XFree(list);
        Zel_AppendToResult(interp, "couldn't find an appropriate visual", NULL);
        return NULL;
    }
    XVisualInfo *best = BestVisual(list, count, templ.depth, DefaultVisual(display, win->screenNum));
    Visual *visual = best->visual;
    *depthPtr = best->depth;
    XFree(list);

    if (colormapPtr != NULL) {
        if (visual == DefaultVisual(display, win->screenNum)) {
            *colormapPtr = DefaultColormap(display, win->screenNum);
        } else {
            QvColormapUse *usePtr = (QvColormapUse *)win->dispPtr->cmapPtr;
            while (usePtr != NULL && !(usePtr->shareable && usePtr->visual == visual)) usePtr = usePtr->nextPtr;
            if (usePtr != NULL) {
                usePtr->refCount++;
                *colormapPtr = usePtr->colormap;
            } else {
                *colormapPtr = NewColormap(win, visual, 1);
            }
        }
    }
    return visual;
}

/*
 * The colormap a -colormap value names for a window: "new" makes one of the
 * window's visual, never shared; a window path gives that window's colormap
 * when it is on the same screen with the same visual.  The caller holds one
 * reference (release with Qv_FreeColormap).  None (0) with a message on
 * failure.
 */
Colormap Qv_GetColormap(LangInterp *interp, QvWindow *win, const char *string) {
    if (strcmp(string, "new") == 0) return NewColormap(win, win->visual, 0);
    QvWindow *other = Qv_NameToWindow(interp, string, win);
    if (other == NULL) return None;
    if (other->display != win->display || other->screenNum != win->screenNum) {
        Zel_AppendToResult(interp, "can't use colormap for ", string, ": not on same screen", NULL);
        return None;
    }
    if (other->visual != win->visual) {
        Zel_AppendToResult(interp, "can't use colormap for ", string, ": incompatible visuals", NULL);
        return None;
    }
    Colormap colormap = other->atts.colormap;
    HoldColormap(win->dispPtr, colormap);
    return colormap;
}

/*
 * Drops one reference to a colormap the core made on the display; the last
 * one frees it.  Colormaps not on the list (the default) are left alone.
 * An unknown display is fatal.
 */
void Qv_FreeColormap(Display *display, Colormap colormap) {
    QvDisplay *dispPtr = QvGetDisplay(display);
    if (dispPtr == NULL) Zel_Panic("unknown display passed to Qv_FreeColormap");
    QvColormapUse **linkPtr = (QvColormapUse **)&dispPtr->cmapPtr;
    while (*linkPtr != NULL && (*linkPtr)->colormap != colormap) linkPtr = &(*linkPtr)->nextPtr;
    QvColormapUse *usePtr = *linkPtr;
    if (usePtr == NULL) return;
    if (--usePtr->refCount > 0) return;
    XFreeColormap(display, colormap);
    *linkPtr = usePtr->nextPtr;
    Zel_MemFree(usePtr);
}

/* Adds a reference to a colormap the core made on the display (nothing for
 * others).  An unknown display is fatal. */
void Qv_PreserveColormap(Display *display, Colormap colormap) {
    QvDisplay *dispPtr = QvGetDisplay(display);
    if (dispPtr == NULL) Zel_Panic("unknown display passed to Qv_PreserveColormap");
    HoldColormap(dispPtr, colormap);
}
