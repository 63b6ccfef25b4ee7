/*
 * The port's fonts: the table of logical fonts behind X font ids, the name
 * parsers that turn X and native font names into PM font attributes, and the
 * platform font record that continues the core's QvFont.  Port units only.
 */
#ifndef QV_OS2_FONT_H
#define QV_OS2_FONT_H

#include "os2Int.h"
#include "qvFont.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OS2_MAX_FONTS 254

/* One logical font of the memory presentation space, by font id. */
typedef struct OS2FontEntry {
    FATTRS fattrs;       /* given to GpiCreateLogFont */
    POINTL shear;        /* {0, 1} unless the slant asks for a lean */
    int shearFlag;       /* set the shear before use */
    int scalable;        /* an outline face: set the character box before use */
    int requestedSize;   /* tenths of a point */
    FONTMETRICS metrics; /* filled by XQueryFont */
} OS2FontEntry;

/* The platform font: the core head, then what measuring and drawing need
 * for each of the 256 codes. */
enum { OS2_CHAR_NORMAL = 0, OS2_CHAR_REPLACE = 1, OS2_CHAR_SKIP = 2 };
typedef struct OS2Font {
    QvFont font;
    Display *display;
    XFontStruct *fontStructPtr;
    char types[256];
    int widths[256];
    int underlinePos;    /* below the baseline */
    int barHeight;
} OS2Font;

/* ---- the font table (os2Font.cpp) ---- */
LONG OS2FontResolution(int vertical);
void OS2SetCharBox(HPS hps, int height, int width);
OS2FontEntry *OS2GetFontEntry(Font fontId);
LONG OS2SelectFont(HPS hps, Font fontId, SIZEF *savedBox);
void OS2DeselectFont(HPS hps, LONG previous, const SIZEF *savedBox);
int OS2KnownFontName(const char *name);

/* ---- font names (os2FontNames.cpp) ---- */
enum { OS2_NAME_FACE, OS2_NAME_SIZED, OS2_NAME_SYSTEM, OS2_NAME_LIST, OS2_NAME_XLFD };
int OS2ParseXLFD(const char *name, OS2FontEntry *entry);
int OS2ParseFontDescription(const char *name, OS2FontEntry *entry);
int OS2ParseNativeName(const char *name, OS2FontEntry *entry);
int OS2FontNameMatch(const char *pattern, const char *name);
char *OS2FontXLFDName(const FONTMETRICS *fm, int bold, int italic, const char *family);

/* ---- control characters (os2PlatformFont.cpp) ---- */
int OS2GetControlCharSubst(int c, char buffer[5]);

#ifdef __cplusplus
}
#endif

#endif
