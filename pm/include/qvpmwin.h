/*
** qvpmwin.h: window services of qvpm: anchor block and queue registration,
** system values, classes, windows and frames, the message queue, timers,
** painting, input state, pointers, clipboard, system colours and the task
** list.  Numeric values follow PM's customary numbering.
*/
#ifndef QVPM_WIN_H
#define QVPM_WIN_H

#include "qvpmdef.h"

/* ---- special window handles and QueryWindow codes ---- */
#define HWND_DESKTOP ((HWND)1)
/* These four small integers share the HWND type with real window handles, so code that takes an
   HWND has to recognise them before treating the value as a window. HWND_TOP and HWND_BOTTOM
   belong in hwndInsertBehind parameters, while HWND_DESKTOP and HWND_OBJECT name parents. */
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

/* Values for the cmd argument of WinQueryWindow. They are consecutive codes, not bits, so they
   cannot be combined. */
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

/* ---- window styles ---- */
#define WS_VISIBLE 0x80000000UL
/* Each style is a single bit at 0x00800000 or higher, which keeps the low 16 bits of flStyle free
   for styles that a window class defines for itself, as PM does. */
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL

/* WinGetClipPS clipping */
#define PSF_CLIPSIBLINGS 0x0008UL
/* These bits go into the fl argument of WinGetClipPS and have other values than WS_CLIPCHILDREN
   and WS_CLIPSIBLINGS, so a window's style word cannot be passed there unchanged. */
#define PSF_CLIPCHILDREN 0x0010UL

/* Class styles are given to WinRegisterClass, not to WinCreateWindow. CS_SYNCPAINT has the same
   bit as WS_SYNCPAINT; the other three lie in the low word, where a window's own flStyle would
   read them as class-specific styles. */
#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_HITTEST 0x00000008UL
#define CS_SYNCPAINT 0x02000000UL

/* ---- window words: non-negative indexes are byte offsets ---- */
#define QWL_USER 0
/* Negative indexes pick built-in window data, and PM's prefixes tell which accessor fits: QWS with
   the UShort calls, QWL with the ULong calls, QWP with the Ptr calls. QWL_USER is offset 0 of the
   extra bytes, so it needs a class registered with a cbWindowData large enough for the value
   stored there. */
#define QWS_ID (-1)
#define QWL_STYLE (-2)
#define QWP_PFNWP (-3)

/* ---- frames ---- */
#define WC_FRAME ((PCSZ)(uintptr_t)0xffff0001)
/* Creation flags for the standard parts of a frame, carried in FRAMECDATA.flCreateFlags. They are
   a separate set from the WS_ styles and go into a different field. */
#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
/* The union of the two button bits, 0x10 | 0x20 = 0x30. A plain non-zero test also succeeds when
   just one button was requested; compare the masked value with FCF_MINMAX to ask for both. */
#define FCF_MINMAX 0x00000030UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_NOBYTEALIGN 0x00001000UL
#define FCF_ICON 0x00004000UL

/* Window ids of a frame's children, to be used with WinWindowFromID(hwndFrame, id). Several equal
   SC_ command values, for example FID_SYSMENU and SC_MINIMIZE are both 0x8002, so an id and a
   command must not be compared with each other. */
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_CLIENT 0x8008

/* Control data for creating a WC_FRAME window, passed through pCtlData of WinCreateWindow.
   Following PM's convention, cb holds the size of the structure and should be set with sizeof. */
typedef struct _FRAMECDATA {
    USHORT cb;
    ULONG flCreateFlags;
    USHORT hmodResources;
    USHORT idResources;
} FRAMECDATA, *PFRAMECDATA;

/* The members mirror the parameters of WinCreateWindow in exactly reverse order, from pPresParams
   back to hwndParent. As a result cy precedes cx and y precedes x, so a positional initialiser
   written in the usual x, y, cx, cy order would swap the values. PM hands this structure to the
   window procedure with WM_CREATE. */
typedef struct _CREATESTRUCT {
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PCSZ pszText;
    PCSZ pszClass;
    HWND hwndParent;
} CREATESTRUCT, *PCREATESTRUCT;

/* Describes one move or size operation of a tracking rectangle; PM asks a frame for it with
   WM_QUERYTRACKINFO. The fs member takes the TF_ bits, which say which edges follow the pointer. */
typedef struct _TRACKINFO {
    LONG cxBorder;
    LONG cyBorder;
    LONG cxGrid;
    LONG cyGrid;
    LONG cxKeyboard;
    LONG cyKeyboard;
    RECTL rclTrack;
    RECTL rclBoundary;
    POINTL ptlMinTrackSize;
    POINTL ptlMaxTrackSize;
    ULONG fs;
} TRACKINFO, *PTRACKINFO;

#define TF_LEFT 0x0001
#define TF_TOP 0x0002
#define TF_RIGHT 0x0004
#define TF_BOTTOM 0x0008
/* All four edges together, 1 + 2 + 4 + 8 = 0x0F, since moving shifts every side. Testing fs &
   TF_MOVE for non-zero is also true while a single edge is being sized; a move is recognised by
   the masked value being equal to TF_MOVE. */
#define TF_MOVE 0x000F

/* Command values of WM_SYSCOMMAND. The numbers jump from 0x8004 to 0x8008, so a table indexed by
   value - SC_SIZE needs nine slots, not six. */
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_RESTORE 0x8008

/* ---- SetWindowPos flags ---- */
#define SWP_SIZE 0x0001
/* In PM each position argument counts only when its bit is set: x and y with SWP_MOVE, cx and cy
   with SWP_SIZE, hwndInsertBehind with SWP_ZORDER. Callers may therefore pass 0 for the arguments
   whose bits they leave out. */
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000

/* ---- messages ---- */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ACTIVATE 0x000d
#define WM_SETFOCUS 0x000f
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002a
#define WM_UPDATEFRAME 0x0042
#define WM_SETICON 0x0047
#define WM_QUERYICON 0x0048
#define WM_TRANSLATEACCEL 0x004b
#define WM_QUERYTRACKINFO 0x004c
#define WM_WINDOWPOSCHANGED 0x0055
#define WM_REALIZEPALETTE 0x005e
#define WM_RENDERFMT 0x0060
#define WM_RENDERALLFMTS 0x0061
#define WM_DESTROYCLIPBOARD 0x0062
#define WM_VSCROLL 0x0031
#define WM_MOUSEMOVE 0x0070
/* Each mouse button occupies three consecutive numbers in the order down, up, double-click. The
   down message of button n is 0x0071 + 3 * (n - 1), which gives 0x0077 for button 3, so range
   arithmetic over these messages depends on the order staying as it is. */
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_CHAR 0x007a
/* Private messages of an application or window class start here; lower numbers belong to the
   system. */
#define WM_USER 0x1000

#define PM_REMOVE 0x0001
/* This is zero, so it cannot be tested as a bit; check for the absence of PM_REMOVE instead. */
#define PM_NOREMOVE 0x0000

/* ---- keyboard flags of WM_CHAR and mouse messages ---- */
#define KC_NONE 0x0000
#define KC_CHAR 0x0001
/* KC_CHAR, KC_VIRTUALKEY and KC_SCANCODE state which parts of a WM_CHAR are valid. Following PM,
   test the flag before reading the matching character, virtual key or scan code. */
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100
#define KC_TOGGLE 0x1000

/* WM_VSCROLL commands (SHORT2FROMMP(mp2)) */
#define SB_LINEUP 1
#define SB_LINEDOWN 2

/* ---- virtual keys ---- */
#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0a
#define VK_ALT 0x0b
#define VK_ALTGRAF 0x0c
#define VK_PAUSE 0x0d
#define VK_CAPSLOCK 0x0e
#define VK_ESC 0x0f
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1a
#define VK_DELETE 0x1b
#define VK_SCRLLOCK 0x1c
#define VK_NUMLOCK 0x1d
#define VK_ENTER 0x1e
#define VK_SYSRQ 0x1f
/* Function keys are contiguous, so Fn is VK_F1 + n - 1: F10 is 0x20 + 9 = 0x29 and F24 is 0x20 +
   23 = 0x37. */
#define VK_F1 0x20
#define VK_F10 0x29
#define VK_F24 0x37
#define VK_CLEAR 0x39
/* An array indexed by the virtual keys named here needs VK_MAXKEY + 1 = 64 entries;
   WinQueryKeyStateTable covers the wider range up to 255. */
#define VK_MAXKEY 0x3f

/* ---- system values ---- */
#define SV_SWAPBUTTON 0
/* Indexes for WinQuerySysValue. The numbering has gaps, for example between 5 and 20, so the list
   is not suited to a plain counting loop. */
#define SV_DBLCLKTIME 1
#define SV_CXDBLCLK 2
#define SV_CYDBLCLK 3
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXBORDER 22
#define SV_CYBORDER 23
#define SV_CXDLGFRAME 24
#define SV_CYDLGFRAME 25
#define SV_CYTITLEBAR 30
#define SV_CXPOINTER 31
#define SV_CYPOINTER 32
#define SV_CXICON 33
#define SV_CYICON 34
#define SV_CXMINMAXBUTTON 35
#define SV_CYMINMAXBUTTON 36
#define SV_CMOUSEBUTTONS 37

/* ---- system pointers ---- */
#define SPTR_ARROW 1
#define SPTR_TEXT 2
#define SPTR_WAIT 3
#define SPTR_SIZE 4
#define SPTR_MOVE 5
#define SPTR_SIZENWSE 6
#define SPTR_SIZENESW 7
#define SPTR_SIZEWE 8
#define SPTR_SIZENS 9
#define SPTR_APPICON 10
#define SPTR_ICONINFORMATION 11
#define SPTR_ICONQUESTION 12
#define SPTR_ICONERROR 13
#define SPTR_ICONWARNING 14
/* From here the ids are no longer consecutive: 14 is followed by 18 and then 22. */
#define SPTR_ILLEGAL 18
#define SPTR_CPTR 22

/* ---- clipboard ---- */
#define CF_TEXT 1
#define CF_BITMAP 2
#define CFI_OWNERFREE 0x0001
#define CFI_OWNERDISPLAY 0x0002
/* Tells how the ulData argument of WinSetClipbrdData is to be read: as a memory pointer here, or
   as a handle such as a bitmap with CFI_HANDLE. It is combined in rgfFmtInfo with the owner flags
   above. */
#define CFI_POINTER 0x0400
#define CFI_HANDLE 0x0200

/* ---- system colours (indexes are negative, as in PM) ---- */
#define SYSCLR_SHADOWHILITEBGND (-50)
/* The indexes run without gaps from -50 to -10, so index + 50 gives a table slot from 0 to 40;
   SYSCLR_WINDOW, -20, lands in slot 30. Being negative, they cannot collide with a 0x00RRGGBB
   value held in a LONG. */
#define SYSCLR_SHADOWHILITEFGND (-49)
#define SYSCLR_SHADOWTEXT (-48)
#define SYSCLR_ENTRYFIELD (-47)
#define SYSCLR_MENUDISABLEDTEXT (-46)
#define SYSCLR_MENUHILITE (-45)
#define SYSCLR_MENUHILITEBGND (-44)
#define SYSCLR_PAGEBACKGROUND (-43)
#define SYSCLR_FIELDBACKGROUND (-42)
#define SYSCLR_BUTTONLIGHT (-41)
#define SYSCLR_BUTTONMIDDLE (-40)
#define SYSCLR_BUTTONDARK (-39)
#define SYSCLR_BUTTONDEFAULT (-38)
#define SYSCLR_TITLEBOTTOM (-37)
#define SYSCLR_SHADOW (-36)
#define SYSCLR_ICONTEXT (-35)
#define SYSCLR_DIALOGBACKGROUND (-34)
#define SYSCLR_HILITEFOREGROUND (-33)
#define SYSCLR_HILITEBACKGROUND (-32)
#define SYSCLR_INACTIVETITLETEXTBGND (-31)
#define SYSCLR_ACTIVETITLETEXTBGND (-30)
#define SYSCLR_INACTIVETITLETEXT (-29)
#define SYSCLR_ACTIVETITLETEXT (-28)
#define SYSCLR_OUTPUTTEXT (-27)
#define SYSCLR_WINDOWSTATICTEXT (-26)
#define SYSCLR_SCROLLBAR (-25)
#define SYSCLR_BACKGROUND (-24)
#define SYSCLR_ACTIVETITLE (-23)
#define SYSCLR_INACTIVETITLE (-22)
#define SYSCLR_MENU (-21)
#define SYSCLR_WINDOW (-20)
#define SYSCLR_WINDOWFRAME (-19)
#define SYSCLR_MENUTEXT (-18)
#define SYSCLR_WINDOWTEXT (-17)
#define SYSCLR_TITLETEXT (-16)
#define SYSCLR_ACTIVEBORDER (-15)
#define SYSCLR_INACTIVEBORDER (-14)
#define SYSCLR_APPWORKSPACE (-13)
#define SYSCLR_HELPBACKGROUND (-12)
#define SYSCLR_HELPTEXT (-11)
#define SYSCLR_HELPHILITE (-10)

/* ---- task list ---- */
#define MAXNAMEL 60
#define SWL_INVISIBLE 0x01
#define SWL_GRAYED 0x02
#define SWL_VISIBLE 0x04
/* The jump values reuse the numbers 1 and 2 of the visibility values, so fbJump and uchVisibility
   must each be compared with their own set. SWL_NOTJUMPABLE is non-zero, which rules out treating
   fbJump as a boolean. */
#define SWL_JUMPABLE 0x02
#define SWL_NOTJUMPABLE 0x01

typedef struct _SWCNTRL {
    HWND hwnd;
    HWND hwndIcon;
    LHANDLE hprog;
    ULONG idProcess;
    ULONG idSession;
    ULONG uchVisibility;
    ULONG fbJump;
    CHAR szSwtitle[MAXNAMEL + 4]; /* at most 63 characters and a NUL */
    ULONG bProgType;
} SWCNTRL, *PSWCNTRL;

QVPM_EXTERN_C_BEGIN

/* ---- process: anchor block and queue registration ----
** QvpmGetAnchorBlock returns the process's one anchor block, creating the
** PM state on first use.  QvpmRegisterQueue registers the calling thread's
** message queue (repeated calls return the same queue) and returns it. */
QVPM_API HAB QvpmGetAnchorBlock(void);
QVPM_API HMQ QvpmRegisterQueue(int flag);
QVPM_API HAB WinInitialize(ULONG flOptions);
/* The PM order is WinInitialize, WinCreateMsgQueue, windows and message loop, then
   WinDestroyMsgQueue and finally WinTerminate. */
QVPM_API BOOL WinTerminate(HAB hab);
QVPM_API HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
QVPM_API BOOL WinDestroyMsgQueue(HMQ hmq);
QVPM_API LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
QVPM_API ULONG WinGetCurrentTime(HAB hab);
QVPM_API LONG WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved);

/* ---- classes and windows ---- */
QVPM_API BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc,
                               ULONG flStyle, ULONG cbWindowData);
/* As PM measures from the lower left corner, x and y give the window's lower left corner relative
   to the parent's, and y grows upwards. */
QVPM_API HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName,
                              ULONG flStyle, LONG x, LONG y, LONG cx, LONG cy,
                              HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                              PVOID pCtlData, PVOID pPresParams);
QVPM_API BOOL WinDestroyWindow(HWND hwnd);
QVPM_API BOOL WinIsWindow(HAB hab, HWND hwnd);
QVPM_API MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
/* Returns the procedure that was in place before. The new procedure has to keep it and pass on the
   messages it does not handle itself, or the window loses its earlier behaviour. */
QVPM_API PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
QVPM_API BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
QVPM_API PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
QVPM_API BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
QVPM_API ULONG WinQueryWindowULong(HWND hwnd, LONG index);
QVPM_API BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
QVPM_API USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
QVPM_API HWND WinQueryWindow(HWND hwnd, LONG cmd);
QVPM_API HWND WinWindowFromID(HWND hwndParent, ULONG id);
QVPM_API BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
QVPM_API BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner);
QVPM_API BOOL WinShowWindow(HWND hwnd, BOOL fShow);
QVPM_API BOOL WinIsWindowVisible(HWND hwnd);
QVPM_API BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y,
                              LONG cx, LONG cy, ULONG fl);
QVPM_API BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
QVPM_API BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl);
QVPM_API BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
/* The buffer size comes before the buffer, and in PM it includes the terminating NUL. A caller
   sizing the buffer from WinQueryWindowTextLength must add 1. */
QVPM_API LONG WinQueryWindowText(HWND hwnd, LONG cchBuf, PSZ pszBuf);
QVPM_API LONG WinQueryWindowTextLength(HWND hwnd);
QVPM_API HWND WinWindowFromPoint(HWND hwndParent, PPOINTL pptl, BOOL fChildren);
/* Converts the points in place. A RECTL can be mapped as two consecutive points by passing cptl =
   2. */
QVPM_API BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL aptl,
                                 LONG cptl);

/* ---- messages, queue and timers ----
** Retrieval order: posted messages, then input, then WM_PAINT for a showing
** window with a non-empty update region, then WM_TIMER of an expired timer.
** WinGetMsg blocks in poll() on a wake-up descriptor; only WinPostQueueMsg
** (and WinPostMsg) may be called from another thread. */
QVPM_API BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst,
                        ULONG msgLast);
QVPM_API BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst,
                         ULONG msgLast, ULONG fl);
QVPM_API MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
/* Calls the window procedure synchronously and returns its result, unlike WinPostMsg, which queues
   the message and reports just whether that worked. Another thread has to use the posting calls. */
QVPM_API MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
QVPM_API BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
QVPM_API BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
QVPM_API BOOL WinQueryMsgPos(HAB hab, PPOINTL pptl);
QVPM_API ULONG WinQueryMsgTime(HAB hab);
/* In PM the timeout is in milliseconds. Timer messages come last in the retrieval order, so a busy
   queue delays them; code should measure elapsed time with WinGetCurrentTime instead of counting
   WM_TIMER messages. */
QVPM_API ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
QVPM_API BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

/* ---- painting ---- */
QVPM_API BOOL WinInvalidateRect(HWND hwnd, const RECTL *prcl, BOOL fIncludeChildren);
QVPM_API BOOL WinValidateRect(HWND hwnd, const RECTL *prcl, BOOL fIncludeChildren);
QVPM_API BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl);
/* A WM_PAINT handler needs this, or WinValidateRect, to clear the update region: while the region
   stays non-empty, retrieval keeps producing WM_PAINT. Pair it with WinEndPaint, whereas a PS from
   WinGetPS, WinGetScreenPS or WinGetClipPS goes back through WinReleasePS. */
QVPM_API HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
QVPM_API BOOL WinEndPaint(HPS hps);
QVPM_API HPS WinGetPS(HWND hwnd);
QVPM_API HPS WinGetScreenPS(HWND hwndDesktop);
QVPM_API HPS WinGetClipPS(HWND hwnd, HWND hwndClip, ULONG fl);
QVPM_API BOOL WinReleasePS(HPS hps);
QVPM_API BOOL WinFillRect(HPS hps, const RECTL *prcl, LONG lColor);
/* In PM coordinates a positive dy moves the contents upwards. The uncovered area is reported
   through hrgnUpdate and prclUpdate. */
QVPM_API LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL *prclScroll,
                              const RECTL *prclClip, HRGN hrgnUpdate,
                              PRECTL prclUpdate, ULONG fs);
QVPM_API BOOL WinShowCursor(HWND hwnd, BOOL fShow);
QVPM_API LONG WinRealizePalette(HWND hwnd, HPS hps, PULONG pcclr);

/* ---- input state ---- */
QVPM_API BOOL WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);
QVPM_API BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);
QVPM_API HWND WinQueryCapture(HWND hwndDesktop);
QVPM_API LONG WinGetKeyState(HWND hwndDesktop, LONG vkey);
/* The synchronous states of virtual keys 0-255 at once, each as
   WinGetKeyState answers it (0x8000 down, 0x0001 toggled): read in place,
   valid until the next message is retrieved or the desktop is reset. */
QVPM_API const USHORT *WinQueryKeyStateTable(HWND hwndDesktop);
QVPM_API LONG WinGetPhysKeyState(HWND hwndDesktop, LONG sc);
QVPM_API HWND WinQueryFocus(HWND hwndDesktop);
QVPM_API BOOL WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);
QVPM_API HWND WinQueryActiveWindow(HWND hwndDesktop);
QVPM_API BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
QVPM_API BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);

/* ---- pointers ---- */
QVPM_API HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy);
QVPM_API HPOINTER WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
/* The id of the core module's pointer resource with the given shape name
** ("qv", "X_cursor", "arrow" ...), 0 when it has none.  The resources are
** compiled into this library, so their names are kept here with them. */
QVPM_API ULONG QvpmQueryPointerResource(PCSZ name);
QVPM_API BOOL WinDestroyPointer(HPOINTER hptr);
QVPM_API BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
QVPM_API HPOINTER WinQueryPointer(HWND hwndDesktop);

/* ---- clipboard ----
** Emptying by the current owner's own program (WinEmptyClipbrd while the
** owner is a window of this process) sends no WM_DESTROYCLIPBOARD; an empty
** by another program (QvpmDrvClipEmpty) does. */
QVPM_API BOOL WinOpenClipbrd(HAB hab);
QVPM_API BOOL WinCloseClipbrd(HAB hab);
QVPM_API BOOL WinEmptyClipbrd(HAB hab);
/* The data parameter is a uintptr_t so that a pointer fits whatever the width of ULONG. PM's
   sequence is open, empty, set, close. */
QVPM_API BOOL WinSetClipbrdData(HAB hab, uintptr_t ulData, ULONG fmt, ULONG rgfFmtInfo);
QVPM_API uintptr_t WinQueryClipbrdData(HAB hab, ULONG fmt);
QVPM_API BOOL WinSetClipbrdOwner(HAB hab, HWND hwnd);
QVPM_API HWND WinQueryClipbrdOwner(HAB hab);

/* ---- task list (shell) ---- */
QVPM_API HSWITCH WinQuerySwitchHandle(HWND hwnd, ULONG pid);
/* Returns a ULONG error code, not a BOOL: following PM, 0 means success. */
QVPM_API ULONG WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL pswctl);
/* Takes a complete entry, so to change one member, read the current entry with
   WinQuerySwitchEntry, edit it and pass it back. */
QVPM_API ULONG WinChangeSwitchEntry(HSWITCH hsw, const SWCNTRL *pswctl);
QVPM_API ULONG WinQueryTaskSizePos(HAB hab, ULONG idSession, PSWP pswp);

QVPM_EXTERN_C_END
#endif
