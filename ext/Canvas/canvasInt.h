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
} QvCanvasItem;

typedef int QvItemCreateProc(LangInterp *interp, struct CanvasWidget *canvas, QvCanvasItem *item, int argc,
                             Arg *argv);
typedef int QvItemConfigureProc(LangInterp *interp, struct CanvasWidget *canvas, QvCanvasItem *item, int argc,
                                Arg *argv, int flags);
typedef int QvItemCoordProc(LangInterp *interp, struct CanvasWidget *canvas, QvCanvasItem *item, int argc,
                            Arg *argv);
typedef void QvItemDeleteProc(struct CanvasWidget *canvas, QvCanvasItem *item, Display *display);
typedef void QvItemDisplayProc(struct CanvasWidget *canvas, QvCanvasItem *item, Display *display,
                               Drawable drawable, int x, int y, int width, int height);
typedef double QvItemPointProc(struct CanvasWidget *canvas, QvCanvasItem *item, double *point);
typedef int QvItemAreaProc(struct CanvasWidget *canvas, QvCanvasItem *item, double *rect);
typedef int QvItemPostscriptProc(LangInterp *interp, struct CanvasWidget *canvas, QvCanvasItem *item,
                                 int prepass);
typedef void QvItemScaleProc(struct CanvasWidget *canvas, QvCanvasItem *item, double originX, double originY,
                             double scaleX, double scaleY);
typedef void QvItemTranslateProc(struct CanvasWidget *canvas, QvCanvasItem *item, double dx, double dy);
typedef int QvItemIndexProc(LangInterp *interp, struct CanvasWidget *canvas, QvCanvasItem *item, Arg index,
                            int *indexPtr);
typedef void QvItemCursorProc(struct CanvasWidget *canvas, QvCanvasItem *item, int index);
typedef int QvItemSelectionProc(struct CanvasWidget *canvas, QvCanvasItem *item, int offset, char *buffer,
                                int maxBytes);
typedef void QvItemInsertProc(struct CanvasWidget *canvas, QvCanvasItem *item, int beforeThis, char *string);
typedef void QvItemDCharsProc(struct CanvasWidget *canvas, QvCanvasItem *item, int first, int last);

/* One item type: a static record of the module. */
typedef struct QvCanvasItemType {
    const char *name;
    int itemSize;                    /* record size, head included */
    QvItemCreateProc *createProc;
    Qv_ConfigSpec *configSpecs;
    QvItemConfigureProc *configProc;
    QvItemCoordProc *coordProc;
    QvItemDeleteProc *deleteProc;
    QvItemDisplayProc *displayProc;
    int alwaysRedraw;
    QvItemPointProc *pointProc;
    QvItemAreaProc *areaProc;
    QvItemPostscriptProc *postscriptProc;
    QvItemScaleProc *scaleProc;
    QvItemTranslateProc *translateProc;
    QvItemIndexProc *indexProc;
    QvItemCursorProc *icursorProc;
    QvItemSelectionProc *selectionProc;
    QvItemInsertProc *insertProc;
    QvItemDCharsProc *dCharsProc;
    struct QvCanvasItemType *nextPtr;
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
extern const Qv_CustomOption canvasTagsOption;
void CanvasFreeItem(CanvasWidget *canvas, QvCanvasItem *item);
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
void CanvasDeleteItem(CanvasWidget *canvas, QvCanvasItem *item, QvCanvasItem *prevPtr);
void CanvasDeleteAllItems(CanvasWidget *canvas);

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
void CanvasScrollFractions(int screen1, int screen2, int region1, int region2, double *first, double *last);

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
