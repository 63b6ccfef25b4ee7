/*
 * The extension Qv::NBFrame: the notebook frame.  A frame that draws a row
 * of named tabs along its top edge and a 3-D page border below them.  It
 * manages no windows: the Perl-level notebook puts its pages over the frame
 * and drives the tabs through the widget command (activate, focus, identify
 * the tab under the pointer, the next or previous tab for the keys).
 *
 * The tabs are a list in the order added; a tab's slot on the row is its
 * content's width plus its padding and borders on both sides, so positions
 * are found by one walk along the list.  The row's width and height are
 * kept as totals over the tabs' measures, and a table finds the first tab
 * of a name, so that a tab added, changed or deleted costs the same however
 * many there are.  Every redraw paints the whole frame into an off-screen
 * buffer and copies it over.
 */
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include "juxInt.h"
#include "classicWidget.h"
#include "juxHost.h"

/* Record flags. */
#define REDRAW_PENDING 1
#define GOT_FOCUS 2
#define CONFIGURED 4 /* every option has held a value: a failing configure derives again from them */

struct NBFrameWidget;

typedef struct NBFrameTab {
    struct NBFrameTab *next, *prev;
    struct NBFrameTab *nextSame, *prevSame; /* the other tabs of its name, in list order */
    int linked;        /* on the list, and counted in the row's totals */
    struct NBFrameWidget *wPtr;
    char *name;        /* owned copy */
    Qv_Uid state;      /* -state: "normal", or anything else for disabled */
    int anchor;        /* -anchor */
    char *text;        /* -label, or NULL */
    int width, height; /* the measured content */
    int numChars;      /* the label's length */
    int justify;       /* -justify */
    int wrapLength;    /* -wraplength */
    int underline;     /* -underline */
    Qv_Image image;    /* the image of -image, or NULL */
    char *imageString; /* -image */
    Pixmap bitmap;     /* -bitmap */
} NBFrameTab;

typedef struct NBFrameWidget {
    QvWidgetHead head;
    int desiredWidth;      /* -width, used when above 0 */
    int width, height;     /* natural size */
    int borderWidth;       /* -borderwidth */
    Qv_3DBorder bgBorder;  /* -background */
    Qv_3DBorder focusBorder; /* -focuscolor */
    Qv_3DBorder inActiveBorder; /* -inactivebackground */
    XColor *backPageColorPtr; /* -backpagecolor */
    GC backPageGC;
    int relief;            /* -relief */
    int tabPadx, tabPady;  /* -tabpadx (at least 3), -tabpady (at least 2) */
    int isSlave;           /* -slave: the notebook sizes the frame */
    Qv_Font font;          /* -font */
    XColor *textColorPtr;  /* -foreground */
    XColor *disabledFg;    /* -disabledforeground, or NULL */
    GC textGC;
    GC focusGC;
    Pixmap gray;           /* the gray50 stipple, fetched on first need */
    GC disabledGC;
    Cursor cursor;         /* -cursor */
    NBFrameTab *tabHead, *tabTail;
    NBFrameTab *active, *focus;
    int tabsWidth, tabsHeight; /* the tab row */
    long long contentWidth;    /* the sum of the linked tabs' widths */
    int numTabs;               /* linked tabs */
    int tallest, numTallest;   /* the largest tab height, and how many tabs have it */
    Zel_HashTable names;       /* name -> NBFrameName */
    char *takeFocus;       /* -takefocus, for the bindings */
    int flags;             /* REDRAW_PENDING, GOT_FOCUS, CONFIGURED */
} NBFrameWidget;

/* The tabs of one name: lookups find the first. */
typedef struct NBFrameName {
    NBFrameTab *first, *last;
} NBFrameName;

#define F(field) ((int)offsetof(NBFrameWidget, field))
#define T(field) ((int)offsetof(NBFrameTab, field))

static Qv_ConfigSpec NBFrameConfigSpecs[] = {
    {QV_OPT_BORDER, "-background", "background", "Background", "SystemButtonFace", F(bgBorder),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "White", F(bgBorder), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_COLOR, "-backpagecolor", "backPageColor", "BackPageColor", "SystemButtonFace", F(backPageColorPtr),
     QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_COLOR, "-backpagecolor", "backPageColor", "BackPageColor", "White", F(backPageColorPtr),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "2", F(borderWidth), 0, NULL},
    {QV_OPT_ACTIVE_CURSOR, "-cursor", "cursor", "Cursor", "", F(cursor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_COLOR, "-disabledforeground", "disabledForeground", "DisabledForeground", "SystemDisabledText",
     F(disabledFg), QV_OPTF_COLOR_ONLY | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_COLOR, "-disabledforeground", "disabledForeground", "DisabledForeground", NULL, F(disabledFg),
     QV_OPTF_MONO_ONLY | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, 0, NULL},
    {QV_OPT_BORDER, "-focuscolor", "focusColor", "FocusColor", "Black", F(focusBorder), 0, NULL},
    {QV_OPT_FONT, "-font", "font", "Font", "-Adobe-Helvetica-Bold-R-Normal--*-120-*", F(font), 0, NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", F(textColorPtr), 0, NULL},
    {QV_OPT_BORDER, "-inactivebackground", "inactiveBackground", "Background", "SystemScrollbar",
     F(inActiveBorder), QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-inactivebackground", "inactiveBackground", "Background", "White", F(inActiveBorder),
     QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "sunken", F(relief), 0, NULL},
    {QV_OPT_BOOLEAN, "-slave", "slave", "Slave", "1", F(isSlave), 0, NULL},
    {QV_OPT_PIXELS, "-tabpadx", "tabPadX", "Pad", "6", F(tabPadx), 0, NULL},
    {QV_OPT_PIXELS, "-tabpady", "tabPadY", "Pad", "5", F(tabPady), 0, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", "1", F(takeFocus), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_PIXELS, "-width", "width", "Width", "10", F(desiredWidth), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* Tabs are configured with the given arguments only: the defaults here
 * are what a configure listing shows, the creation values are set apart. */
static Qv_ConfigSpec NBFrameTabConfigSpecs[] = {
    {QV_OPT_ANCHOR, "-anchor", NULL, NULL, "c", T(anchor), 0, NULL},
    {QV_OPT_BITMAP, "-bitmap", NULL, NULL, "", T(bitmap), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_STRING, "-image", NULL, NULL, NULL, T(imageString), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_JUSTIFY, "-justify", NULL, NULL, "center", T(justify), 0, NULL},
    {QV_OPT_STRING, "-label", NULL, NULL, NULL, T(text), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_UID, "-state", NULL, NULL, "normal", T(state), 0, NULL},
    {QV_OPT_INT, "-underline", NULL, NULL, "-1", T(underline), 0, NULL},
    {QV_OPT_PIXELS, "-wraplength", NULL, NULL, "0", T(wrapLength), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* The subcommands in the order a typed word is matched against them: a
 * word names the first row it is a prefix of ("a" is activate, "c" cget,
 * "i" identify, "p" pagecget). */
enum {
    CMD_ACTIVATE, CMD_FOCUS, CMD_ADD, CMD_CGET, CMD_CONFIGURE, CMD_DELETE, CMD_GEOMETRYINFO, CMD_IDENTIFY,
    CMD_INFO, CMD_MOVE, CMD_PAGECGET, CMD_PAGECONFIGURE
};
static const QvWord nbframeSubCmds[] = {
    {"activate", 1}, {"focus", 1},        {"add", 1},      {"cget", 1},  {"configure", 1},
    {"delete", 1},   {"geometryinfo", 1}, {"identify", 1}, {"info", 1},  {"move", 1},
    {"pagecget", 1}, {"pageconfigure", 1}, {NULL, 0},
};

/* The words of "info", matched exactly. */
enum { INFO_PAGES, INFO_ACTIVE, INFO_FOCUS, INFO_FOCUSNEXT, INFO_FOCUSPREV };
static const char *const infoWords[] = {"pages", "active", "focus", "focusnext", "focusprev", NULL};

static int NBFrameWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
static void NBFrameCmdDeletedProc(void *clientData);
static void NBFrameEventProc(void *clientData, XEvent *eventPtr);
static void DisplayNBFrame(void *clientData);

/* ---- redraw and geometry ---- */

static void ScheduleNBFrameRedraw(NBFrameWidget *wPtr) {
    QvClassicScheduleRedraw(&wPtr->head, &wPtr->flags, REDRAW_PENDING, DisplayNBFrame);
}

/* Measures a tab's content: the label wrapped in the widget font, else the
 * image, else the bitmap, else nothing. */
static void MeasureTab(NBFrameWidget *wPtr, NBFrameTab *tab) {
    tab->width = tab->height = 0;
    if (tab->text != NULL) {
        tab->numChars = (int)strlen(tab->text);
        Jux_MeasureText(wPtr->font, tab->text, tab->numChars, tab->wrapLength, &tab->width, &tab->height);
    } else if (tab->image != NULL) {
        Qv_SizeOfImage(tab->image, &tab->width, &tab->height);
    } else if (tab->bitmap != None) {
        Qv_SizeOfBitmap(wPtr->head.display, tab->bitmap, &tab->width, &tab->height);
    }
}

/* The width of a tab's slot on the row. */
static long long SlotWidth(NBFrameWidget *wPtr, NBFrameTab *tab) {
    return tab->width + 2LL * (wPtr->borderWidth + wPtr->tabPadx);
}

/* Puts a linked tab's measures into the row's totals. */
static void CountTab(NBFrameWidget *wPtr, NBFrameTab *tab) {
    wPtr->contentWidth += tab->width;
    wPtr->numTabs++;
    if (wPtr->numTabs == 1 || tab->height > wPtr->tallest) {
        wPtr->tallest = tab->height;
        wPtr->numTallest = 1;
    } else if (tab->height == wPtr->tallest) {
        wPtr->numTallest++;
    }
}

/* Takes a linked tab's measures out of the row's totals; the heights of
 * the others are looked at only when the last of the tallest goes. */
static void UncountTab(NBFrameWidget *wPtr, NBFrameTab *tab) {
    wPtr->contentWidth -= tab->width;
    wPtr->numTabs--;
    if (tab->height != wPtr->tallest || --wPtr->numTallest > 0) return;
    wPtr->tallest = wPtr->numTallest = 0;
    int first = 1;
    for (NBFrameTab *t = wPtr->tabHead; t != NULL; t = t->next) {
        if (t == tab) continue;
        if (first || t->height > wPtr->tallest) {
            wPtr->tallest = t->height;
            wPtr->numTallest = 1;
            first = 0;
        } else if (t->height == wPtr->tallest) {
            wPtr->numTallest++;
        }
    }
}

/* Measures a tab again, its measures kept in the totals when it is linked. */
static void RemeasureTab(NBFrameWidget *wPtr, NBFrameTab *tab) {
    if (tab->linked) UncountTab(wPtr, tab);
    MeasureTab(wPtr, tab);
    if (tab->linked) CountTab(wPtr, tab);
}

/* Measures every tab again (the font or the wrap of every label changed). */
static void RemeasureTabs(NBFrameWidget *wPtr) {
    wPtr->contentWidth = 0;
    wPtr->numTabs = wPtr->tallest = wPtr->numTallest = 0;
    for (NBFrameTab *tab = wPtr->tabHead; tab != NULL; tab = tab->next) {
        MeasureTab(wPtr, tab);
        CountTab(wPtr, tab);
    }
}

/* The natural size and the tab row's size, from the tabs' measures. */
static void NBFrameComputeSize(NBFrameWidget *wPtr) {
    int b = wPtr->borderWidth;
    if (wPtr->tabHead == NULL) {
        wPtr->width = wPtr->height = 2 * b;
        wPtr->tabsWidth = wPtr->tabsHeight = 0;
        return;
    }
    long long rowWidth = wPtr->contentWidth + wPtr->numTabs * 2LL * (b + wPtr->tabPadx);
    wPtr->tabsWidth = Jux_ClampPixels(rowWidth);
    wPtr->tabsHeight = Jux_ClampPixels(wPtr->tallest + 2LL * wPtr->tabPady + b);
    wPtr->width = wPtr->tabsWidth;
    wPtr->height = Jux_ClampPixels(wPtr->tabsHeight + 2LL * b);
}

/* The sizes, and a size request unless the notebook sizes the frame. */
static void ComputeNBFrameGeometry(NBFrameWidget *wPtr) {
    NBFrameComputeSize(wPtr);
    if (!wPtr->isSlave && wPtr->head.window != NULL)
        Qv_GeometryRequest(wPtr->head.window, wPtr->desiredWidth > 0 ? wPtr->desiredWidth : wPtr->width,
                           wPtr->height);
}

/* ---- configuration ---- */

/* The disabled look: a foreground of its own, or the background through
 * the gray50 stipple.  ZEL_ERROR when the stipple cannot be had. */
static int MakeDisabledGC(LangInterp *interp, NBFrameWidget *wPtr, XGCValues *values) {
    unsigned long mask = GCForeground | GCFont;
    values->background = Qv_3DBorderColor(wPtr->bgBorder)->pixel;
    if (wPtr->disabledFg != NULL) {
        values->foreground = wPtr->disabledFg->pixel;
        mask |= GCBackground;
    } else {
        values->foreground = values->background;
        if (wPtr->gray == None) wPtr->gray = Qv_GetBitmap(interp, wPtr->head.window, Qv_InternString("gray50"));
        if (wPtr->gray == None) return ZEL_ERROR;
        values->fill_style = FillStippled;
        values->stipple = wPtr->gray;
        mask |= GCFillStyle | GCStipple;
    }
    wPtr->disabledGC = QvClassicReplaceGC(&wPtr->head, wPtr->disabledGC, mask, values);
    return ZEL_OK;
}

/* Applies options to the frame and makes its graphics contexts anew.  A
 * configure that fails part-way keeps the options set before the failing
 * one: what is derived from them is made anew all the same (the failure's
 * message stays). */
static int ConfigureNBFrame(LangInterp *interp, NBFrameWidget *wPtr, int argc, Arg *argv, int flags) {
    QvWidgetHead *head = &wPtr->head;
    int result = Qv_ConfigureWidget(interp, head->window, NBFrameConfigSpecs, argc, argv, (char *)wPtr, flags);
    if (result != ZEL_OK && !(wPtr->flags & CONFIGURED)) return ZEL_ERROR;
    wPtr->flags |= CONFIGURED;
    int *const pixels[] = {&wPtr->borderWidth, &wPtr->tabPadx, &wPtr->tabPady, &wPtr->desiredWidth};
    Jux_ClampPixelFields(pixels, 4); /* 0 .. JUX_MAX_PIXELS, so that the sizes they add up to stay ints */
    if (wPtr->tabPadx < 3) wPtr->tabPadx = 3;
    if (wPtr->tabPady < 2) wPtr->tabPady = 2;
    Qv_SetBackgroundFromBorder(head->window, wPtr->bgBorder);

    XGCValues values;
    unsigned long background = Qv_3DBorderColor(wPtr->bgBorder)->pixel;
    values.foreground = wPtr->backPageColorPtr->pixel;
    values.graphics_exposures = False;
    wPtr->backPageGC = QvClassicReplaceGC(head, wPtr->backPageGC, GCForeground | GCGraphicsExposures, &values);

    values.foreground = wPtr->textColorPtr->pixel;
    values.background = background;
    values.font = Qv_FontId(wPtr->font);
    wPtr->textGC = QvClassicReplaceGC(head, wPtr->textGC,
                                      GCForeground | GCBackground | GCFont | GCGraphicsExposures, &values);

    if (MakeDisabledGC(result == ZEL_OK ? interp : NULL, wPtr, &values) != ZEL_OK) result = ZEL_ERROR;

    values.foreground = wPtr->textColorPtr->pixel;
    values.background = background;
    values.line_style = LineDoubleDash;
    values.dashes = 2;
    values.graphics_exposures = False;
    wPtr->focusGC = QvClassicReplaceGC(head, wPtr->focusGC,
                                       GCForeground | GCBackground | GCLineStyle | GCDashList | GCGraphicsExposures,
                                       &values);
    RemeasureTabs(wPtr); /* the font may be new */
    ComputeNBFrameGeometry(wPtr);
    ScheduleNBFrameRedraw(wPtr);
    return result;
}

/* A tab's image changed: its size may have. */
static void NBFrameTabImageProc(void *clientData, int, int, int, int, int, int) {
    NBFrameTab *tab = (NBFrameTab *)clientData;
    NBFrameWidget *wPtr = tab->wPtr;
    RemeasureTab(wPtr, tab);
    ComputeNBFrameGeometry(wPtr);
    ScheduleNBFrameRedraw(wPtr);
}

/* Applies the given tab options, fetches its image and measures it; a
 * failing option leaves those before it set, and the tab is measured and
 * shows its image by them all the same. */
static int ConfigureNBFrameTab(NBFrameWidget *wPtr, NBFrameTab *tab, Arg *argv, int argc) {
    LangInterp *interp = wPtr->head.interp;
    int result = Qv_ConfigureWidget(interp, wPtr->head.window, NBFrameTabConfigSpecs, argc, argv, (char *)tab,
                                    QV_OPTF_ARGV_ONLY);
    if (tab->image != NULL) {
        Qv_FreeImage(tab->image);
        tab->image = NULL;
    }
    if (tab->imageString != NULL) {
        LangInterp *keep = interp; /* after a failed option, that option's message stands */
        Arg saved = result == ZEL_OK ? NULL : LangSaveResult(&keep);
        tab->image = Qv_GetImage(interp, wPtr->head.window, tab->imageString, NBFrameTabImageProc, tab);
        if (saved != NULL) LangRestoreResult(&keep, saved);
        if (tab->image == NULL) result = ZEL_ERROR;
    }
    RemeasureTab(wPtr, tab);
    ComputeNBFrameGeometry(wPtr);
    ScheduleNBFrameRedraw(wPtr);
    return result;
}

/* ---- tabs ---- */

/* Frees a tab that is off the list, clearing the marks that name it. */
static void NBFrameFreeTab(NBFrameTab *tab) {
    NBFrameWidget *wPtr = tab->wPtr;
    if (wPtr->active == tab) wPtr->active = NULL;
    if (wPtr->focus == tab) wPtr->focus = NULL;
    if (tab->image != NULL) Qv_FreeImage(tab->image);
    Qv_FreeOptions(NBFrameTabConfigSpecs, (char *)tab, wPtr->head.display, 0);
    Zel_MemFree(tab->name);
    Zel_MemFree(tab);
}

/* Files a tab just appended to the list last among the tabs of its name. */
static void NameTab(NBFrameWidget *wPtr, NBFrameTab *tab) {
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&wPtr->names, tab->name, &isNew);
    NBFrameName *same;
    if (isNew) {
        same = (NBFrameName *)Zel_MemAlloc(sizeof(NBFrameName));
        same->first = tab;
        Zel_SetHashValue(entry, same);
    } else {
        same = (NBFrameName *)Zel_GetHashValue(entry);
        tab->prevSame = same->last;
        same->last->nextSame = tab;
    }
    same->last = tab;
}

/* A new tab named name, appended once its options took. */
static int NBFrameAddTab(NBFrameWidget *wPtr, const char *name, Arg *argv, int argc) {
    NBFrameTab *tab = (NBFrameTab *)Zel_MemAlloc(sizeof(NBFrameTab));
    tab->wPtr = wPtr;
    tab->name = Jux_StrDup(name);
    tab->state = Jux_NormalUid;
    tab->anchor = QV_ANCHOR_CENTER;
    tab->justify = QV_JUSTIFY_CENTER;
    tab->underline = -1;
    if (ConfigureNBFrameTab(wPtr, tab, argv, argc) != ZEL_OK) {
        NBFrameFreeTab(tab);
        return ZEL_ERROR;
    }
    tab->prev = wPtr->tabTail;
    if (wPtr->tabTail == NULL)
        wPtr->tabHead = tab;
    else
        wPtr->tabTail->next = tab;
    wPtr->tabTail = tab;
    tab->linked = 1;
    CountTab(wPtr, tab);
    NameTab(wPtr, tab);
    return ZEL_OK;
}

/* The first tab called name, or NULL with "unknown tab" in interp. */
static NBFrameTab *FindTab(LangInterp *interp, NBFrameWidget *wPtr, const char *name, const char *unknown) {
    Zel_HashEntry *entry = Zel_FindHashEntry(&wPtr->names, name);
    if (entry != NULL) return ((NBFrameName *)Zel_GetHashValue(entry))->first;
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, unknown, " tab \"", name, "\"", (char *)NULL);
    return NULL;
}

static NBFrameTab *NBFrameFindTab(LangInterp *interp, NBFrameWidget *wPtr, const char *name) {
    return FindTab(interp, wPtr, name, "Unknown");
}

/* Takes tab out of a doubly linked chain (the list, or the tabs of one
 * name) through its links next and prev, from head to tail. */
static void Unchain(NBFrameTab *tab, NBFrameTab *NBFrameTab::*next, NBFrameTab *NBFrameTab::*prev, NBFrameTab **head,
                    NBFrameTab **tail) {
    if (tab->*prev == NULL)
        *head = tab->*next;
    else
        (tab->*prev)->*next = tab->*next;
    if (tab->*next == NULL)
        *tail = tab->*prev;
    else
        (tab->*next)->*prev = tab->*prev;
}

/* Unlinks tab from the list, the totals and the tabs of its name. */
static void UnlinkTab(NBFrameWidget *wPtr, NBFrameTab *tab) {
    UncountTab(wPtr, tab);
    tab->linked = 0;
    Unchain(tab, &NBFrameTab::next, &NBFrameTab::prev, &wPtr->tabHead, &wPtr->tabTail);
    Zel_HashEntry *entry = Zel_FindHashEntry(&wPtr->names, tab->name);
    NBFrameName *same = (NBFrameName *)Zel_GetHashValue(entry);
    Unchain(tab, &NBFrameTab::nextSame, &NBFrameTab::prevSame, &same->first, &same->last);
    if (same->first == NULL) {
        Zel_MemFree(same);
        Zel_DeleteHashEntry(entry);
    }
}

/* ---- drawing ---- */

/* A coordinate clamped to what a point holds. */
static short PointCoord(long long c) { return (short)(c < -32768 ? -32768 : c > 32767 ? 32767 : c); }

/* The six corners of a tab whose slot starts at x. */
static void NBFrameTabOutline(NBFrameWidget *wPtr, NBFrameTab *tab, long long x, XPoint *points) {
    long long b = wPtr->borderWidth, right = x + tab->width + 2LL * wPtr->tabPadx, h = wPtr->tabsHeight;
    const long long xs[6] = {x + b, x + b, x + 2 * b, right, right + b, right + b};
    const long long ys[6] = {h, 2 * b, b, b, 2 * b, h};
    for (int i = 0; i < 6; i++) {
        points[i].x = PointCoord(xs[i]);
        points[i].y = PointCoord(ys[i]);
    }
}

/* Where a tab's content starts below the row's top: the anchor places
 * content shorter than the row. */
static int ContentY(NBFrameWidget *wPtr, NBFrameTab *tab) {
    int y = wPtr->borderWidth + wPtr->tabPady;
    int free = wPtr->tabsHeight - tab->height - wPtr->borderWidth - 2 * wPtr->tabPady;
    if (free <= 0) return y;
    switch (tab->anchor) {
    case QV_ANCHOR_N: case QV_ANCHOR_NE: case QV_ANCHOR_NW: return y;
    case QV_ANCHOR_S: case QV_ANCHOR_SE: case QV_ANCHOR_SW: return y + free;
    default: return y + free / 2;
    }
}

/* A tab's body and content, its slot starting at x (inside the window). */
static void NBFrameDrawTab(NBFrameWidget *wPtr, NBFrameTab *tab, int x, int active, Drawable drawable) {
    QvWindow *win = wPtr->head.window;
    Display *display = wPtr->head.display;
    XPoint points[6];
    NBFrameTabOutline(wPtr, tab, x, points);
    Qv_Fill3DPolygon(win, drawable, active ? wPtr->bgBorder : wPtr->inActiveBorder, points, 6, wPtr->borderWidth,
                     QV_RELIEF_SUNKEN);
    int cx = x + wPtr->borderWidth + wPtr->tabPadx, cy = ContentY(wPtr, tab);
    GC gc = tab->state == Jux_NormalUid ? wPtr->textGC : wPtr->disabledGC;
    if (tab->text != NULL) {
        Jux_DrawText(display, drawable, wPtr->font, tab->text, tab->numChars, cx, cy, tab->width, tab->justify,
                     tab->underline, gc);
    } else if (tab->image != NULL) {
        Qv_RedrawImage(tab->image, 0, 0, tab->width, tab->height, drawable, cx, cy);
    } else if (tab->bitmap != None) {
        XSetClipOrigin(display, gc, cx, cy);
        XCopyPlane(display, tab->bitmap, drawable, gc, 0, 0, (unsigned)tab->width, (unsigned)tab->height, cx, cy,
                   1);
        XSetClipOrigin(display, gc, 0, 0);
    }
}

/* The focus outline around a tab whose slot starts at x. */
static void NBFrameDrawTabFocus(NBFrameWidget *wPtr, NBFrameTab *tab, int x, Drawable drawable) {
    XPoint points[6];
    NBFrameTabOutline(wPtr, tab, x, points);
    Qv_Draw3DPolygon(wPtr->head.window, drawable, wPtr->focusBorder, points, 6, wPtr->borderWidth,
                     QV_RELIEF_SUNKEN);
    if (tab == wPtr->active)
        Qv_Draw3DPolygon(wPtr->head.window, drawable, wPtr->bgBorder, points, 6, wPtr->borderWidth / 2,
                         QV_RELIEF_SUNKEN);
}

/* The tabs, the focus outline and the page border into drawable; the
 * active tab joins the page through a gap in the page's top border. */
static void DrawTabsAndPage(NBFrameWidget *wPtr, Drawable drawable, int width, int height) {
    QvWindow *win = wPtr->head.window;
    int b = wPtr->borderWidth, h = wPtr->tabsHeight;
    XFillRectangle(wPtr->head.display, drawable, wPtr->backPageGC, 0, 0, (unsigned)width, (unsigned)height);
    Qv_Fill3DRectangle(win, drawable, wPtr->bgBorder, 0, h, width, height - h, b, wPtr->relief);
    long long x = 0, activeX = -1;
    for (NBFrameTab *tab = wPtr->tabHead; tab != NULL && x < width; tab = tab->next) { /* the tabs in sight */
        NBFrameDrawTab(wPtr, tab, (int)x, tab == wPtr->active, drawable);
        if (tab == wPtr->focus && (wPtr->flags & GOT_FOCUS)) NBFrameDrawTabFocus(wPtr, tab, (int)x, drawable);
        if (tab == wPtr->active) activeX = x;
        x += SlotWidth(wPtr, tab);
    }
    Qv_Draw3DRectangle(win, drawable, wPtr->bgBorder, 0, h, width, height - h, b, wPtr->relief);
    if (activeX >= 0 && b > 0)
        XFillRectangle(wPtr->head.display, drawable, Qv_3DBorderGC(win, wPtr->bgBorder, QV_3D_FLAT_GC),
                       (int)activeX + b, h, (unsigned)(wPtr->active->width + 2 * wPtr->tabPadx), (unsigned)b);
}

/* The idle redraw of the whole frame. */
static void DisplayNBFrame(void *clientData) {
    NBFrameWidget *wPtr = (NBFrameWidget *)clientData;
    QvWindow *win = wPtr->head.window;
    wPtr->flags &= ~REDRAW_PENDING;
    if (win == NULL || !(win->flags & QV_MAPPED)) return;
    int width = win->changes.width, height = win->changes.height;
    if (wPtr->tabHead == NULL) {
        if (wPtr->bgBorder != NULL && wPtr->relief != QV_RELIEF_FLAT)
            Qv_Fill3DRectangle(win, win->window, wPtr->bgBorder, 0, 0, width, height, wPtr->borderWidth,
                               wPtr->relief);
        return;
    }
    Display *display = wPtr->head.display;
    Pixmap buffer = Jux_AllocRenderPixmap(display, win->window, width, height, win->depth);
    DrawTabsAndPage(wPtr, buffer, width, height);
    if (buffer != win->window) {
        XCopyArea(display, buffer, win->window, wPtr->textGC, 0, 0, (unsigned)width, (unsigned)height, 0, 0);
        Qv_FreePixmap(display, buffer);
    }
}

/* ---- the widget command ---- */

/* activate name / focus name: an empty name clears the mark(s). */
static int ActivateOrFocus(NBFrameWidget *wPtr, LangInterp *interp, int activate, int argc, Arg *argv) {
    if (argc != 3) {
        Zel_ResetResult(interp);
        Zel_WrongArgsMessage(interp, 2, argv, "name");
        return ZEL_ERROR;
    }
    const char *name = LangValueToString(argv[2]);
    NBFrameTab *tab = NULL;
    if (name[0] != '\0' && (tab = FindTab(interp, wPtr, name, "unknown")) == NULL) return ZEL_ERROR;
    if (activate) wPtr->active = tab;
    wPtr->focus = tab;
    ScheduleNBFrameRedraw(wPtr);
    return ZEL_OK;
}

/* identify x y: the name of the normal tab whose slot holds x on the tab
 * row, or empty. */
static int IdentifyTab(NBFrameWidget *wPtr, LangInterp *interp, int argc, Arg *argv) {
    int x, y;
    if (argc != 4) return QvClassicWrongArgs(interp, argv, "identify x y");
    if (Zel_ValueGetInt(interp, argv[2], &x) != ZEL_OK || Zel_ValueGetInt(interp, argv[3], &y) != ZEL_OK)
        return ZEL_ERROR;
    Zel_ResetResult(interp);
    if (y >= wPtr->tabsHeight) return ZEL_OK;
    long long start = 0;
    for (NBFrameTab *tab = wPtr->tabHead; tab != NULL && start <= x; tab = tab->next) { /* the slots reach x */
        long long end = start + SlotWidth(wPtr, tab);
        if (x >= start && x <= end && tab->state == Jux_NormalUid) {
            Zel_AppendToResult(interp, tab->name, (char *)NULL);
            return ZEL_OK;
        }
        start = end;
    }
    return ZEL_OK;
}

/* info pages|active|focus|focusnext|focusprev. */
static int TabInfo(NBFrameWidget *wPtr, LangInterp *interp, int argc, Arg *argv) {
    Zel_ResetResult(interp);
    int which = -1;
    if (argc == 3)
        for (int i = 0; infoWords[i] != NULL; i++)
            if (strcmp(LangValueToString(argv[2]), infoWords[i]) == 0) which = i;
    NBFrameTab *tab = NULL;
    switch (which) {
    case INFO_PAGES:
        for (tab = wPtr->tabHead; tab != NULL; tab = tab->next) Zel_AppendElement(interp, tab->name);
        return ZEL_OK;
    case INFO_ACTIVE: tab = wPtr->active; break;
    case INFO_FOCUS: tab = wPtr->focus; break;
    case INFO_FOCUSNEXT:
        if (wPtr->focus != NULL) tab = wPtr->focus->next != NULL ? wPtr->focus->next : wPtr->tabHead;
        break;
    case INFO_FOCUSPREV:
        tab = wPtr->focus != NULL && wPtr->focus->prev != NULL ? wPtr->focus->prev : wPtr->tabTail;
        break;
    default:
        Zel_AppendToResult(interp, "wrong number of arguments or ", "unknown option", (char *)NULL);
        return ZEL_ERROR;
    }
    if (tab != NULL) Zel_AppendToResult(interp, tab->name, (char *)NULL);
    return ZEL_OK;
}

/* delete page. */
static int DeleteTab(NBFrameWidget *wPtr, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 3) return JuxHostWrongArgs(interp, argc, argv, 2, "page");
    NBFrameTab *tab = NBFrameFindTab(interp, wPtr, LangValueToString(argv[2]));
    if (tab == NULL) return ZEL_ERROR;
    UnlinkTab(wPtr, tab);
    NBFrameFreeTab(tab);
    NBFrameComputeSize(wPtr);
    ScheduleNBFrameRedraw(wPtr);
    return ZEL_OK;
}

/* pagecget page option / pageconfigure page ?option value ...?. */
static int PageOptions(NBFrameWidget *wPtr, LangInterp *interp, int cget, int argc, Arg *argv) {
    if (cget ? argc != 4 : argc < 3)
        return JuxHostWrongArgs(interp, argc, argv, 2, cget ? "option" : "page ?option value ...?");
    NBFrameTab *tab = NBFrameFindTab(interp, wPtr, LangValueToString(argv[2]));
    if (tab == NULL) return ZEL_ERROR;
    QvWindow *win = wPtr->head.window;
    if (cget) return Qv_ConfigureValue(interp, win, NBFrameTabConfigSpecs, (char *)tab, LangValueToString(argv[3]), 0);
    if (argc <= 4)
        return Qv_ConfigureInfo(interp, win, NBFrameTabConfigSpecs, (char *)tab,
                                argc == 4 ? LangValueToString(argv[3]) : NULL, 0);
    return ConfigureNBFrameTab(wPtr, tab, argv + 3, argc - 3);
}

/* Runs subcommand index of the table. */
static int NBFrameSubCmd(NBFrameWidget *wPtr, LangInterp *interp, int index, int argc, Arg *argv) {
    QvWindow *win = wPtr->head.window;
    switch (index) {
    case CMD_ACTIVATE: return ActivateOrFocus(wPtr, interp, 1, argc, argv);
    case CMD_FOCUS: return ActivateOrFocus(wPtr, interp, 0, argc, argv);
    case CMD_ADD:
        if (argc < 3) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "wrong # args: should be ", LangValueToString(argv[0]),
                               " add name ?options?", (char *)NULL);
            return ZEL_ERROR;
        }
        if (NBFrameAddTab(wPtr, LangValueToString(argv[2]), argv + 3, argc - 3) != ZEL_OK) return ZEL_ERROR;
        ComputeNBFrameGeometry(wPtr);
        ScheduleNBFrameRedraw(wPtr);
        return ZEL_OK;
    case CMD_CGET:
        if (argc != 3) return JuxHostWrongArgs(interp, argc, argv, 2, "option");
        return Qv_ConfigureValue(interp, win, NBFrameConfigSpecs, (char *)wPtr, LangValueToString(argv[2]), 0);
    case CMD_CONFIGURE:
        if (argc <= 3)
            return Qv_ConfigureInfo(interp, win, NBFrameConfigSpecs, (char *)wPtr,
                                    argc == 3 ? LangValueToString(argv[2]) : NULL, 0);
        return ConfigureNBFrame(interp, wPtr, argc - 2, argv + 2, QV_OPTF_ARGV_ONLY);
    case CMD_DELETE: return DeleteTab(wPtr, interp, argc, argv);
    case CMD_GEOMETRYINFO: {
        char buf[48];
        NBFrameComputeSize(wPtr);
        snprintf(buf, sizeof buf, "%d %d", wPtr->width, wPtr->height);
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, buf, (char *)NULL);
        return ZEL_OK;
    }
    case CMD_IDENTIFY: return IdentifyTab(wPtr, interp, argc, argv);
    case CMD_INFO: return TabInfo(wPtr, interp, argc, argv);
    case CMD_MOVE: Zel_ResetResult(interp); return ZEL_OK;
    case CMD_PAGECGET: return PageOptions(wPtr, interp, 1, argc, argv);
    default: return PageOptions(wPtr, interp, 0, argc, argv);
    }
}

/* [widget, subcommand, args...]; the record is preserved for the call. */
static int NBFrameWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    NBFrameWidget *wPtr = (NBFrameWidget *)clientData;
    if (argc < 2) return QvClassicWrongArgs(interp, argv, "option ?arg arg ...?");
    Zel_Preserve(wPtr);
    const char *word = LangValueToString(argv[1]);
    int index = QvLookupWord(word, nbframeSubCmds, -1, 0);
    int result;
    if (index < 0) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad option \"", word, "\":  must be activate, add, configure, delete, ",
                           "geometryinfo, identify, move, pagecget or ", "pageconfigure", (char *)NULL);
        result = ZEL_ERROR;
    } else {
        result = NBFrameSubCmd(wPtr, interp, index, argc, argv);
    }
    Zel_Release(wPtr);
    return result;
}

/* ---- events and lifecycle ---- */

static void DestroyNBFrame(void *block) {
    NBFrameWidget *wPtr = (NBFrameWidget *)block;
    Display *display = wPtr->head.display;
    for (NBFrameTab *tab = wPtr->tabHead, *next; tab != NULL; tab = next) {
        next = tab->next;
        NBFrameFreeTab(tab);
    }
    Zel_HashSearch search;
    for (Zel_HashEntry *entry = Zel_FirstHashEntry(&wPtr->names, &search); entry != NULL;
         entry = Zel_NextHashEntry(&search))
        Zel_MemFree(Zel_GetHashValue(entry));
    Zel_DeleteHashTable(&wPtr->names);
    const GC gcs[] = {wPtr->backPageGC, wPtr->textGC, wPtr->focusGC, wPtr->disabledGC};
    for (GC gc : gcs)
        if (gc != NULL) Qv_FreeGC(display, gc);
    if (wPtr->gray != None) Qv_FreeBitmap(display, wPtr->gray);
    Qv_FreeOptions(NBFrameConfigSpecs, (char *)wPtr, display, 0);
    Zel_MemFree(wPtr);
}

static void NBFrameEventProc(void *clientData, XEvent *eventPtr) {
    NBFrameWidget *wPtr = (NBFrameWidget *)clientData;
    switch (eventPtr->type) {
    case FocusIn:
    case FocusOut:
        if (eventPtr->xfocus.detail == NotifyVirtual) break;
        if (eventPtr->type == FocusIn) {
            wPtr->flags |= GOT_FOCUS;
            if (wPtr->focus == NULL) wPtr->focus = wPtr->active;
        } else {
            wPtr->flags &= ~GOT_FOCUS;
        }
        ScheduleNBFrameRedraw(wPtr);
        break;
    case Expose:
    case ConfigureNotify: ScheduleNBFrameRedraw(wPtr); break;
    case DestroyNotify: QvClassicDestroyNotify(&wPtr->head, DisplayNBFrame, DestroyNBFrame); break;
    default: break;
    }
}

static void NBFrameCmdDeletedProc(void *clientData) {
    QvClassicCmdDeleted(&((NBFrameWidget *)clientData)->head);
}

/* The creation command "nbframe": [command, pathName, options...]. */
static int Jux_NBFrameCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 2) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "wrong # args:  should be \"", LangValueToString(argv[0]),
                           " pathName ?options?\"", (char *)NULL);
        return ZEL_ERROR;
    }
    QvWindow *win = Qv_CreateWindowFromPath(interp, (QvWindow *)clientData, LangValueToString(argv[1]), NULL);
    if (win == NULL) return ZEL_ERROR;
    Qv_SetClass(win, "JuxNoteBookFrame");
    NBFrameWidget *wPtr = (NBFrameWidget *)Zel_MemAlloc(sizeof(NBFrameWidget));
    wPtr->head.window = win;
    wPtr->head.display = win->display;
    wPtr->head.interp = interp;
    wPtr->isSlave = 1;
    Zel_InitHashTable(&wPtr->names, ZEL_STRING_KEYS);
    Qv_CreateEventHandler(win, QV_CLASSIC_EVENTS, NBFrameEventProc, wPtr);
    wPtr->head.widgetCmd = Lang_CreateWidget(interp, win, NBFrameWidgetCmd, wPtr, NBFrameCmdDeletedProc);
    LangSetOptionGetter(wPtr->head.widgetCmd, NBFrameConfigSpecs, 0, 0); /* cget is a plain read */
    if (ConfigureNBFrame(interp, wPtr, argc - 2, argv + 2, 0) != ZEL_OK) {
        Qv_DestroyWindow(win);
        return ZEL_ERROR;
    }
    Zel_SetResultArg(interp, Lang_WidgetOfWindow(interp, win));
    return ZEL_OK;
}

extern "C" void QvExtRegister(pTHX) {
    PERL_UNUSED_CONTEXT;
    LangDefineObjectCommand("nbframe", Jux_NBFrameCmd);
}
