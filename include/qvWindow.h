/*
 * The window record QvWindow, shared by the window core, the widgets, the
 * binding and the extensions (which read its public fields directly), with
 * the public services of the window core: creating, naming, mapping and
 * destroying windows, their geometry and attributes, geometry managers,
 * event handlers and the dispatcher.
 *
 * A window record exists before its platform window: changes made before
 * Qv_MakeWindowExist are kept in the record (and its dirty masks) and given
 * to the platform window when it is made.
 */
#ifndef QV_WINDOW_H
#define QV_WINDOW_H

#include "qvLang.h"
#include "qvXlib.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Window positions and sizes stay in the 16-bit coordinate range of X;
 * larger requests are clamped where they enter the window core and the
 * Xlib emulation, so that no size a script asks for can cost the process. */
#define QV_COORD_MIN (-32768)
#define QV_COORD_MAX 32767

/* A position clamped to the coordinate range. */
static inline int Qv_ClampCoord(long long v) {
    return v < QV_COORD_MIN ? QV_COORD_MIN : v > QV_COORD_MAX ? QV_COORD_MAX : (int)v;
}

/* A size clamped to 1 .. QV_COORD_MAX. */
static inline int Qv_ClampSize(long long v) { return v < 1 ? 1 : v > QV_COORD_MAX ? QV_COORD_MAX : (int)v; }

typedef struct QvDisplay QvDisplay;
typedef struct QvMainInfo QvMainInfo;
typedef struct QvEventHandler QvEventHandler;
typedef struct QvSelHandler QvSelHandler;
typedef struct QvWmInfo QvWmInfo;

/* A geometry manager: a static record naming the manager and its two
 * procedures, either of which may be NULL. */
typedef void Qv_GeomRequestProc(void *clientData, QvWindow *win);
typedef void Qv_GeomLostSlaveProc(void *clientData, QvWindow *win);
typedef struct Qv_GeomMgr {
    const char *name;
    Qv_GeomRequestProc *requestProc;
    Qv_GeomLostSlaveProc *lostSlaveProc;
} Qv_GeomMgr;

/* A widget class's procedures: the platform window maker (NULL for the
 * default) and the procedure told when shared resources change. */
typedef struct QvClassProcs {
    Window (*createProc)(QvWindow *win, Window parent, void *instanceData);
    void (*worldChangedProc)(void *instanceData);
} QvClassProcs;

struct QvWindow {
    Display *display;
    QvDisplay *dispPtr;
    int screenNum;
    Visual *visual;
    int depth;
    Window window;         /* platform window; 0 until it is made */
    QvWindow *childList;   /* lowest child in stacking order */
    QvWindow *lastChildPtr; /* highest child */
    QvWindow *parentPtr;   /* NULL for a main window; a toplevel keeps its logical parent */
    QvWindow *nextPtr;     /* next higher sibling */
    QvMainInfo *mainPtr;
    char *pathName;        /* owned by the application's path-name table */
    Qv_Uid nameUid;
    Qv_Uid classUid;       /* NULL until Qv_SetClass */
    XWindowChanges changes; /* x and y relative to the parent's inside */
    unsigned int dirtyChanges; /* changes the platform window has not been given */
    XSetWindowAttributes atts;
    unsigned long dirtyAtts;   /* attributes the platform window has not been given */
    unsigned int flags;        /* QV_* below */
    QvEventHandler *handlerList;
    Qv_Uid *tagPtr;            /* binding tags, NULL for the default ones */
    int numTags;
    int optionLevel;           /* -1 when none */
    QvSelHandler *selHandlerList;
    const Qv_GeomMgr *geomMgrPtr;
    void *geomData;
    int reqWidth, reqHeight;   /* at least 1 */
    int internalBorderWidth;   /* at least 0 */
    QvWmInfo *wmInfoPtr;       /* toplevels only */
    const QvClassProcs *classProcsPtr;
    void *instanceData;
    QvWindow *prevPtr;     /* next lower sibling: a window leaves its parent's list at once */
    QvWindow *bareChildFrom; /* no child from this one up has a platform window (NULL: not known) */
};

typedef QvWindow Qv_FakeWin; /* the public view: the same record */
typedef QvWindow *Qv_Window;

/* Flags of a window. */
#define QV_MAPPED 0x1
#define QV_TOP_LEVEL 0x2
#define QV_ALREADY_DEAD 0x4
#define QV_NEED_CONFIG_NOTIFY 0x8
#define QV_GRAB_FLAG 0x10
#define QV_CHECKED_IC 0x20
#define QV_DONT_DESTROY_WINDOW 0x40
#define QV_WM_COLORMAP_WINDOW 0x80
#define QV_EMBEDDED 0x100
#define QV_CONTAINER 0x200
#define QV_BOTH_HALVES 0x400
#define QV_GRID_WINDOW 0x800 /* the window grids its toplevel */
#define QV_WIN_MANAGED 0x2000

/* Event procedures. */
typedef void Qv_EventProc(void *clientData, XEvent *eventPtr);
typedef int Qv_GenericProc(void *clientData, XEvent *eventPtr);
typedef int Qv_RestrictProc(void *arg, XEvent *eventPtr);
enum { QV_DEFER_EVENT = 0, QV_PROCESS_EVENT = 1, QV_DISCARD_EVENT = 2 };

/* ---- window records and the tree ---- */
QvWindow *Qv_CreateWindow(LangInterp *interp, QvWindow *parent, const char *name, const char *screenName);
QvWindow *Qv_CreateWindowFromPath(LangInterp *interp, QvWindow *refWin, const char *pathName,
                                  const char *screenName);
void Qv_DestroyWindow(QvWindow *win);
void Qv_MapWindow(QvWindow *win);
void Qv_UnmapWindow(QvWindow *win);
void Qv_MakeWindowExist(QvWindow *win);
QvWindow *Qv_NameToWindow(LangInterp *interp, const char *pathName, QvWindow *refWin);
QvWindow *Qv_IdToWindow(Display *display, Window window);
const char *Qv_DisplayName(QvWindow *win);
void Qv_SetClass(QvWindow *win, const char *className);
int Qv_StrictMotif(QvWindow *win);
int Qv_GetNumMainWindows(void);

/* ---- geometry, attributes, stacking ---- */
void Qv_ConfigureWindow(QvWindow *win, unsigned int mask, XWindowChanges *changes);
void Qv_MoveWindow(QvWindow *win, int x, int y);
void Qv_ResizeWindow(QvWindow *win, int width, int height);
void Qv_MoveResizeWindow(QvWindow *win, int x, int y, int width, int height);
void Qv_SetWindowBorderWidth(QvWindow *win, int width);
void Qv_ChangeWindowAttributes(QvWindow *win, unsigned long mask, XSetWindowAttributes *attributes);
void Qv_SetWindowBackground(QvWindow *win, unsigned long pixel);
void Qv_SetWindowBackgroundPixmap(QvWindow *win, Pixmap pixmap);
void Qv_SetWindowBorder(QvWindow *win, unsigned long pixel);
void Qv_SetWindowBorderPixmap(QvWindow *win, Pixmap pixmap);
void Qv_DefineCursor(QvWindow *win, Cursor cursor);
void Qv_UndefineCursor(QvWindow *win);
void Qv_SetWindowColormap(QvWindow *win, Colormap colormap);
int Qv_SetWindowVisual(QvWindow *win, Visual *visual, int depth, Colormap colormap);
int Qv_RestackWindow(QvWindow *win, int aboveBelow, QvWindow *other);

/* ---- geometry managers ---- */
void Qv_ManageGeometry(QvWindow *win, const Qv_GeomMgr *mgr, void *clientData);
void Qv_GeometryRequest(QvWindow *win, int width, int height);
void Qv_SetInternalBorder(QvWindow *win, int width);
void Qv_MaintainGeometry(QvWindow *slave, QvWindow *master, int x, int y, int width, int height);
void Qv_UnmaintainGeometry(QvWindow *slave, QvWindow *master);
/* The number of slaves other than except that a manager sizes master from. */
typedef int QvSlaveCountProc(QvWindow *master, QvWindow *except);
int QvCheckSizingManager(LangInterp *interp, QvWindow *slave, QvWindow *master, const Qv_GeomMgr *mgr,
                         QvSlaveCountProc *countProc);
/* The master a manager has given a window it manages, from the window's
 * client data for it; NULL when it has none. */
typedef QvWindow *QvMasterOfProc(void *clientData);
void QvSetMasterOfProc(const Qv_GeomMgr *mgr, QvMasterOfProc *proc);

/* ---- events ---- */
void Qv_CreateEventHandler(QvWindow *win, unsigned long mask, Qv_EventProc *proc, void *clientData);
void Qv_DeleteEventHandler(QvWindow *win, unsigned long mask, Qv_EventProc *proc, void *clientData);
void Qv_CreateGenericHandler(Qv_GenericProc *proc, void *clientData);
void Qv_DeleteGenericHandler(Qv_GenericProc *proc, void *clientData);
void Qv_HandleEvent(XEvent *eventPtr);
QvWindow *Qv_EventWindow(XEvent *eventPtr);
Qv_RestrictProc *Qv_RestrictEvents(Qv_RestrictProc *proc, void *arg, void **prevArgPtr);
void Qv_QueueWindowEvent(XEvent *eventPtr, int position);
void Qv_MainLoop(void);

/* ---- the window's application, as the binding sees it ---- */
Arg LangWindowToWidget(QvWindow *win, LangInterp **interpOut);
Arg Lang_WidgetOfWindow(LangInterp *interp, QvWindow *win);
/* The variable of a widget option given as a name: without a window
 * $Qv::<name>; with one, the element of that name in the widget's hash
 * ("Value" when name is the window's own path name), created holding ""
 * when missing.  One reference is the caller's (LangVarRelease). */
Arg Lang_WidgetVariable(LangInterp *interp, QvWindow *win, const char *name);
QvWindow *LangWindowToMainWindow(QvWindow *win);
void Lang_DeleteWidget(LangInterp *interp, LangCommandRecord *token);
void Lang_DeadMainWindow(LangInterp *interp, QvWindow *win);

#ifdef __cplusplus
}
#endif

#endif
