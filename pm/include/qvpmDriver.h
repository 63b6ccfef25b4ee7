/*
** qvpmDriver.h: the driver interface of qvpm.  It is not part of PM: it is
** how tests and automation act as the user, as another program, or as the
** screen.  Input goes through the same routing PM uses (capture, then the
** window under the pointer for the mouse; the focus window for keys) and is
** delivered by the message queue, so it arrives with WinGetMsg like real
** input.  All calls belong to the thread that owns the windows.
**
** Coordinates are desktop PM coordinates (origin bottom-left, y up).
*/
#ifndef QVPM_DRIVER_H
#define QVPM_DRIVER_H

#include "qvpmdef.h"

QVPM_EXTERN_C_BEGIN

/* ---- configuration ----
** Defaults: 1024x768, depth 24 TrueColor, font resolution 120, 2835
** pixels per metre.  QV_PM_SCREEN=WxH overrides the size and QV_PM_DEPTH=8
** selects palette-manager mode at first use. */
typedef struct _QvpmConfig {
    LONG cxScreen;
    LONG cyScreen;
    LONG depth;    /* 24, or 8 for palette-manager mode */
    LONG fontRes;  /* device font resolution in dots per inch */
} QvpmConfig;

/* Discard every window, PS, bitmap, timer and message and start again with
** cfg (null: the environment's configuration). */
QVPM_API void QvpmDrvReset(const QvpmConfig *cfg);
QVPM_API void QvpmDrvQueryConfig(QvpmConfig *cfg);

/* ---- user input ---- */
#define QVPM_BUTTON_PRESS 1
#define QVPM_BUTTON_RELEASE 2
#define QVPM_BUTTON_DBLCLK 3
QVPM_API void QvpmDrvMovePointer(LONG x, LONG y);
/* button 1 left, 2 right, 3 middle (PM numbering) */
QVPM_API void QvpmDrvButton(LONG button, LONG action);
/* Wheel notches, positive away from the user: one WM_VSCROLL each
** (SB_LINEUP or SB_LINEDOWN) to the window the mouse input goes to. */
QVPM_API void QvpmDrvWheel(LONG notches);
/* A key transition.  vk 0 means a character-only key; ch 0 means no
** character.  A repeated key-down sets KC_PREVDOWN and may carry a repeat
** count above 1. */
QVPM_API void QvpmDrvKey(USHORT vk, USHORT ch, BOOL down, LONG repeat);
/* Window-manager actions on a frame, performed as the user would with the
** mouse: moves and resizes ask WM_QUERYTRACKINFO and clamp to its limits. */
QVPM_API void QvpmDrvFrameMove(HWND frame, LONG x, LONG y);
QVPM_API void QvpmDrvFrameResize(HWND frame, LONG cx, LONG cy);
QVPM_API void QvpmDrvFrameMinimize(HWND frame);
QVPM_API void QvpmDrvFrameRestore(HWND frame);
QVPM_API void QvpmDrvFrameClose(HWND frame);
/* Click into the frame's title bar: activates it. */
QVPM_API void QvpmDrvFrameActivate(HWND frame);

/* ---- pixels ----
** Read-back fills out[] row by row, bottom row first, 0x00RRGGBB (1-bit
** bitmaps read 0 or 0xffffff, 8-bit ones through the palette in use).
** Rectangles are clipped to the object; the return is the pixel count. */
QVPM_API ULONG QvpmDrvReadWindow(HWND hwnd, const RECTL *prcl, ULONG *out);
QVPM_API ULONG QvpmDrvReadBitmap(HBITMAP hbm, const RECTL *prcl, ULONG *out);
QVPM_API ULONG QvpmDrvReadDesktop(const RECTL *prcl, ULONG *out);
/* One pixel: the raw stored value (RGB, palette index, or 0/1). */
QVPM_API ULONG QvpmDrvWindowPel(HWND hwnd, LONG x, LONG y);
QVPM_API ULONG QvpmDrvBitmapPel(HBITMAP hbm, LONG x, LONG y);
QVPM_API ULONG QvpmDrvDesktopPel(LONG x, LONG y);
/* TRUE: every drawing call takes the general raster paths (the ternary code
** evaluated pixel by pixel, every figure merged into spans first) instead of
** the fast ones; tests compare the two pixel by pixel.  Default FALSE. */
QVPM_API void QvpmDrvGeneralPaths(BOOL on);
/* Pixel counts of a window (24-bit surfaces only): drawn receives how many
** pixels drawing calls stored since the last call, copied how many the
** window's scrolling moved to another row; the counts start again.  The
** first call starts counting (its counts mean nothing); keepCounting FALSE
** stops it.  While counting, the window's read-backs are not its colours.
** Returns FALSE for an unknown window. */
QVPM_API ULONG QvpmDrvPixelCounts(HWND hwnd, ULONG *drawn, ULONG *copied, BOOL keepCounting);
/* Compose the desktop and write it as PNG; TRUE on success.  At process exit
** the same happens to the file named by QV_PM_SNAPSHOT. */
QVPM_API BOOL QvpmDrvWritePng(const char *path);

/* ---- another program on the clipboard ---- */
QVPM_API BOOL QvpmDrvClipPutText(const char *text);
/* Copies the text (rendering it first if the owner delayed it) into buf;
** returns the full length, or -1 when the clipboard has no text. */
QVPM_API LONG QvpmDrvClipGetText(char *buf, ULONG cb);
QVPM_API BOOL QvpmDrvClipEmpty(void);

/* ---- state that tests read ---- */
typedef struct _QvpmBeep {
    ULONG frequency;
    ULONG duration;
} QvpmBeep;
QVPM_API ULONG QvpmDrvBeepCount(void);
QVPM_API BOOL QvpmDrvBeepAt(ULONG index, QvpmBeep *beep);
/* The shape showing: the resource id (4096..4173) or SPTR_ id, 0 for none. */
QVPM_API ULONG QvpmDrvPointerShape(void);
QVPM_API ULONG QvpmDrvPointerId(HPOINTER hptr);
QVPM_API ULONG QvpmDrvTaskCount(void);
QVPM_API HSWITCH QvpmDrvTaskAt(ULONG index);
/* The icon set on a frame with WM_SETICON. */
QVPM_API HPOINTER QvpmDrvFrameIcon(HWND frame);
/* How many WM_TRANSLATEACCEL defaults acted (help, menu mode, space). */
QVPM_API ULONG QvpmDrvAccelCount(void);
/* How many palettes exist (made by GpiCreatePalette and not deleted). */
QVPM_API ULONG QvpmDrvPaletteCount(void);

/* ---- fonts ----
** Where the font catalogue's files came from, decided once per process:
**  QVPM_FONTS_DEJAVU   the DejaVu families, found through fontconfig;
**  QVPM_FONTS_FALLBACK no DejaVu family: every face uses one other font
**                      file fontconfig knows;
**  QVPM_FONTS_BUILTIN  no usable file at all: the catalogue still exists,
**                      with fixed metrics, and glyphs draw as hollow boxes.
** buf (may be null) receives the default font's file path, "" for builtin.
** The last two cases are also reported once on stderr. */
#define QVPM_FONTS_DEJAVU 0
#define QVPM_FONTS_FALLBACK 1
#define QVPM_FONTS_BUILTIN 2
QVPM_API LONG QvpmDrvFontSource(char *buf, ULONG cb);

QVPM_EXTERN_C_END

#endif
