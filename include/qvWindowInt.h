/*
 * The window core's own records and internal services: the display record
 * QvDisplay (one per open display), the per-application record QvMainInfo,
 * the lists that hold them, and the internal procedures that the core's
 * units, the port and the internal table QvintVtab share.
 */
#ifndef QV_WINDOW_INT_H
#define QV_WINDOW_INT_H

#include "qvWindow.h"
#include "zelEvent.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QvWindowEvent QvWindowEvent;

struct QvDisplay {
    Display *display;          /* the emulated display */
    QvDisplay *nextPtr;
    char *name;                /* without the screen suffix; allocated */
    Time lastEventTime;
    int bindInfoStale;         /* the modifier information must be recomputed */
    unsigned int modeModMask, metaModMask, altModMask;
    int lockUsage;             /* how Lock is read: ignored, Caps Lock, Shift Lock */
    int numModKeyCodes;
    KeyCode *modKeyCodes;
    void *errorPtr;            /* display error handlers */
    int deleteCount;
    QvWindow *commWindow;      /* send's communication window */
    Atom commProperty, registryProperty, appNameProperty;
    void *selectionInfoPtr;    /* selection owners */
    Atom multipleAtom, incrAtom, targetsAtom, timestampAtom, textAtom, compoundTextAtom;
    Atom applicationAtom, windowAtom, clipboardAtom;
    QvWindow *clipWindow;
    int clipboardActive;
    QvMainInfo *clipboardAppPtr;
    void *clipTargetPtr;
    int atomInit;
    Zel_HashTable nameTable;   /* atom names to atoms */
    Zel_HashTable atomTable;   /* atoms to names */
    QvWindow *grabWinPtr, *eventualGrabWinPtr, *buttonWinPtr, *serverWinPtr;
    unsigned int grabFlags;
    int destroyCount;          /* Qv_DestroyWindow calls in progress */
    void *cmapPtr;             /* the display's colormaps */
    QvWindow *implicitWinPtr, *focusWinPtr;
    QvWindowEvent *delayedMotionPtr; /* a motion event not queued yet */
    Zel_HashTable winTable;    /* platform window ids to windows */
    int refCount;              /* main windows open on this display */
    /* the id last found or entered in winTable and its window (None:
     * none); kept by QvMapWindowId and QvUnmapWindowId */
    Window lastWindowId;
    QvWindow *lastWindowPtr;
};

struct QvMainInfo {
    int refCount;              /* window records of the application still alive */
    QvWindow *winPtr;          /* the main window */
    LangInterp *interp;
    Zel_HashTable nameTable;   /* path names to windows */
    void *bindingTable;
    void *bindInfo;
    void *fontInfoPtr;
    void *tlFocusPtr;
    void *displayFocusPtr;
    void *optionRootPtr;
    Zel_HashTable imageTable;
    int strictMotif;           /* linked to $Qv::strictMotif */
    QvMainInfo *nextPtr;
};

/* Published through QvintVtab. */
extern Qv_Uid Qv_ActiveUid;
extern Qv_Uid Qv_DisabledUid;
extern Qv_Uid Qv_NormalUid;
extern QvDisplay *Qv_DisplayListHead;
extern QvMainInfo *Qv_MainWindowListHead;

/* ---- windows ---- */
QvWindow *QvAllocWindow(QvDisplay *dispPtr, int screenNum, QvWindow *parent);
QvWindow *QvCreateMainWindow(LangInterp *interp, const char *screenName, const char *baseName);
QvDisplay *QvGetDisplay(Display *display);
/* Enters a platform window id's window in the display's table, or takes
 * the id out of it: every change of the table goes through these. */
void QvMapWindowId(QvDisplay *dispPtr, Window window, QvWindow *win);
void QvUnmapWindowId(QvDisplay *dispPtr, Window window);
QvDisplay *QvGetScreen(LangInterp *interp, const char *screenName, int *screenPtr);
void QvForgetDisplays(void);
void QvSetClassProcs(QvWindow *win, const QvClassProcs *procs, void *instanceData);
void QvLinkChildAfter(QvWindow *win, QvWindow *after);
void QvUnlinkChild(QvWindow *win);
Window FindClientWindow(Display *display, Window window);

/* ---- geometry ---- */
void QvDoConfigureNotify(QvWindow *win);

/* ---- events ---- */
void QvEventDeadWindow(QvWindow *win);
void QvHandleWindowEvent(QvWindow *win, XEvent *eventPtr);
Time QvCurrentTime(QvDisplay *dispPtr);
void QvQueueEventForAllChildren(QvWindow *win, XEvent *eventPtr);

/* ---- the port's display and windows ---- */
const char *QvGetDefaultScreenName(LangInterp *interp, const char *screenName);
QvDisplay *QvpOpenDisplay(const char *displayName);
const char *QvpDisplayError(void);
void QvpCloseDisplay(QvDisplay *dispPtr);
void QvGetServerInfo(LangInterp *interp, QvWindow *win);
Window QvMakeWindow(QvWindow *win, Window parent);
int QvMakeWindowExistAlive(QvWindow *win);
int QvMakeWindowExistOrFail(LangInterp *interp, QvWindow *win);
void Qv_FreeXId(Display *display, XID xid);
void QvWmSetClass(QvWindow *win);
void QvpMakeMenuWindow(QvWindow *win, int transient);
void QvpXrmImport(const char *className);
int QvpWindowWasRecentlyDeleted(Window window, QvDisplay *dispPtr);

#ifdef __cplusplus
}
#endif

#endif
