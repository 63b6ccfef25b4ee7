/*
 * The canvas's records and the contract between the canvas and its item
 * types.  The canvas keeps a display list of items, each beginning with
 * the head QvCanvasItem; everything an item looks like is its type's,
 * reached through the type's record of procedures.  The units of the
 * module (widget, items and search, redisplay and scrolling, bindings,
 * geometry, the item types) share what is declared here.
 */
#ifndef QV_CANVAS_INT_H
#define QV_CANVAS_INT_H

#include "classicWidget.h"

struct CanvasWidget;
struct QvCanvasItemType;

/* The head of every item record; the type's own fields follow it. */
typedef struct QvCanvasItem {
    int id;                          /* unique within the canvas, never reused */
    struct QvCanvasItem *nextPtr;    /* next higher item of the display list */
    Qv_Uid staticTagSpace[3];        /* room for the first three tags */
    Qv_Uid *tagPtr;                  /* staticTagSpace or a heap array */
    int tagSpace;                    /* capacity of tagPtr */
    int numTags;
    struct QvCanvasItemType *typePtr;
    int x1, y1, x2, y2;              /* bounding box; x2 and y2 one past the last pixel */
    int dead;                        /* deleted while the display list was held: out of the list,
                                      * its type's delete procedure run, the record not yet freed */
    struct QvCanvasItem *deadNextPtr; /* the canvas's chain of dead records */
    struct QvCanvasItem *prevPtr;    /* next lower item of the display list; NULL for the first */
    Zel_HashTable *tagTable;         /* once the item has many tags: tag -> index of its highest copy */
    int *tagLower;                   /* with tagTable, tagSpace entries: index of the next lower copy
                                      * of the same tag, or -1 */
} QvCanvasItem;

/*
 * The procedures of an item type.  The canvas calls them with the canvas
 * record and the item; every one that reads numbers from a script checks
 * them where it reads them.  Procedures that return an int give ZEL_OK,
 * or ZEL_ERROR with a message in the interpreter's result.  Only a window
 * item's procedures run scripts (its window's bindings run as it is
 * moved, mapped and unmapped); the canvas holds the display list around
 * every call that may, so an item deleted meanwhile stays readable until
 * the call returns (QvCanvasItem.dead).
 */

/* Fills a fresh record (zeroed, head filled in, not yet in the display
 * list) from "create type args...": argv holds the coordinates, then
 * option/value pairs.  Must set the head's box.  On failure it releases
 * all it took (the canvas frees only the record). */
typedef int QvItemCreateProc(LangInterp *interp, struct CanvasWidget *canvas, QvCanvasItem *item, int argc,
                             Arg *argv);
/* Applies option/value pairs (flags as Qv_ConfigureWidget takes them)
 * and re-derives what follows from the options: GCs, layouts, arrows,
 * the box.  Also after a failed option: the derived state then matches
 * the values the record holds (those applied before the failure).  The
 * canvas damages the old and the new box around the call. */
typedef int QvItemConfigureProc(LangInterp *interp, struct CanvasWidget *canvas, QvCanvasItem *item, int argc,
                                Arg *argv, int flags);
/* "coords": with argc 0 appends the coordinates to the result; else reads
 * all of argv first and changes the item only when every value is good,
 * then recomputes the box. */
typedef int QvItemCoordProc(LangInterp *interp, struct CanvasWidget *canvas, QvCanvasItem *item, int argc,
                            Arg *argv);
/* Releases everything the item holds except its head's tags and the record
 * itself, which the canvas frees.  Called once, with the item already out
 * of the display list. */
typedef void QvItemDeleteProc(struct CanvasWidget *canvas, QvCanvasItem *item, Display *display);
/* Draws the item into drawable, whose pixel (0, 0) is the canvas point
 * (drawableXOrigin, drawableYOrigin); x, y, width, height is the region
 * being redrawn, in canvas coordinates (the item may draw outside it).
 * Types with alwaysRedraw are also called with drawable None and a region
 * of 0 when the canvas is unmapped. */
typedef void QvItemDisplayProc(struct CanvasWidget *canvas, QvCanvasItem *item, Display *display,
                               Drawable drawable, int x, int y, int width, int height);
/* The distance from the canvas point (point[0], point[1]) to the item, 0
 * inside it; never NaN. */
typedef double QvItemPointProc(struct CanvasWidget *canvas, QvCanvasItem *item, double *point);
/* The item against the rectangle rect (x1, y1, x2, y2): -1 wholly outside,
 * 0 overlapping, 1 wholly inside. */
typedef int QvItemAreaProc(struct CanvasWidget *canvas, QvCanvasItem *item, double *rect);
/* Writes the item's section of a PostScript document through the
 * CanvasPs services (never into the result, which holds messages only).
 * With prepass 1 only the fonts are to be named (CanvasPsFont); the
 * services write nothing then. */
typedef int QvItemPostscriptProc(LangInterp *interp, struct CanvasWidget *canvas, QvCanvasItem *item,
                                 int prepass);
/* Scales the item about the origin by finite, non-zero factors (the
 * canvas refuses others); coordinates stay within CANVAS_COORD_LIMIT.
 * Recomputes the box. */
typedef void QvItemScaleProc(struct CanvasWidget *canvas, QvCanvasItem *item, double originX, double originY,
                             double scaleX, double scaleY);
/* Moves the item by finite amounts, coordinates clamped as for scaling;
 * recomputes the box. */
typedef void QvItemTranslateProc(struct CanvasWidget *canvas, QvCanvasItem *item, double dx, double dy);
/* The character index a text index names, within 0 .. the item's count
 * (text items; NULL for the others). */
typedef int QvItemIndexProc(LangInterp *interp, struct CanvasWidget *canvas, QvCanvasItem *item, Arg index,
                            int *indexPtr);
/* Puts the insertion cursor before character index, clamped to the text. */
typedef void QvItemCursorProc(struct CanvasWidget *canvas, QvCanvasItem *item, int index);
/* Copies at most maxBytes of the selection from offset into buffer (which
 * has room for maxBytes and a NUL); returns the count copied. */
typedef int QvItemSelectionProc(struct CanvasWidget *canvas, QvCanvasItem *item, int offset, char *buffer,
                                int maxBytes);
/* Inserts string before character beforeThis (clamped), moving the
 * selection, anchor and cursor that follow; recomputes the box. */
typedef void QvItemInsertProc(struct CanvasWidget *canvas, QvCanvasItem *item, int beforeThis, char *string);
/* Deletes characters first to last inclusive (clamped), moving the
 * selection, anchor and cursor; recomputes the box. */
typedef void QvItemDCharsProc(struct CanvasWidget *canvas, QvCanvasItem *item, int first, int last);

/* One item type: a static record of the module. */
typedef struct QvCanvasItemType {
    const char *name;                /* the word of "create" */
    int itemSize;                    /* record size, head included */
    QvItemCreateProc *createProc;
    Qv_ConfigSpec *configSpecs;      /* the options, for itemcget and itemconfigure */
    QvItemConfigureProc *configProc;
    QvItemCoordProc *coordProc;
    QvItemDeleteProc *deleteProc;
    QvItemDisplayProc *displayProc;
    int alwaysRedraw;                /* displayed whenever the damage meets the box, visible or not */
    QvItemPointProc *pointProc;
    QvItemAreaProc *areaProc;
    QvItemPostscriptProc *postscriptProc; /* NULL: the type prints nothing */
    QvItemScaleProc *scaleProc;
    QvItemTranslateProc *translateProc;
    QvItemIndexProc *indexProc;      /* this and the four after it: text items only, else NULL */
    QvItemCursorProc *icursorProc;
    QvItemSelectionProc *selectionProc;
    QvItemInsertProc *insertProc;
    QvItemDCharsProc *dCharsProc;
    struct QvCanvasItemType *nextPtr; /* the list of registered types */
    void *reserved[4];
} QvCanvasItemType;

/* What text-bearing items share with the canvas. */
typedef struct QvCanvasTextInfo {
    Qv_3DBorder selBorder;
    int selBorderWidth;
    XColor *selFgColorPtr;
    QvCanvasItem *selItemPtr;
    int selectFirst, selectLast;     /* -1 when nothing is selected */
    QvCanvasItem *anchorItemPtr;
    int selectAnchor;
    Qv_3DBorder insertBorder;
    int insertWidth;
    int insertBorderWidth;
    QvCanvasItem *focusItemPtr;
    int gotFocus;
    int cursorOn;
} QvCanvasTextInfo;

/* Record flags. */
#define CANVAS_REDRAW_PENDING 0x1
#define CANVAS_REDRAW_BORDERS 0x2
#define CANVAS_REPICK_NEEDED 0x4
#define CANVAS_UPDATE_SCROLLBARS 0x20
#define CANVAS_LEFT_GRABBED_ITEM 0x40
#define CANVAS_REPICK_IN_PROGRESS 0x100

typedef struct CanvasWidget {
    QvWidgetHead head;
    QvCanvasItem *firstItemPtr, *lastItemPtr;
    int borderWidth;
    Qv_3DBorder bgBorder;
    int relief;
    int highlightWidth;
    XColor *highlightBgColorPtr;
    XColor *highlightColorPtr;
    int inset;
    GC pixmapGC;                     /* copies and clears with the background */
    int width, height;
    int redrawX1, redrawY1, redrawX2, redrawY2;
    int confine;
    QvCanvasTextInfo textInfo;
    int insertOnTime, insertOffTime;
    Zel_TimerToken insertBlinkHandler;
    int xOrigin, yOrigin;
    int drawableXOrigin, drawableYOrigin;
    Qv_BindingTable bindingTable;
    QvCanvasItem *currentItemPtr;
    QvCanvasItem *newCurrentPtr;
    double closeEnough;
    XEvent pickEvent;
    int state;
    LangCallback xScrollCmd, yScrollCmd;
    int scrollX1, scrollY1, scrollX2, scrollY2;
    Arg regionArg;
    int xScrollIncrement, yScrollIncrement;
    int scanX, scanXOrigin, scanY, scanYOrigin;
    QvCanvasItem *hotPtr, *hotPrevPtr;
    Cursor cursor;
    char *takeFocus;
    double pixelsPerMM;
    int flags;
    int nextId;
    void *psInfoPtr;                 /* the PostScript job under way; none yet */
    int itemHold;                    /* CanvasHoldItems calls not yet released */
    QvCanvasItem *deadItems;         /* items deleted while held, freed at the last release */
    Zel_HashTable idTable;           /* id -> live item, so that a script reaching items one id at a
                                      * time does not walk the list for each */
    QvScrollHeard xHeard, yHeard;    /* what each scroll command was told last */
} CanvasWidget;

/* One search over the display list (owned by the caller). */
typedef struct CanvasSearch {
    CanvasWidget *canvas;
    Qv_Uid tag;                      /* NULL: all items, or an id */
    QvCanvasItem *prevPtr;           /* the item before currentPtr; NULL at the start */
    QvCanvasItem *currentPtr;
    int searchOver;
} CanvasSearch;

/* ---- item types (canvasItems.cpp) ---- */
extern Qv_Uid canvasAllUid, canvasCurrentUid;
void InitCanvasItemTypes(void);
QvCanvasItemType *Qv_GetCanvasItemTypes(void);
void Qv_CreateCanvasItemType(QvCanvasItemType *typePtr);
extern QvCanvasItemType QvRectangleType, QvOvalType, QvLineType, QvPolygonType, QvTextType,
    QvImageType, QvBitmapType, QvArcType, QvWindowType;

/* ---- item services (canvasItems.cpp) ---- */
QvWindow *CanvasGetWindow(CanvasWidget *canvas);
QvCanvasTextInfo *CanvasGetTextInfo(CanvasWidget *canvas);
void CanvasDrawableCoords(CanvasWidget *canvas, double x, double y, short *drawX, short *drawY);
void CanvasWindowCoords(CanvasWidget *canvas, double x, double y, short *winX, short *winY);
int CanvasGetCoord(LangInterp *interp, CanvasWidget *canvas, Arg value, double *doublePtr);
void CanvasSetStippleOrigin(CanvasWidget *canvas, GC gc);
int CanvasCreateUsage(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item, const char *usage);
int CanvasConfigureItem(LangInterp *interp, CanvasWidget *canvas, Qv_ConfigSpec *specs, int argc, Arg *argv,
                        char *itemRecord, int flags);
int CanvasItemGone(LangInterp *interp, CanvasWidget *canvas, QvCanvasItem *item);
extern const Qv_CustomOption canvasTagsOption;
extern const Qv_CustomOption canvasFiniteOption;
int CanvasGetFinite(LangInterp *interp, Arg value, double *out);
void CanvasFreeItem(CanvasWidget *canvas, QvCanvasItem *item);
void CanvasFreeTags(QvCanvasItem *item);
int CanvasPointCoords(LangInterp *interp, CanvasWidget *canvas, int argc, Arg *argv, double *x, double *y,
                      int *setPtr);
int CanvasParseCoords(LangInterp *interp, CanvasWidget *canvas, int count, Arg *argv, double *values);
int CanvasRectCoords(LangInterp *interp, CanvasWidget *canvas, int argc, Arg *argv, double *bbox, int *setPtr);
void CanvasAnchorBox(QvCanvasItem *item, double x, double y, int anchor, int w, int h);
int CanvasBoxArea(struct CanvasWidget *canvas, QvCanvasItem *item, double *a);
void CanvasAppendListText(LangInterp *interp, Arg value);
int CanvasIsCoordText(const char *text, int dotOk);
void CanvasTranslatePoints(double *points, int count, double dx, double dy);
void CanvasScalePoints(double *points, int count, double originX, double originY, double scaleX, double scaleY);
/* The largest coordinate magnitude a script may give or an item reach. */
#define CANVAS_COORD_LIMIT 1e300
double CanvasClampCoord(double v);

/* ---- display list, tags and search (canvasItems.cpp) ---- */
QvCanvasItem *CanvasSearchFirst(CanvasWidget *canvas, const char *tagOrId, CanvasSearch *search);
QvCanvasItem *CanvasSearchNext(CanvasSearch *search);
int CanvasParseId(const char *text, int *id);
int CanvasSearchCommand(LangInterp *interp, CanvasWidget *canvas, int argc, Arg *argv, const char *newTag,
                        const char *usageHead, const char *usageWords);
void CanvasAddTagOrId(LangInterp *interp, QvCanvasItem *item, Qv_Uid tag);
void CanvasRemoveTag(QvCanvasItem *item, Qv_Uid tag, int all);
void CanvasRelinkItems(CanvasWidget *canvas, const char *tagOrId, QvCanvasItem *prevPtr);
void CanvasHoldItems(CanvasWidget *canvas);
void CanvasReleaseItems(CanvasWidget *canvas);
QvCanvasItem *CanvasNextItem(QvCanvasItem *item);
void CanvasDeleteItem(CanvasWidget *canvas, QvCanvasItem *item);
void CanvasDeleteAllItems(CanvasWidget *canvas);
void CanvasAppendItem(CanvasWidget *canvas, QvCanvasItem *item);
QvCanvasItem *CanvasItemOfId(CanvasWidget *canvas, int id);

/* ---- the widget (Canvas.cpp) ---- */
void DestroyCanvas(void *clientData);

/* ---- redisplay, events and scrolling (canvasDisplay.cpp) ---- */
void CanvasDamageArea(CanvasWidget *canvas, int x1, int y1, int x2, int y2);
void CanvasDamageItem(CanvasWidget *canvas, QvCanvasItem *item);
void CanvasScheduleRedraw(CanvasWidget *canvas);
void CanvasEventProc(void *clientData, XEvent *eventPtr);
void CanvasWorldChanged(void *instanceData);
void CanvasSetOrigin(CanvasWidget *canvas, int xOrigin, int yOrigin);
void CanvasDamageWindow(CanvasWidget *canvas);
int CanvasViewCmd(CanvasWidget *canvas, LangInterp *interp, int vertical, int argc, Arg *argv);
int CanvasScanCmd(CanvasWidget *canvas, LangInterp *interp, int argc, Arg *argv);
int CanvasCoordCmd(CanvasWidget *canvas, LangInterp *interp, int vertical, int argc, Arg *argv);
double CanvasGridRound(double value, double spacing);
void CanvasScrollFractions(double screen1, double screen2, double region1, double region2, double *first,
                           double *last);

/* ---- bindings and the current item (canvasBind.cpp) ---- */
void CanvasBindProc(void *clientData, XEvent *eventPtr);
void CanvasPickCurrentItem(CanvasWidget *canvas, XEvent *eventPtr);
int CanvasBindCmd(CanvasWidget *canvas, LangInterp *interp, int argc, Arg *argv);

/* ---- focus, insertion cursor and selection (canvasSelect.cpp) ---- */
enum { CANVAS_EDIT_ICURSOR, CANVAS_EDIT_INSERT, CANVAS_EDIT_DCHARS };
void CanvasFocusProc(CanvasWidget *canvas, int gotFocus);
int CanvasFocusCmd(CanvasWidget *canvas, LangInterp *interp, int argc, Arg *argv);
int CanvasEditCmd(CanvasWidget *canvas, LangInterp *interp, int which, int argc, Arg *argv);
int CanvasIndexCmd(CanvasWidget *canvas, LangInterp *interp, Arg *argv);
int CanvasSelectCmd(CanvasWidget *canvas, LangInterp *interp, int argc, Arg *argv);
int CanvasFetchSelection(void *clientData, int offset, char *buffer, int maxBytes);
void CanvasInstallSelHandler(CanvasWidget *canvas);

/* ---- PostScript (canvasPs.cpp) ---- */
int CanvasPostscriptCmd(CanvasWidget *canvas, LangInterp *interp, int argc, Arg *argv);
void CanvasPsPrintf(CanvasWidget *canvas, const char *format, ...) __attribute__((format(printf, 2, 3)));
void CanvasPsAppend(CanvasWidget *canvas, ...) __attribute__((sentinel));
void CanvasPsTextLayout(LangInterp *interp, CanvasWidget *canvas, Qv_TextLayout layout);
double CanvasPsY(CanvasWidget *canvas, double y);
int CanvasPsColor(LangInterp *interp, CanvasWidget *canvas, XColor *color);
int CanvasPsFont(LangInterp *interp, CanvasWidget *canvas, Qv_Font font);
int CanvasPsBitmap(LangInterp *interp, CanvasWidget *canvas, Pixmap bitmap, int x, int y, int width, int height);
int CanvasPsStipple(LangInterp *interp, CanvasWidget *canvas, Pixmap bitmap);
void CanvasPsPath(LangInterp *interp, CanvasWidget *canvas, double *points, int count);
void GeomSmoothPostscript(LangInterp *interp, CanvasWidget *canvas, double *points, int count);
int CanvasPsFillPath(LangInterp *interp, CanvasWidget *canvas, XColor *color, Pixmap stipple, const char *clipOp,
                     const char *fillOp);

/* ---- geometry (canvasGeom.cpp) ---- */
double GeomSegmentDistance(double *end1, double *end2, double *point);
int GeomSegmentVsRect(double *end1, double *end2, double *rect);
/* One piece of a wide line: a circle (centre, r) or a closed polygon of
 * 5 points; returns 0 to stop the walk. */
typedef int GeomPieceVisitor(void *clientData, double *centre, double r, double *poly);
int GeomWideLineWalk(double *points, int numPoints, double width, int capStyle, int joinStyle,
                     GeomPieceVisitor *visit, void *clientData);
int GeomWideLineVsRect(double *points, int numPoints, double width, int capStyle, int joinStyle, double *rect);
double GeomPolygonDistance(double *polygon, int numPoints, double *point);
int GeomPolygonVsRect(double *polygon, int numPoints, double *rect);
double GeomOvalDistance(double *oval, double width, int filled, double *point);
int GeomOvalVsRect(double *oval, double *rect);
#define CANVAS_BOX_LIMIT (1 << 30)
int CanvasBoxCoord(double v);
void CanvasGrowBox(QvCanvasItem *item, long long by);
void GeomGrowItemBbox(QvCanvasItem *item, double x, double y);
int GeomMiterCorner(double *p1, double *p2, double *p3, double width, double *m1, double *m2);
void GeomButtEnd(double *p1, double *p2, double width, int project, double *m1, double *m2);
void GeomBezierDrawablePoints(CanvasWidget *canvas, double *control, int numSteps, XPoint *points);
void GeomBezierCanvasPoints(double *control, int numSteps, double *points);
int GeomSmoothPoints(CanvasWidget *canvas, double *points, int numPoints, int numSteps, XPoint *xPoints,
                     double *dblPoints);
void CanvasDrawPolygon(CanvasWidget *canvas, double *points, int numPoints, Display *display, Drawable drawable,
                       GC fillGC, GC outlineGC);

/* The largest count of points kept on the stack while drawing. */
#define CANVAS_MAX_STATIC_POINTS 200

#endif
