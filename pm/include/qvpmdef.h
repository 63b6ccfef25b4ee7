/*
** qvpmdef.h: the base types, handles, structures and message-parameter
** helpers shared by every part of the qvpm platform library.
**
** qvpm is an in-process, headless Presentation Manager: windows, a message
** queue, GPI drawing onto real pixel surfaces, fonts, clipboard and the few
** shell and kernel services a PM program leans on.  The port layer of Qv is
** written against these names; nothing here knows about Perl or the toolkit.
**
** Pixel model (followed by every drawing call of the library):
**  - A point (x, y) addresses the pixel whose lower-left grid corner is
**    (x, y); the origin is the bottom-left pixel, y grows upwards.
**  - A RECTL is inclusive at (xLeft, yBottom) and exclusive at
**    (xRight, yTop): it covers xRight-xLeft by yTop-yBottom pixels.
**  - Areas (polygons, arcs, boxes filled) are sampled at pixel centres
**    (x+0.5, y+0.5) with vertices on grid points; thin lines and points
**    set the pixels they address.
**  - Text baseline: with TA_BASE at y, ascent rows are y .. y+asc-1 and the
**    descent rows lie below y.
**  - Colours in RGB mode and screen pixels are 0x00RRGGBB.  24-bit bitmap
**    data is B,G,R bytes, bottom-up, each row padded to 32 bits; 1-bit data
**    is most significant bit first, bottom-up, padded the same way.
**
** Handles are opaque pointer-sized integers; 0 means none.  MPARAM, MRESULT,
** window words and clipboard data are pointer-sized too.
*/
#ifndef QVPM_DEF_H
#define QVPM_DEF_H

#include <stdint.h>
#include <stddef.h>

#if defined(QVPM_BUILDING)
#define QVPM_API __attribute__((visibility("default")))
#else
#define QVPM_API
#endif

#ifdef __cplusplus
#define QVPM_EXTERN_C_BEGIN extern "C" {
#define QVPM_EXTERN_C_END }
#else
#define QVPM_EXTERN_C_BEGIN
#define QVPM_EXTERN_C_END
#endif

#define EXPENTRY
#define APIENTRY

typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef unsigned char UCHAR;
typedef unsigned char BYTE;
typedef char CHAR;
typedef ULONG BOOL;
typedef LONG FIXED;
typedef void *PVOID;
typedef char *PSZ;
typedef const char *PCSZ;
typedef ULONG APIRET;
typedef LONG *PLONG;
typedef ULONG *PULONG;
typedef BYTE *PBYTE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define NULLHANDLE ((LHANDLE)0)

typedef uintptr_t LHANDLE;
typedef LHANDLE HAB, HMQ, HWND, HPS, HDC, HBITMAP, HPAL, HRGN, HPOINTER;
typedef LHANDLE HMODULE, HSWITCH, HATOMTBL;
typedef HWND *PHWND;

typedef void *MPARAM;
typedef void *MRESULT;
typedef MRESULT(EXPENTRY *PFNWP)(HWND, ULONG, MPARAM, MPARAM);

/* Message-parameter packing, as PM programs write it. */
#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(h))
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(a, b) \
    ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(a)) | (((ULONG)(USHORT)(b)) << 16)))
#define MPFROMSH2CH(s, c1, c2) \
    MPFROM2SHORT((s), ((USHORT)(UCHAR)(c1)) | (((USHORT)(UCHAR)(c2)) << 8))
#define PVOIDFROMMP(mp) ((void *)(mp))
#define HWNDFROMMP(mp) ((HWND)(uintptr_t)(mp))
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)(((uintptr_t)(mp)) >> 16))
#define CHAR1FROMMP(mp) ((UCHAR)(uintptr_t)(mp))
#define CHAR2FROMMP(mp) ((UCHAR)(((uintptr_t)(mp)) >> 8))
#define CHAR3FROMMP(mp) ((UCHAR)(((uintptr_t)(mp)) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)(((uintptr_t)(mp)) >> 24))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define PVOIDFROMMR(mr) ((void *)(mr))
#define MAKEFIXED(i, f) ((FIXED)(((LONG)(i) << 16) | (USHORT)(f)))
#define FIXEDINT(fx) ((SHORT)((fx) >> 16))
#define FIXEDFRAC(fx) ((USHORT)(fx))

typedef struct _POINTL {
    LONG x;
    LONG y;
} POINTL, *PPOINTL;

typedef struct _RECTL { /* inclusive bottom-left, exclusive top-right */
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
} RECTL, *PRECTL;

typedef struct _SIZEL {
    LONG cx;
    LONG cy;
} SIZEL, *PSIZEL;

typedef struct _SIZEF {
    FIXED cx;
    FIXED cy;
} SIZEF, *PSIZEF;

typedef struct _QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
} QMSG, *PQMSG;

typedef struct _SWP {
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
} SWP, *PSWP;

#endif
