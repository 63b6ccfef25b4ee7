/*
 * The Jux core: intrusive singly linked lists with iterators that survive
 * deletion, scroll state of one direction with the scrollbar protocol, the
 * table-driven subcommand dispatcher and small utilities; display items
 * with their type registry, the four built-in types and display styles;
 * the form geometry manager's command; and the platform part (sub-region
 * drawing, box outlines, the pixmap image type's services).  The Jux
 * widgets reach all of this through JuxVtab, JuxintVtab and JuximgxpmVtab;
 * the core's own units call it directly.  Nothing here needs perl.h.
 */
#ifndef JUX_INT_H
#define JUX_INT_H

#include "qvLang.h"
#include "qvConfig.h"
#include "qvImage.h"
#include "qvXlib.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- lists ---- */

/* One static description per kind of list: where the next link sits in the
 * listed records.  There is no previous link; prevOffset stays -1. */
typedef struct Jux_ListInfo {
    int nextOffset; /* bytes from the start of an item to its next pointer */
    int prevOffset; /* always -1 */
} Jux_ListInfo;

/* A list header, kept inside its owner's record.  Items are the owner's
 * records themselves; the list never allocates. */
typedef struct Jux_List {
    int numItems;
    void *head;
    void *tail;
} Jux_List;

/* Flag of Jux_ListAppend: the item is new to every list, so the list is
 * not searched for it (an append then costs the same at any length). */
#define JUX_LIST_NEW 1

/* Iterator flags. */
#define JUX_LIST_STARTED 1 /* Jux_ListStart has run */
#define JUX_LIST_DELETED 2 /* the item that was current has just been unlinked */

/* A walk over a list, owned by the caller (usually a local). */
typedef struct Jux_ListIterator {
    void *last; /* the item before curr, or curr itself at the head */
    void *curr; /* the current item, NULL past the end */
    int flags;  /* JUX_LIST_STARTED, JUX_LIST_DELETED */
} Jux_ListIterator;

void Jux_ListInit(Jux_List *list);
void Jux_ListAppend(const Jux_ListInfo *info, Jux_List *list, void *item, int flags);
void Jux_ListIterInit(Jux_ListIterator *li);
void Jux_ListStart(const Jux_ListInfo *info, Jux_List *list, Jux_ListIterator *li);
void Jux_ListNext(const Jux_ListInfo *info, Jux_List *list, Jux_ListIterator *li);
void Jux_ListDeleteCurrent(const Jux_ListInfo *info, Jux_List *list, Jux_ListIterator *li);
void Jux_ListInsertBefore(const Jux_ListInfo *info, Jux_List *list, void *item, Jux_ListIterator *li);
int Jux_ListFind(const Jux_ListInfo *info, Jux_List *list, void *item, Jux_ListIterator *li);
int Jux_ListRemove(const Jux_ListInfo *info, Jux_List *list, void *item, Jux_ListIterator *li);
int Jux_ListDeleteRange(const Jux_ListInfo *info, Jux_List *list, void *fromItem, void *toItem,
                        Jux_ListIterator *li);

/* The same operations for lists whose items keep their next link in their
 * first word. */
void Jux_SimpleListInit(Jux_List *list);
void Jux_SimpleListAppend(Jux_List *list, void *item, int flags);
void Jux_SimpleListIterInit(Jux_ListIterator *li);
void Jux_SimpleListStart(Jux_List *list, Jux_ListIterator *li);
void Jux_SimpleListNext(Jux_List *list, Jux_ListIterator *li);
void Jux_SimpleListDeleteCurrent(Jux_List *list, Jux_ListIterator *li);
void Jux_SimpleListInsertBefore(Jux_List *list, void *item, Jux_ListIterator *li);
int Jux_SimpleListFind(Jux_List *list, void *item, Jux_ListIterator *li);
int Jux_SimpleListRemove(Jux_List *list, void *item, Jux_ListIterator *li);
int Jux_SimpleListDeleteRange(Jux_List *list, void *fromItem, void *toItem, Jux_ListIterator *li);

/* ---- scrolling ---- */

/* Unit types: whole numbers (rows, pixels) or reals.  Any type other than
 * JUX_SCROLL_INT is read as real. */
#define JUX_SCROLL_INT 1
#define JUX_SCROLL_REAL 2

/* Scroll state of one direction: total size, the visible window, the first
 * visible position and one scroll step, in the unit of the type.  The
 * command (the -xscrollcommand or -yscrollcommand callback) belongs to the
 * widget's options; NULL for none. */
typedef struct Jux_IntScrollInfo {
    int type; /* JUX_SCROLL_INT */
    LangCallback command;
    int total, window, offset, unit;
} Jux_IntScrollInfo;

typedef struct Jux_RealScrollInfo {
    int type; /* JUX_SCROLL_REAL */
    LangCallback command;
    double total, window, offset, unit;
} Jux_RealScrollInfo;

/* Either form; the shared head tells which. */
typedef union Jux_ScrollInfo {
    struct {
        int type;
        LangCallback command;
    } head;
    Jux_IntScrollInfo i;
    Jux_RealScrollInfo r;
} Jux_ScrollInfo;

void Jux_ScrollInfoInit(Jux_ScrollInfo *si, int type);
void Jux_ScrollInfoFractions(Jux_ScrollInfo *si, double *first, double *last);
int Jux_ScrollInfoSetView(LangInterp *interp, Jux_ScrollInfo *si, int argc, Arg *argv, int compat);
void Jux_ScrollInfoNotify(LangInterp *interp, Jux_ScrollInfo *si);

/* ---- subcommand dispatch ---- */

/* A subcommand's procedure, and the default row's argument check (nonzero
 * accepts). */
typedef int Jux_SubCmdProc(void *clientData, LangInterp *interp, int argc, Arg *argv);
typedef int Jux_CheckArgvProc(void *clientData, LangInterp *interp, int argc, Arg *argv);

#define JUX_VAR_ARGS (-1)    /* no upper bound on an argument count */
#define JUX_DEFAULT_LEN (-1) /* name length not known yet: computed on first use */

/* One row of a command's subcommand table.  A row without a name is the
 * default row: it takes the subcommand word as its own first argument. */
typedef struct Jux_SubCmdRow {
    int namelen;       /* strlen(name), or JUX_DEFAULT_LEN until the first dispatch */
    const char *name;  /* NULL for the default row */
    int minargc;       /* bounds on the words after the subcommand word */
    int maxargc;       /* JUX_VAR_ARGS for any */
    Jux_SubCmdProc *proc;
    const char *info;  /* usage text of the arguments */
    Jux_CheckArgvProc *checkArgvProc; /* default row only; NULL accepts everything */
} Jux_SubCmdRow;

/* A command's description for Jux_DispatchSubCmd. */
typedef struct Jux_CmdInfo {
    int numSubCmds; /* rows in the table, the default row included */
    int minargc;    /* bounds on the words after the command word */
    int maxargc;    /* JUX_VAR_ARGS for any */
    const char *info; /* usage text of the command */
} Jux_CmdInfo;

int Jux_DispatchSubCmd(const Jux_CmdInfo *cmdInfo, Jux_SubCmdRow *rows, void *clientData, LangInterp *interp,
                       int argc, Arg *argv);
int Jux_WrongArgsError(LangInterp *interp, int argc, Arg *argv, int prefixCount, const char *usage);

/* ---- utilities ---- */

/* Relief values of the relief option. */
#define JUX_RELIEF_RAISED 1
#define JUX_RELIEF_FLAT 2
#define JUX_RELIEF_SUNKEN 4
#define JUX_RELIEF_GROOVE 8
#define JUX_RELIEF_RIDGE 16
#define JUX_RELIEF_SOLID 32

char *Jux_StrDup(const char *text);
Zel_HashTable *Jux_InterpNamedTable(LangInterp *interp, const char *name, Zel_InterpDeleteProc *deleteProc);
int JuxReliefOptionParse(void *clientData, LangInterp *interp, QvWindow *win, Arg value, char *widgRec,
                         int offset);
Arg JuxReliefOptionPrint(void *clientData, QvWindow *win, char *widgRec, int offset, Zel_FreeProc **freeProcPtr);

/* ---- display items ---- */

typedef struct Jux_DItem Jux_DItem;
typedef struct Jux_DItemType Jux_DItemType;
typedef struct Jux_DItemStyle Jux_DItemStyle;
typedef struct Jux_StyleTemplate Jux_StyleTemplate;
typedef struct Jux_StyleWalk Jux_StyleWalk;

/* Item type numbers. */
#define JUX_TYPE_TEXT 1
#define JUX_TYPE_IMAGETEXT 2
#define JUX_TYPE_WINDOW 3
#define JUX_TYPE_IMAGE 4

/* State flags of Jux_DisplayItem: the background and the foreground of a
 * state are chosen apart. */
#define JUX_DITEM_NORMAL_BG 0x1
#define JUX_DITEM_ACTIVE_BG 0x2
#define JUX_DITEM_SELECTED_BG 0x4
#define JUX_DITEM_DISABLED_BG 0x8
#define JUX_DITEM_NORMAL_FG 0x10
#define JUX_DITEM_ACTIVE_FG 0x20
#define JUX_DITEM_SELECTED_FG 0x40
#define JUX_DITEM_DISABLED_FG 0x80

/* The states, in the order styles keep their colours. */
enum { JUX_STATE_NORMAL, JUX_STATE_ACTIVE, JUX_STATE_SELECTED, JUX_STATE_DISABLED, JUX_NUM_STATES };

/* Flag of a style configure call: a template is being applied, the
 * arguments are not parsed. */
#define JUX_CONFIG_TEMPLATE 0x100

typedef void Jux_DItemSizeChangedProc(Jux_DItem *item);

/* The head of every host widget's record (grid, hierarchical and tabular
 * list), handed to each of its items. */
typedef struct Jux_DispData {
    Display *display;
    LangInterp *interp;
    QvWindow *qvWin;
    Jux_DItemSizeChangedProc *sizeChangedProc; /* NULL for none */
} Jux_DispData;

typedef Jux_DItem *Jux_DItemCreateProc(Jux_DispData *ddPtr, Jux_DItemType *typePtr);
typedef int Jux_DItemConfigureProc(Jux_DItem *item, int argc, Arg *argv, int flags);
typedef void Jux_DItemCalculateSizeProc(Jux_DItem *item);
typedef const char *Jux_DItemComponentProc(Jux_DItem *item, int x, int y);
typedef void Jux_DItemDisplayProc(Drawable drawable, GC gc, Jux_DItem *item, int x, int y, int width, int height,
                                  int flags);
typedef void Jux_DItemFreeProc(Jux_DItem *item);
typedef void Jux_DItemStyleChangedProc(Jux_DItem *item);
typedef void Jux_DItemLostStyleProc(Jux_DItem *item);
typedef Jux_DItemStyle *Jux_DItemStyleCreateProc(LangInterp *interp, QvWindow *qvWin, Jux_DItemType *typePtr,
                                                 char *name);
typedef int Jux_DItemStyleConfigureProc(Jux_DItemStyle *style, int argc, Arg *argv, int flags);
typedef void Jux_DItemStyleFreeProc(Jux_DItemStyle *style);
typedef void Jux_DItemStyleSetTemplateProc(Jux_DItemStyle *style, Jux_StyleTemplate *tmplPtr);

/* An item type: a static record of procedures and option tables. */
struct Jux_DItemType {
    const char *name;
    int type;
    Jux_DItemCreateProc *createProc;
    Jux_DItemConfigureProc *configureProc;
    Jux_DItemCalculateSizeProc *calculateSizeProc;
    Jux_DItemComponentProc *componentProc;
    Jux_DItemDisplayProc *displayProc;
    Jux_DItemFreeProc *freeProc;
    Jux_DItemStyleChangedProc *styleChangedProc;
    Jux_DItemLostStyleProc *lostStyleProc;
    Jux_DItemStyleCreateProc *styleCreateProc;
    Jux_DItemStyleConfigureProc *styleConfigureProc;
    Jux_DItemStyleFreeProc *styleFreeProc;
    Jux_DItemStyleSetTemplateProc *styleSetTemplateProc;
    Qv_ConfigSpec *itemConfigSpecs;
    Qv_ConfigSpec *styleConfigSpecs;
    Jux_DItemType *next;
};

/* The head of every item; the per-type fields follow. */
typedef struct Jux_DItemHead {
    Jux_DItemType *diTypePtr;
    Jux_DispData *ddPtr;
    void *clientData; /* the host's */
    int size[2];      /* required width and height */
    Jux_DItemStyle *stylePtr;
    /* the style whose item list holds the item (NULL: none), and the
     * item's neighbours on that list */
    Jux_DItemStyle *attachedTo;
    Jux_DItem *prevInStyle, *nextInStyle;
} Jux_DItemHead;

/* The colours and GCs a style keeps for one state. */
typedef struct Jux_StyleColors {
    XColor *bg;
    XColor *fg;
    GC foreGC;
    GC backGC;
} Jux_StyleColors;

/* Style flags. */
#define JUX_STYLE_DELETED 1
#define JUX_STYLE_DEFAULT 2

/* The head of every style. */
typedef struct Jux_StyleHead {
    LangCommandRecord *styleCmd; /* NULL once the command is gone */
    Jux_DItem *firstItem, *lastItem; /* the items attached, oldest first */
    Jux_StyleWalk *walks;            /* the walks over them under way */
    int refCount;
    int flags;
    LangInterp *interp;
    QvWindow *qvWin; /* reference window */
    Jux_DItemType *diTypePtr;
    int anchor;
    char *name;
    int pad[2];
} Jux_StyleHead;

/* A template of colours, pads and font for a window's default styles. */
#define JUX_TMPL_BG(state) (1 << (state))
#define JUX_TMPL_FG(state) (0x10 << (state))
#define JUX_TMPL_FONT 0x100
#define JUX_TMPL_PADX 0x200
#define JUX_TMPL_PADY 0x400
struct Jux_StyleTemplate {
    int flags;
    struct {
        XColor *bg;
        XColor *fg;
    } colors[JUX_NUM_STATES];
    int pad[2];
    Qv_Font font;
};

/* The four built-in item records. */
typedef struct Jux_TextItem {
    Jux_DItemHead head;
    Arg text;
    int numChars;
    int textW, textH;
    int underline;
} Jux_TextItem;

typedef struct Jux_ImageTextItem {
    Jux_DItemHead head;
    Pixmap bitmap;
    int bitmapW, bitmapH;
    char *imageString;
    Qv_Image image;
    int imageW, imageH;
    Arg text;
    int numChars;
    int textW, textH;
    int underline;
    int showImage, showText;
} Jux_ImageTextItem;

typedef struct Jux_WindowItem {
    Jux_DItemHead head;
    QvWindow *qvWin;
    struct Jux_WindowItem *next; /* in the host's list of shown window items */
    int serial;
    int freed; /* set once the item is freed (its record may wait on a preserve) */
} Jux_WindowItem;

typedef struct Jux_ImageItem {
    Jux_DItemHead head;
    char *imageString;
    Qv_Image image;
    int imageW, imageH;
} Jux_ImageItem;

struct Jux_DItem {
    Jux_DItemHead base;
};

/* Styles of the built-in types. */
typedef struct Jux_TextStyle {
    Jux_StyleHead head;
    Jux_StyleColors colors[JUX_NUM_STATES];
    int wrapLength;
    int justify;
    Qv_Font font;
} Jux_TextStyle;

typedef struct Jux_ImageTextStyle {
    Jux_StyleHead head;
    Jux_StyleColors colors[JUX_NUM_STATES];
    int wrapLength;
    int justify;
    Qv_Font font;
    int gap;
    int textanchor;
} Jux_ImageTextStyle;

typedef struct Jux_ImageStyle {
    Jux_StyleHead head;
    Jux_StyleColors colors[JUX_NUM_STATES];
} Jux_ImageStyle;

typedef struct Jux_WindowStyle {
    Jux_StyleHead head;
} Jux_WindowStyle;

struct Jux_DItemStyle {
    Jux_StyleHead base;
};

/* The split of one argument list over several option tables. */
#define JUX_FIXED_SPLITS 4
typedef struct Jux_ArgumentList {
    int argc;
    Arg *argv;
} Jux_ArgumentList;
typedef struct Jux_ArgumentSplit {
    Jux_ArgumentList *arg;
    int numLists;
    Jux_ArgumentList preAlloc[JUX_FIXED_SPLITS];
} Jux_ArgumentSplit;

/* Requests of Jux_MultiConfigQuery. */
#define JUX_QUERY_INFO 1
#define JUX_QUERY_VALUE 2

extern Qv_Uid Jux_CellUid, Jux_ColumnUid, Jux_DisabledUid, Jux_NormalUid, Jux_RowUid;
extern const Qv_CustomOption JuxItemTypeOptionRecord, JuxStyleOptionRecord;

void Jux_Init(void);
void Jux_RegisterItemType(Jux_DItemType *typePtr);
Jux_DItemType *Jux_FindItemType(LangInterp *interp, const char *name);
Jux_DItem *Jux_CreateItem(Jux_DispData *ddPtr, const char *typeName);
int Jux_ConfigureItem(Jux_DItem *item, int argc, Arg *argv, int flags);
void Jux_CalculateItemSize(Jux_DItem *item);
const char *Jux_ItemComponent(Jux_DItem *item, int x, int y);
void Jux_DisplayItem(Drawable drawable, GC gc, Jux_DItem *item, int x, int y, int width, int height, int flags);
void Jux_FreeItem(Jux_DItem *item);
void Jux_FillItemBackground(Drawable drawable, GC gc, Jux_DItem *item, int x, int y, int width, int height,
                            int flags);
int Jux_SplitArgs(LangInterp *interp, QvWindow *qvWin, Qv_ConfigSpec **specsList, int numLists, int argc,
                  Arg *argv, Jux_ArgumentSplit *split);
void Jux_FreeArgSplit(Jux_ArgumentSplit *split);
int Jux_MultiConfigQuery(LangInterp *interp, QvWindow *qvWin, Qv_ConfigSpec **specsList, int numLists,
                         char **widgRecList, const char *argvName, int flags, int request);
int Jux_EntryItemConfigureInfo(LangInterp *interp, QvWindow *qvWin, char *entRec, Qv_ConfigSpec *entConfigSpecs,
                               Jux_DItem *item, const char *argvName, int flags);
int Jux_EntryItemCget(LangInterp *interp, QvWindow *qvWin, char *entRec, Qv_ConfigSpec *entConfigSpecs,
                      Jux_DItem *item, const char *argvName, int flags);
int Jux_EntryItemConfigure(LangInterp *interp, QvWindow *qvWin, char *entRec, Qv_ConfigSpec *entConfigSpecs,
                           Jux_DItem *item, int argc, Arg *argv, int flags, int forced, int *sizeChanged);
int Jux_ItemTypeOptionParse(void *clientData, LangInterp *interp, QvWindow *qvWin, Arg value, char *widgRec,
                            int offset);
Arg Jux_ItemTypeOptionPrint(void *clientData, QvWindow *qvWin, char *widgRec, int offset,
                            Zel_FreeProc **freeProcPtr);
void Jux_ItemStateGCs(Jux_DItem *item, GC *backGC, GC *foreGC, int flags);
void Jux_AnchorPosition(int anchor, int x, int y, int cav_w, int cav_h, int width, int height, int *x_ret,
                        int *y_ret);
void Jux_MeasureText(Qv_Font font, const char *text, int numChars, int wrapLength, int *width, int *height);
void Jux_DrawText(Display *display, Drawable drawable, Qv_Font font, const char *text, int numChars, int x, int y,
                  int length, int justify, int underline, GC gc);

/* ---- display styles (juxStyle.cpp) ---- */
Jux_DItemStyle *Jux_GetDefaultItemStyle(Jux_DispData *ddPtr, Jux_DItemType *diTypePtr, Jux_DItem *iPtr,
                                        Jux_DItemStyle *oldStylePtr);
void Jux_SetDefaultStyleTemplate(QvWindow *qvWin, Jux_StyleTemplate *tmplPtr);
void Jux_NotifyStyleItems(Jux_DItemType *diTypePtr, Jux_DItemStyle *stylePtr);
void Jux_DetachItemStyle(Jux_DItem *iPtr, Jux_DItemStyle *stylePtr);
int Jux_StyleOptionParse(void *clientData, LangInterp *interp, QvWindow *qvWin, Arg value, char *widgRec,
                         int offset);
Arg Jux_StyleOptionPrint(void *clientData, QvWindow *qvWin, char *widgRec, int offset, Zel_FreeProc **freeProcPtr);
int Jux_ItemStyleCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* ---- the built-in item types (juxItem*.cpp) ---- */
extern Jux_DItemType Jux_TextItemType, Jux_ImageTextItemType, Jux_WindowItemType, Jux_ImageItemType;
void Jux_NoteWindowItemShown(Jux_List *mappedWindows, Jux_DItem *iPtr, int serial);
void Jux_UnmapHiddenWindowItems(Jux_List *mappedWindows, int serial);
void Jux_DropWindowItem(Jux_List *mappedWindows, Jux_DItem *iPtr);

/* ---- utilities that need windows and drawing ---- */
QvWindow *Jux_CreateSubWindow(LangInterp *interp, QvWindow *qvWin, const char *subPath);
void Jux_DrawBoxOutline(Display *display, Drawable drawable, GC gc, int x, int y, int width, int height);
Pixmap Jux_AllocRenderPixmap(Display *display, Drawable d, int width, int height, int depth);

/* ---- the form manager (juxForm.cpp) ---- */
int Jux_FormCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* ---- platform drawing (os2/os2JuxDraw.cpp) ---- */

/* Drawing of one item into a cavity: a render pixmap clips an item larger
 * than its cavity; none when the item fits. */
typedef struct Jux_SubRegion {
    Pixmap pixmap;
    int origX, origY;
    int x, y, width, height;
} Jux_SubRegion;

void JuxpStartSubRegionDraw(Display *display, Drawable drawable, GC gc, Jux_SubRegion *subRegPtr, int origX,
                            int origY, int x, int y, int width, int height, int needWidth, int needHeight);
void JuxpEndSubRegionDraw(Display *display, Drawable drawable, GC gc, Jux_SubRegion *subRegPtr);
void JuxpSubRegFillRectangle(Display *display, Drawable drawable, GC gc, Jux_SubRegion *subRegPtr, int x, int y,
                             int width, int height);
void JuxpSubRegDisplayText(Display *display, Drawable drawable, GC gc, Jux_SubRegion *subRegPtr, Qv_Font font,
                           const char *string, int numChars, int x, int y, int length, int justify,
                           int underline);
void JuxpSubRegDrawImage(Jux_SubRegion *subRegPtr, Qv_Image image, int imageX, int imageY, int width, int height,
                         Drawable drawable, int drawableX, int drawableY);
void JuxpSubRegDrawBitmap(Display *display, Drawable drawable, GC gc, Jux_SubRegion *subRegPtr, Pixmap bitmap,
                          int src_x, int src_y, int width, int height, int dest_x, int dest_y, unsigned long plane);
void JuxpDrawBoxOutline(Display *display, Drawable drawable, GC gc, int x, int y, int width, int height);
void JuxpDrawTmpLine(void);

/* ---- the pixmap image type's platform services (os2/os2JuxXpm.cpp) ---- */

/* The records of the pixmap image type, as far as the platform services
 * read and write them. */
typedef struct PixmapImageInstance PixmapImageInstance;
typedef struct PixmapImageMaster {
    Qv_ImageMaster imageMaster;
    LangInterp *interp;
    LangCommandRecord *imageCmd;
    char *fileString;
    char *dataString;
    Qv_Uid id;
    int size[2];
    int ncolors;
    int cpp;
    char **data;
    int isDataAlloced;
    PixmapImageInstance *instancePtr;
} PixmapImageMaster;

struct PixmapImageInstance {
    int refCount;
    PixmapImageMaster *masterPtr;
    QvWindow *qvWin;
    Pixmap pixmap;
    PixmapImageInstance *nextPtr;
    void *colors;
    void *clientData; /* the platform record */
};

void JuxpInitPixmapInstance(PixmapImageMaster *masterPtr, PixmapImageInstance *instancePtr);
void JuxpXpmAllocTmpBuffer(PixmapImageMaster *masterPtr, PixmapImageInstance *instancePtr, XImage **imagePtr,
                           XImage **maskPtr);
void JuxpXpmDisplay(PixmapImageInstance *instancePtr, Display *display, Drawable drawable, int imageX, int imageY,
                    int width, int height, int drawableX, int drawableY);
void JuxpXpmFreeInstanceData(PixmapImageInstance *instancePtr, int delete_, Display *display);
void JuxpXpmFreeTmpBuffer(PixmapImageMaster *masterPtr, PixmapImageInstance *instancePtr, XImage *image,
                          XImage *mask);
void JuxpXpmRealizePixmap(PixmapImageMaster *masterPtr, PixmapImageInstance *instancePtr, XImage *image,
                          XImage *mask, int isTransp);
void JuxpXpmSetPixel(PixmapImageInstance *instancePtr, XImage *image, XImage *mask, int x, int y, XColor *colorPtr,
                     int *isTranspPtr);

/* The largest pixel size a Jux host takes for a border, a pad, a ring or
 * a row: its pixel options are clamped to 0 .. JUX_MAX_PIXELS after each
 * configure, so that sums of them never wrap and no drawing loop runs
 * over a size no window has. */
#define JUX_MAX_PIXELS (1 << 24)

static inline int Jux_ClampPixels(long long pixels) {
    return pixels < 0 ? 0 : pixels > JUX_MAX_PIXELS ? JUX_MAX_PIXELS : (int)pixels;
}

/* Clamps each of n pixel fields of a host record. */
static inline void Jux_ClampPixelFields(int *const *fields, int n) {
    for (int i = 0; i < n; i++) *fields[i] = Jux_ClampPixels(*fields[i]);
}

#ifdef __cplusplus
}
#endif

#endif
