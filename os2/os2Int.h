/*
 * What the units of the PM port share: the process-wide screen information,
 * the drawable record that stands behind every X window and pixmap id, the
 * table from PM window handles to drawables, and the port's own procedures.
 * Only the port includes this header; it is the one place, with the
 * platform layer itself, that knows the PM names.
 */
#ifndef QV_OS2_INT_H
#define QV_OS2_INT_H

#include "qvpm.h"
#include "qvWindowInt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Process-wide values, filled when the library is loaded. */
typedef struct OS2ScreenInfo {
    HAB hab;
    HMQ hmq;                /* 0 until the first registration; the selecter posts to it */
    LONG width, height;     /* screen size in pixels */
    LONG titleBarHeight;
    LONG borderWidth, borderHeight;
    LONG sizeBorderWidth, sizeBorderHeight;
    LONG dlgFrameWidth, dlgFrameHeight;
    LONG caps[CAPS_COUNT];  /* device capabilities of the memory device context */
    HDC hdc;
    HPS hps;                /* the load-time presentation space */
    HBITMAP bitmap;         /* screen-size bitmap selected into hps */
    LONG colorTableSize;    /* 0 with the palette manager or no colour table support */
    HMODULE module;
    int initialised;
} OS2ScreenInfo;

extern OS2ScreenInfo OS2Screen;
extern LONG OS2PixelResolution; /* dots per inch the font emulation uses for 120 */

/* Kinds of drawable. */
enum { OS2_PIXMAP = 1, OS2_CHILD = 2, OS2_FRAME = 3 };

/* The record behind every X Window, Pixmap and Drawable: the X id is its
 * address. */
typedef struct OS2Drawable {
    int kind;
    LHANDLE handle;          /* PM window (child, frame) or bitmap (pixmap); 0 once a frame is gone */
    union {
        QvWindow *winPtr;    /* windows: the record, NULL for the root or a window being destroyed */
        Colormap colormap;   /* pixmaps */
    } u;
    int depth;               /* pixmaps */
    HWND owner;              /* pixmaps: the window they were made for */
    HDC hdc;                 /* pixmaps */
    HPS hps;                 /* pixmaps */
} OS2Drawable;

#define OS2_DRAWABLE(xid) ((OS2Drawable *)(xid))
#define OS2_XID(drawable) ((XID)(drawable))

/* The process's one queue message for a selecter result. */
#define WM_SELECTER_ANSWER (WM_USER + 2)

/* ---- library initialisation ---- */
int OS2DllInitTerm(HMODULE module, ULONG flag);
void OS2InitScreen(void);
void OS2RegisterChildClass(HAB hab);
HAB OS2GetAnchorBlock(void);
HMODULE OS2GetModuleHandle(void);
HMQ OS2RegisterMessageQueue(void);
int OS2ReadPixelResolution(const char *text, LONG *resolution);

/* ---- windows and messages ---- */
OS2Drawable *OS2CreateChildWindow(QvWindow *win, OS2Drawable *parent);
LONG OS2DrawableHeight(OS2Drawable *drawable);
LONG OS2WindowHeight(HWND hwnd);
OS2Drawable *OS2WindowFromHandle(HWND hwnd);
void OS2ForgetWindowHandle(HWND hwnd);
void OS2EnterWindowHandle(HWND hwnd, OS2Drawable *drawable);
MRESULT EXPENTRY OS2ChildWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void OS2TranslateMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
/* Renders the clipboard's text for PM (the owner window's WM_RENDERFMT). */
void OS2RenderClipboardText(QvWindow *win, ULONG format);
unsigned int OS2ModifierState(ULONG msg, USHORT keyFlags, MPARAM mp1, MPARAM mp2);
/* The same from a table of PM's key states (WinQueryKeyStateTable), read
 * once by a caller that needs more of it; and the Shift, Ctrl and Alt
 * keyboard flags that table gives. */
unsigned int OS2ModifierStateOf(const USHORT *keys, ULONG msg, USHORT keyFlags, MPARAM mp1, MPARAM mp2);
USHORT OS2HeldModifierFlags(const USHORT *keys);
unsigned int OS2KeyCode(USHORT flags, USHORT ch, USHORT vk);
void OS2InitHandleTable(void);

/* ---- waiting ---- */
int OS2PMSelect(int bound, ZelFdMasks *masks, const Zel_Time *blockTime);
void OS2PumpPendingEvents(void);

/* ---- the pointer ---- */
void OS2InitPointerState(void);
void OS2ForgetPointerWindow(QvWindow *win);
void OS2RoutePointerEvent(XEvent *eventPtr, QvWindow *win);

#ifdef __cplusplus
}
#endif

#endif
