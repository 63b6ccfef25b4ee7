/*
 * Platform fonts of the PM port: the record behind every core font, made
 * from an XFontStruct of the X font emulation, with a width and a treatment
 * for each of the 256 codes (control and missing characters show as
 * backslash sequences where the font has the characters for them); fonts
 * by native name and by attributes (through the font listing), the family
 * list, and measuring.  Widths come from the emulation's width table, the
 * same one text is drawn with, so measuring and drawing agree.
 */
#include <iterator>
#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include "os2Font.h"

#define MAX_LISTED 10000

/* Families the X world names otherwise. */
static const struct {
    const char *from, *to;
} familyMap[] = {
    {"Times New Roman", "Times"}, {"New York", "Times"}, {"Courier New", "Courier"},
    {"Monaco", "Courier"},        {"Arial", "Helvetica"}, {"Geneva", "Helvetica"},
};

/* The characters every escape sequence is made of. */
static const char escapeChars[] = "0123456789abcdefxtnvr\\";

/* Letters of the escapes for 7 to 13. */
static const char controlLetters[] = "abtnvfr";


/* The screen of a window, for size conversions. */
static Screen *ScreenOf(QvWindow *win) { return &win->display->screens[win->screenNum]; }

/*
 * Writes the escape sequence of c into buffer (NUL-terminated): backslash
 * and a letter for 7 to 13, else backslash, "x" and two hexadecimal digits.
 * Returns its length.
 */
int OS2GetControlCharSubst(int c, char buffer[5]) {
    c &= 0xff;
    if (c >= 7 && c <= 13) return snprintf(buffer, 5, "\\%c", controlLetters[c - 7]);
    return snprintf(buffer, 5, "\\x%02x", c);
}

/* The per-character width of c in the struct (c within its range). */
static int StructWidth(const XFontStruct *fs, int c) {
    if (fs->per_char == NULL) return fs->min_bounds.width;
    return fs->per_char[c - (int)fs->min_char_or_byte2].width;
}

/* The largest size in pixels a font is asked for: a larger size (any int a
 * script names, times the screen's resolution) is this one, so that sizes,
 * scores and the names made from them stay within an int. */
enum { MAX_FONT_PIXELS = 32767 };
/* A size of 0 leaves the size unspecified: the emulation's default
 * requested size, 12 points. */
enum { DEFAULT_FONT_POINTS = 12 };

/* A size worked out in doubles, rounded, within 0..limit. */
static int RoundedSize(double size, int limit) {
    size += 0.5;
    if (!(size >= 0)) return 0;
    return size < limit ? (int)size : limit;
}

/* Points from a pixel size (negative) on the window's screen. */
static int PixelsToPoints(QvWindow *win, int size) {
    Screen *s = ScreenOf(win);
    return RoundedSize(-(double)size * 72 / 25.4 * s->mwidth / s->width, INT_MAX);
}

/* Attributes of a font loaded by name: an XLFD's, else a native name's
 * size, face and style, else the name as family. */
static void NameAttributes(QvWindow *win, const char *name, QvFontAttributes *fa) {
    QvXLFDAttributes xa;
    QvInitFontAttributes(&xa.fa);
    if (QvParseXLFD(name, &xa) == 0) {
        *fa = xa.fa;
    } else {
        QvInitFontAttributes(fa);
        OS2FontEntry entry;
        memset(&entry, 0, sizeof entry);
        if (OS2ParseNativeName(name, &entry) == OS2_NAME_SIZED) {
            fa->family = Qv_InternString(entry.fattrs.szFacename);
            fa->size = entry.requestedSize / 10;
            fa->weight = (entry.fattrs.fsSelection & FATTR_SEL_BOLD) ? QV_FW_BOLD : QV_FW_NORMAL;
            fa->slant = (entry.fattrs.fsSelection & FATTR_SEL_ITALIC) ? QV_FS_ITALIC : QV_FS_ROMAN;
            fa->underline = (entry.fattrs.fsSelection & FATTR_SEL_UNDERSCORE) != 0;
            fa->overstrike = (entry.fattrs.fsSelection & FATTR_SEL_STRIKEOUT) != 0;
        } else {
            fa->family = Qv_InternString(name);
        }
    }
    if (fa->size < 0) fa->size = PixelsToPoints(win, fa->size);
}

/* Types and widths of the 256 codes; clears the fixed flag when widths differ. */
static void FillCharTable(OS2Font *f) {
    XFontStruct *fs = f->fontStructPtr;
    int first = (int)fs->min_char_or_byte2, last = (int)fs->max_char_or_byte2;
    for (int c = 0; c < 256; c++) {
        f->types[c] = (c == 127 || c < first || c > last) ? OS2_CHAR_REPLACE : OS2_CHAR_NORMAL;
        f->widths[c] = 0;
        if (f->types[c] != OS2_CHAR_NORMAL) continue;
        f->widths[c] = StructWidth(fs, c);
        if (f->widths[c] == 0) f->types[c] = OS2_CHAR_REPLACE;
        else if (f->widths[c] != f->font.fm.maxWidth) f->font.fm.fixed = 0;
    }
    int canEscape = 1;
    for (const char *p = escapeChars; *p; p++)
        if ((unsigned char)*p < first || (unsigned char)*p > last) canEscape = 0;
    for (int c = 0; c < 256; c++) {
        if (f->types[c] != OS2_CHAR_REPLACE) continue;
        if (!canEscape) {
            f->types[c] = OS2_CHAR_SKIP;
            continue;
        }
        char buffer[5];
        int n = OS2GetControlCharSubst(c, buffer);
        for (int i = 0; i < n; i++) f->widths[c] += f->widths[(unsigned char)buffer[i]];
    }
}

/* Underline position and bar height from the properties, kept within the
 * descent. */
static void FillUnderline(OS2Font *f) {
    XFontStruct *fs = f->fontStructPtr;
    unsigned long value;
    int descent = f->font.fm.descent;
    f->underlinePos = XGetFontProperty(fs, 51, &value) ? (int)value : descent / 2;
    f->barHeight = XGetFontProperty(fs, 52, &value) ? (int)value : 0;
    if (f->barHeight == 0) f->barHeight = f->widths['I'] / 3;
    if (f->barHeight == 0) f->barHeight = 1;
    if (f->underlinePos + f->barHeight > descent) {
        f->barHeight = descent - f->underlinePos;
        if (f->barHeight == 0) {
            f->underlinePos--;
            f->barHeight = 1;
        }
    }
}

/* Builds (or rebuilds, freeing its old struct) the record around fs. */
static OS2Font *OS2InitFont(OS2Font *f, QvWindow *win, XFontStruct *fs, const char *name) {
    if (f != NULL) XFreeFont(f->display, f->fontStructPtr);
    else f = (OS2Font *)Zel_MemAlloc(sizeof(OS2Font));
    f->display = win->display;
    f->fontStructPtr = fs;
    f->font.fid = fs->fid;
    NameAttributes(win, name, &f->font.fa);
    f->font.fm.ascent = fs->ascent;
    f->font.fm.descent = fs->descent;
    f->font.fm.maxWidth = fs->max_bounds.width;
    f->font.fm.fixed = 1;
    FillCharTable(f);
    FillUnderline(f);
    return f;
}

/*
 * The font a platform name describes, when the platform knows the name as
 * one of its own (an XLFD, a system name, a face of the catalogue); NULL
 * otherwise, so that descriptions are parsed by the font package.
 */
QvFont *QvpGetNativeFont(QvWindow *win, const char *name) {
    if (!OS2KnownFontName(name)) return NULL;
    XFontStruct *fs = XLoadQueryFont(win->display, name);
    if (fs == NULL) return NULL;
    return &OS2InitFont(NULL, win, fs, name)->font;
}

/* XLFD attributes' distance from what is wanted; lower is better. */
static int ScoreName(const QvXLFDAttributes *xa, const QvFontAttributes *want, int pixels) {
    int score = 0;
    if (xa->foundry == NULL || strcasecmp(xa->foundry, "adobe") != 0) score += 3000;
    int size = -xa->fa.size;
    if (size == 0) score += 10;
    else if (size > pixels) score += (size - pixels) * 120;
    else score += (pixels - size) * 100;
    score += 30 * abs(xa->fa.weight - want->weight);
    score += 25 * abs(xa->fa.slant - want->slant);
    if (xa->slant == QV_XLFD_SLANT_OBLIQUE) score += 4;
    if (xa->setwidth != QV_XLFD_SW_NORMAL) score += 2000;
    if (xa->charset == QV_XLFD_CS_OTHER) score += 11000;
    else if (xa->charset == QV_XLFD_CS_NORMAL && xa->encoding != 1) score += 8000;
    return score;
}

/* A scalable XLFD name with the pixel size put in. */
static void SizedName(const char *name, int pixels, char *out, size_t size) {
    const char *p = name;
    for (int dashes = 0; *p && dashes < 7; p++)
        if (*p == '-') dashes++;
    const char *registry = name + strlen(name);
    for (int dashes = 0; registry > name && dashes < 2; registry--)
        if (registry[-1] == '-') dashes++;
    snprintf(out, size, "%.*s%d-*-*-*-*-*%s", (int)(p - name), name, pixels, registry);
}

/* The listed names of a family, or of "fixed". */
static char **ListFamily(Display *display, const char *family, int *count) {
    char pattern[300];
    snprintf(pattern, sizeof pattern, "-*-%.240s-*-*-*-*-*-*-*-*-*-*-*-*", family);
    char **names = XListFonts(display, pattern, MAX_LISTED, count);
    if (names == NULL) names = XListFonts(display, "-*-fixed-*-*-*-*-*-*-*-*-*-*-*-*", MAX_LISTED, count);
    return names;
}

/* Loads the best of the listed names for the attributes; NULL when none. */
static XFontStruct *LoadBestName(Display *display, char **names, int count, const QvFontAttributes *fa,
                                 int pixels, char *loaded, size_t size) {
    int bestScalable = INT_MAX, bestBitmap = INT_MAX;
    const char *scalable = NULL, *bitmap = NULL;
    for (int i = 0; i < count; i++) {
        QvXLFDAttributes xa;
        QvInitFontAttributes(&xa.fa);
        if (QvParseXLFD(names[i], &xa) != 0) continue;
        int score = ScoreName(&xa, fa, pixels);
        if (xa.fa.size == 0 && score < bestScalable) bestScalable = score, scalable = names[i];
        if (xa.fa.size != 0 && score < bestBitmap) bestBitmap = score, bitmap = names[i];
        if (score == 0) break;
    }
    XFontStruct *fs = NULL;
    if (scalable && bestScalable < bestBitmap) {
        SizedName(scalable, pixels, loaded, size);
        fs = XLoadQueryFont(display, loaded);
        scalable = NULL;
    }
    if (fs == NULL && bitmap) {
        snprintf(loaded, size, "%s", bitmap);
        fs = XLoadQueryFont(display, loaded);
    }
    if (fs == NULL && scalable) {
        SizedName(scalable, pixels, loaded, size);
        fs = XLoadQueryFont(display, loaded);
    }
    return fs;
}

/*
 * The font closest to the attributes among the listed fonts, built into
 * fontPtr (rebuilt in place) or a new record; no size (0) is the default
 * size.  Having no font at all is fatal.
 */
QvFont *QvpGetFontFromAttributes(QvFont *fontPtr, QvWindow *win, const QvFontAttributes *fa) {
    Display *display = win->display;
    Screen *s = ScreenOf(win);
    const char *family = fa->family ? fa->family : "*";
    for (size_t i = 0; i < std::size(familyMap); i++)
        if (strcasecmp(family, familyMap[i].from) == 0) family = familyMap[i].to;
    int size = fa->size != 0 ? fa->size : DEFAULT_FONT_POINTS;
    double wanted = size < 0 ? -(double)size : size * 25.4 / 72 * s->width / s->mwidth;
    int pixels = RoundedSize(wanted, MAX_FONT_PIXELS);
    int count = 0;
    char **names = ListFamily(display, family, &count);
    char loaded[320] = "fixed";
    XFontStruct *fs = NULL;
    if (names != NULL) fs = LoadBestName(display, names, count, fa, pixels, loaded, sizeof loaded);
    XFreeFontNames(names);
    if (fs == NULL) fs = XLoadQueryFont(display, strcpy(loaded, "fixed"));
    if (fs == NULL) fs = XLoadQueryFont(display, strcpy(loaded, "*"));
    if (fs == NULL) Zel_Panic("QvpGetFontFromAttributes: cannot get any font");
    OS2Font *f = OS2InitFont((OS2Font *)fontPtr, win, fs, loaded);
    f->font.fa.underline = fa->underline;
    f->font.fa.overstrike = fa->overstrike;
    return &f->font;
}

/* Frees the record and its struct. */
void QvpDeleteFont(QvFont *fontPtr) {
    OS2Font *f = (OS2Font *)fontPtr;
    XFreeFont(f->display, f->fontStructPtr);
    Zel_MemFree(f);
}

/* Appends to the result each distinct family of the listing, in lower case. */
void QvpGetFontFamilies(LangInterp *interp, QvWindow *win) {
    int count = 0;
    char **names = XListFonts(win->display, "*", MAX_LISTED, &count);
    Zel_HashTable seen;
    Zel_InitHashTable(&seen, ZEL_STRING_KEYS);
    for (int i = 0; i < count; i++) {
        if (names[i][0] != '-') continue;
        const char *family = strchr(names[i] + 1, '-');
        if (family == NULL) continue;
        family++;
        const char *end = strchr(family, '-');
        size_t length = end ? (size_t)(end - family) : strlen(family);
        char buffer[64];
        if (length >= sizeof buffer) length = sizeof buffer - 1;
        for (size_t k = 0; k < length; k++) buffer[k] = (char)tolower((unsigned char)family[k]);
        buffer[length] = '\0';
        int isNew;
        Zel_CreateHashEntry(&seen, buffer, &isNew);
        if (isNew) Zel_AppendElement(interp, buffer);
    }
    Zel_DeleteHashTable(&seen);
    XFreeFontNames(names);
}

/* Is c a blank for word breaks? */
static int IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

/*
 * How many of the first numChars bytes of source fit in maxLength pixels
 * (0 or less: no limit), with the QV_MEASURE_* flags; *lengthPtr receives
 * their width.
 */
int Qv_MeasureChars(Qv_Font font, const char *source, int numChars, int maxLength, int flags, int *lengthPtr) {
    OS2Font *f = (OS2Font *)font;
    if (numChars <= 0) {
        *lengthPtr = 0;
        return 0;
    }
    if (maxLength <= 0) maxLength = INT_MAX;
    const unsigned char *start = (const unsigned char *)source, *end = start + numChars, *p = start;
    const unsigned char *term = start; /* last word boundary passed */
    int curX = 0, newX = 0, termX = 0, sawNonBlank = !IsBlank(*p);
    for (;;) {
        int c = *p;
        if (IsBlank(c)) {
            if (sawNonBlank) {
                term = p;
                termX = curX;
                sawNonBlank = 0;
            }
        } else {
            sawNonBlank = 1;
        }
        newX += f->widths[c];
        if (newX > maxLength) break;
        curX = newX;
        if (++p >= end) {
            term = end;
            termX = curX;
            break;
        }
    }
    if ((flags & QV_MEASURE_PARTIAL_OK) && p < end && curX < maxLength) {
        curX = newX;
        p++;
    }
    if ((flags & QV_MEASURE_AT_LEAST_ONE) && term == start && p < end) {
        term = p;
        termX = curX;
        if (term == start) {
            term++;
            termX = newX;
        }
    } else if (p >= end || !(flags & QV_MEASURE_WHOLE_WORDS)) {
        term = p;
        termX = curX;
    }
    *lengthPtr = termX;
    return (int)(term - start);
}
