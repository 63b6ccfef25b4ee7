/*
 * The window manager's record of a toplevel and the procedures its units
 * (and the wm command) share.  Every toplevel has one record from its
 * creation to its death; the record holds the X window-manager hints as the
 * toolkit keeps them, the PM frame made at the first map, and the geometry
 * that passes between the toplevel's requests and the frame.
 *
 * Geometry conventions: x and y (unless flags say otherwise) are the outer
 * left and top edges of the frame in X screen coordinates; the client sits
 * at (borderLeft, topDecoration) inside it.
 */
#ifndef QV_OS2_WM_H
#define QV_OS2_WM_H

#include "os2Int.h"
#include "qvCallback.h"
#include "qvWm.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A protocol's handler: the callback run when the window manager delivers
 * the protocol's message. */
typedef struct QvWmProtocolHandler {
    Atom protocol;
    struct QvWmProtocolHandler *nextPtr;
    LangInterp *interp;
    LangCallback command;
} QvWmProtocolHandler;

typedef struct QvWmInfo {
    QvWindow *winPtr;
    OS2Drawable *frame;       /* kind OS2_FRAME, made at the first map */
    Qv_Uid titleUid;
    Qv_Uid iconName;
    Window master;
    long hintFlags;           /* InputHint 1, StateHint 2, IconPixmapHint 4 ... */
    int input;
    int initialState;         /* WithdrawnState 0, NormalState 1, IconicState 3 */
    Pixmap iconPixmap;
    Window iconWindow;
    int iconX, iconY;
    Pixmap iconMask;
    Window windowGroup;
    char *leaderName;
    char *masterWindowName;
    QvWindow *icon;           /* the toplevel that is this one's icon window */
    QvWindow *iconFor;        /* the toplevel this one is the icon window of */
    int withdrawn;
    int sysMinWidth, sysMinHeight;
    int sysMaxWidth, sysMaxHeight;
    long sizeHintsFlags;      /* USPosition 1, USSize 2, PPosition 4, PSize 8, PResizeInc 0x40 ... */
    int minWidth, minHeight;  /* grid units when gridded */
    int maxWidth, maxHeight;  /* 0: unset */
    QvWindow *gridWin;
    int widthInc, heightInc;
    int minAspectX, minAspectY, maxAspectX, maxAspectY;
    int reqGridWidth, reqGridHeight;
    int gravity;
    int width, height;        /* requested by geometry or the user; -1 none */
    int x, y;
    int borderLeft;           /* client x inside the frame */
    int topDecoration;        /* top border, title bar and menubar */
    int decorWidth;           /* both side borders */
    int decorHeight;          /* both borders and the title bar */
    int configWidth, configHeight; /* the client size last given to the frame */
    ULONG style;              /* of the frame */
    ULONG frameFlags;         /* FCF_ creation flags */
    QvWindow **cmapList;
    int cmapCount;
    QvWmProtocolHandler *protPtr;
    int cmdArgc;
    char **cmdArgv;
    char *clientMachine;
    int flags;                /* QV_WM_* below */
    struct QvWmInfo *nextPtr;
    Arg cmdArg;
    QvWindow *menubar;
    int menuHeight;
} QvWmInfo;

/* Flags of a record. */
#define QV_WM_NEVER_MAPPED 0x1
#define QV_WM_UPDATE_PENDING 0x2
#define QV_WM_NEGATIVE_X 0x4
#define QV_WM_NEGATIVE_Y 0x8
#define QV_WM_UPDATE_SIZE_HINTS 0x10
#define QV_WM_SYNC_PENDING 0x20
#define QV_WM_CREATE_PENDING 0x40
#define QV_WM_MOVE_PENDING 0x80
#define QV_WM_COLORMAPS_EXPLICIT 0x100
#define QV_WM_ADDED_TOPLEVEL_COLORMAP 0x200
#define QV_WM_WIDTH_NOT_RESIZABLE 0x400
#define QV_WM_HEIGHT_NOT_RESIZABLE 0x800
#define QV_WM_PLACE_MENUBAR 0x1000

/* Window states and the window-manager hint flags. */
#define WithdrawnState 0
#define NormalState 1
#define IconicState 3
#define InputHint 0x1
#define StateHint 0x2

/* Size-hint flags and the window-manager hint flags used here. */
#define QV_USPosition 0x1
#define QV_USSize 0x2
#define QV_PPosition 0x4
#define QV_PResizeInc 0x40
#define QV_PBaseSize 0x100
#define QV_IconPixmapHint 0x4
#define QV_IconWindowHint 0x8
#define QV_IconMaskHint 0x20

extern QvWmInfo *OS2WmListHead;

/* ---- the record's geometry ---- */
void WmScheduleUpdate(QvWmInfo *wmPtr);
void WmUpdateGeometryInfo(void *clientData);
int WmParseGeometry(LangInterp *interp, const char *text, QvWindow *win);
void WmGetMinSize(QvWmInfo *wmPtr, int *widthPtr, int *heightPtr);
void WmGetMaxSize(QvWmInfo *wmPtr, int *widthPtr, int *heightPtr);
int WmIsGridded(const QvWmInfo *wmPtr);
QvWindow *WmTakeGriddingInside(QvWindow *win, int grid[4]);

/* ---- states ---- */
void WmIconify(QvWindow *win);
void WmDeiconify(QvWindow *win);
void WmSetFrameState(QvWmInfo *wmPtr, HWND insertBehind, ULONG swpFlags);
void WmShowTaskEntry(QvWmInfo *wmPtr, ULONG visibility);

/* ---- events ---- */
void WmStartEvent(XEvent *eventPtr, int type, QvWindow *win);

/* ---- protocols ---- */
void WmSetProtocolHandler(LangInterp *interp, QvWmInfo *wmPtr, Atom protocol, Arg command);

/* ---- settings of the wm command ---- */
void WmFreeCommand(QvWmInfo *wmPtr);
void WmSetTaskTitle(QvWmInfo *wmPtr);

/* ---- menubars ---- */
void WmPlaceMenubar(QvWmInfo *wmPtr, QvWindow *menubar);
void WmReparentMenubar(QvWmInfo *wmPtr);

/* ---- called by the frame procedure ---- */
void WmAdjustTrackInfo(HWND frame, TRACKINFO *track);
void WmFrameMoved(QvWindow *win, const SWP *newPos);
void WmRealizePalettes(HWND frame, ULONG message, int first);
MRESULT EXPENTRY OS2FrameWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
extern PFNWP OS2OldFrameProc;

#ifdef __cplusplus
}
#endif

#endif
