/*
 * Fonts and text layout: the core font record that every font begins with,
 * the attributes a font is described by, the services of the portable font
 * package (font cache, named fonts, the font command, PostScript names),
 * the platform's measuring and font calls beneath it, and text layouts.
 *
 * A Qv_Font is shared and reference-counted per application and display;
 * a text layout refers to its font and string without owning either.
 */
#ifndef QV_FONT_H
#define QV_FONT_H

#include "qvWindowInt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What a font is asked for by; all zero is the default. */
typedef struct QvFontAttributes {
    Qv_Uid family;   /* NULL when not given */
    int size;        /* points when positive, pixels when negative, 0 unspecified */
    int weight;      /* QV_FW_* */
    int slant;       /* QV_FS_* */
    int underline;   /* 0 or 1 */
    int overstrike;  /* 0 or 1 */
} QvFontAttributes;

enum { QV_FW_NORMAL = 0, QV_FW_BOLD = 1 };
enum { QV_FS_ROMAN = 0, QV_FS_ITALIC = 1 };

/* An X logical font description broken up. */
typedef struct QvXLFDAttributes {
    QvFontAttributes fa;
    Qv_Uid foundry;
    int slant;     /* QV_XLFD_SLANT_* */
    int setwidth;  /* QV_XLFD_SW_* */
    int charset;   /* QV_XLFD_CS_* */
    int encoding;
} QvXLFDAttributes;

enum { QV_XLFD_SLANT_ROMAN = 0, QV_XLFD_SLANT_ITALIC = 1, QV_XLFD_SLANT_OBLIQUE = 2 };
enum { QV_XLFD_SW_NORMAL = 0, QV_XLFD_SW_CONDENSED = 1, QV_XLFD_SW_UNKNOWN = 3 };
enum { QV_XLFD_CS_NORMAL = 0, QV_XLFD_CS_SYMBOL = 1, QV_XLFD_CS_OTHER = 2 };

typedef struct QvFontMetrics {
    int ascent, descent;
    int maxWidth;  /* widest character */
    int fixed;     /* 1 when every character has the same width */
} QvFontMetrics;

/* The head of every font; the platform's record continues it. */
typedef struct QvFont {
    int resourceRefCount;
    Zel_HashEntry *cacheHashPtr;  /* key {display, description uid} */
    Zel_HashEntry *namedHashPtr;  /* the named font it was made from, or NULL */
    int tabWidth;                 /* pixels */
    int underlinePos;             /* pixels below the baseline */
    int underlineHeight;
    Font fid;
    QvFontAttributes fa;
    QvFontMetrics fm;
} QvFont;

/* What Qv_GetFontMetrics reports. */
typedef struct Qv_FontMetrics {
    int ascent, descent, linespace;
} Qv_FontMetrics;

typedef struct QvTextLayout *Qv_TextLayout;

/* Measuring and layout flags. */
#define QV_MEASURE_WHOLE_WORDS 1
#define QV_MEASURE_AT_LEAST_ONE 2
#define QV_MEASURE_PARTIAL_OK 4
#define QV_LAYOUT_IGNORE_TABS 8
#define QV_LAYOUT_IGNORE_NEWLINES 0x10

/* ---- the font package (core/qvFont.cpp) ---- */
void QvFontPkgInit(QvMainInfo *mainPtr);
void QvFontPkgFree(QvMainInfo *mainPtr);
Qv_Font Qv_GetFontFromObj(LangInterp *interp, QvWindow *win, Arg value);
Qv_Font Qv_GetFont(LangInterp *interp, QvWindow *win, const char *string);
const char *Qv_NameOfFont(Qv_Font font);
void Qv_FreeFont(Qv_Font font);
Font Qv_FontId(Qv_Font font);
void Qv_GetFontMetrics(Qv_Font font, Qv_FontMetrics *fmPtr);
int Qv_TextWidth(Qv_Font font, const char *string, int numBytes);
int Qv_PostscriptFontName(Qv_Font font, ZelDynString *dsPtr);
void Qv_UnderlineChars(Display *display, Drawable drawable, GC gc, Qv_Font font, const char *string, int x, int y,
                       int firstByte, int lastByte);
int Qv_FontCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
void QvInitFontAttributes(QvFontAttributes *faPtr);
int QvParseXLFD(const char *string, QvXLFDAttributes *xaPtr);

/* ---- the platform's fonts (os2/os2PlatformFont.cpp) ---- */
QvFont *QvpGetNativeFont(QvWindow *win, const char *name);
QvFont *QvpGetFontFromAttributes(QvFont *fontPtr, QvWindow *win, const QvFontAttributes *faPtr);
void QvpDeleteFont(QvFont *fontPtr);
void QvpGetFontFamilies(LangInterp *interp, QvWindow *win);
int Qv_MeasureChars(Qv_Font font, const char *source, int numChars, int maxLength, int flags, int *lengthPtr);
void Qv_DrawChars(Display *display, Drawable drawable, GC gc, Qv_Font font, const char *source, int numBytes, int x,
                  int y);

/* ---- text layout (core/qvTextLayout.cpp) ---- */
Qv_TextLayout Qv_ComputeTextLayout(Qv_Font font, const char *string, int numChars, int wrapLength, int justify,
                                   int flags, int *widthPtr, int *heightPtr);
void Qv_FreeTextLayout(Qv_TextLayout layout);
void Qv_DrawTextLayout(Display *display, Drawable drawable, GC gc, Qv_TextLayout layout, int x, int y, int firstChar,
                       int lastChar);
void Qv_UnderlineTextLayout(Display *display, Drawable drawable, GC gc, Qv_TextLayout layout, int x, int y,
                            int underline);
int Qv_PointToChar(Qv_TextLayout layout, int x, int y);
int Qv_CharBbox(Qv_TextLayout layout, int index, int *xPtr, int *yPtr, int *widthPtr, int *heightPtr);
int Qv_DistanceToTextLayout(Qv_TextLayout layout, int x, int y);
int Qv_IntersectTextLayout(Qv_TextLayout layout, int x, int y, int width, int height);
void Qv_TextLayoutToPostscript(LangInterp *interp, Qv_TextLayout layout);

/* ---- font objects of the binding (binding/langFont.cpp) ---- */
Arg LangFontArg(LangInterp *interp, Qv_Font font, const char *name);
Qv_Font LangValueToFont(Arg value);
void LangFontDestroy(Arg value);
void LangForgetFontObject(LangInterp *interp, const char *name);

#ifdef __cplusplus
}
#endif

#endif
