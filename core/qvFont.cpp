/*
 * The portable font package: each application's font cache (one shared,
 * reference-counted font per display and description) and named fonts, the
 * parsing of descriptions (option lists, XLFD names, "Times 12 bold" lists)
 * into font attributes, PostScript names, and the `font` command.  Actual
 * fonts come from the platform (QvpGetNativeFont, QvpGetFontFromAttributes),
 * which also measures characters.
 */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include "qvFont.h"
#include "qvResource.h"
#include "zelEvent.h"
#include "qvWords.h"

/* A named font: the attributes fonts made from it are rebuilt from. */
typedef struct QvNamedFont {
    int refCount;       /* fonts made from it */
    int deletePending;  /* deleted while in use */
    QvFontAttributes fa;
} QvNamedFont;

/* One application's fonts. */
typedef struct QvFontTables {
    Zel_HashTable fontCache;  /* FontKey -> QvFont */
    Zel_HashTable namedTable; /* name -> QvNamedFont; texts, not uids, so that deleted names go */
    QvMainInfo *mainPtr;      /* NULL once the application went while fonts were still held */
    int updatePending;        /* a refresh of the widgets is scheduled */
    int reportPending;        /* the fonts still held are named at idle time */
} QvFontTables;

typedef struct FontKey {
    Display *display;
    Qv_Uid description;
} FontKey;

#define FONT_KEY_WORDS ((int)(sizeof(FontKey) / sizeof(int)))

static const QvStateMap weightMap[] = {{QV_FW_NORMAL, "normal"}, {QV_FW_BOLD, "bold"},   {QV_FW_NORMAL, "medium"},
                                       {QV_FW_NORMAL, "book"},   {QV_FW_NORMAL, "light"}, {QV_FW_BOLD, "demi"},
                                       {QV_FW_BOLD, "demibold"}, {-1, NULL}};
static const QvStateMap slantMap[] = {{QV_FS_ROMAN, "roman"}, {QV_FS_ITALIC, "italic"}, {QV_FS_ROMAN, "r"},
                                      {QV_FS_ITALIC, "i"},     {QV_FS_ITALIC, "o"},      {-1, NULL}};
static const QvStateMap underlineMap[] = {{1, "underline"}, {0, NULL}};
static const QvStateMap overstrikeMap[] = {{1, "overstrike"}, {0, NULL}};
static const QvStateMap xlfdWeightMap[] = {{QV_FW_NORMAL, "normal"}, {QV_FW_NORMAL, "medium"},
                                           {QV_FW_NORMAL, "book"},   {QV_FW_NORMAL, "light"},
                                           {QV_FW_BOLD, "bold"},     {QV_FW_BOLD, "demi"},
                                           {QV_FW_BOLD, "demibold"}, {QV_FW_NORMAL, NULL}};
static const QvStateMap xlfdSlantMap[] = {{QV_XLFD_SLANT_ROMAN, "r"}, {QV_XLFD_SLANT_ITALIC, "i"},
                                          {QV_XLFD_SLANT_OBLIQUE, "o"}, {QV_XLFD_SLANT_ROMAN, NULL}};
static const QvStateMap xlfdSetwidthMap[] = {{QV_XLFD_SW_NORMAL, "normal"}, {QV_XLFD_SW_CONDENSED, "narrow"},
                                             {QV_XLFD_SW_CONDENSED, "semicondensed"},
                                             {QV_XLFD_SW_CONDENSED, "condensed"}, {QV_XLFD_SW_UNKNOWN, NULL}};
static const QvStateMap xlfdCharsetMap[] = {{QV_XLFD_CS_NORMAL, "iso8859"}, {QV_XLFD_CS_SYMBOL, "adobe"},
                                            {QV_XLFD_CS_SYMBOL, "sun"}, {QV_XLFD_CS_OTHER, NULL}};

/* The attribute options, in the order they are reported. */
static const char *const fontOptions[] = {"-family", "-size", "-weight", "-slant", "-underline", "-overstrike", NULL};
enum { FONT_FAMILY, FONT_SIZE, FONT_WEIGHT, FONT_SLANT, FONT_UNDERLINE, FONT_OVERSTRIKE, FONT_NUMFIELDS };

/* XLFD fields. */
enum { XLFD_FOUNDRY, XLFD_FAMILY, XLFD_WEIGHT, XLFD_SLANT, XLFD_SETWIDTH, XLFD_ADD_STYLE, XLFD_PIXEL_SIZE,
       XLFD_POINT_SIZE, XLFD_RESOLUTION_X, XLFD_RESOLUTION_Y, XLFD_SPACING, XLFD_AVERAGE_WIDTH, XLFD_REGISTRY,
       XLFD_ENCODING, XLFD_NUMFIELDS };

/* ---- tables ---- */

/* Makes the application's font tables (kept in its fontInfoPtr). */
void QvFontPkgInit(QvMainInfo *mainPtr) {
    QvFontTables *t = (QvFontTables *)Zel_MemAlloc(sizeof(QvFontTables));
    Zel_InitHashTable(&t->fontCache, FONT_KEY_WORDS);
    Zel_InitHashTable(&t->namedTable, ZEL_STRING_KEYS);
    t->mainPtr = mainPtr;
    mainPtr->fontInfoPtr = t;
}

static void FontRefreshIdleProc(void *clientData);
static void ReportHeldFonts(void *clientData);

/* Frees the named fonts and the tables themselves. */
static void FreeTables(QvFontTables *t) {
    if (t->reportPending) Zel_CancelIdleCall(ReportHeldFonts, t);
    Zel_HashSearch search;
    for (Zel_HashEntry *h = Zel_FirstHashEntry(&t->namedTable, &search); h; h = Zel_NextHashEntry(&search))
        Zel_MemFree(Zel_GetHashValue(h));
    Zel_DeleteHashTable(&t->namedTable);
    Zel_DeleteHashTable(&t->fontCache);
    Zel_MemFree(t);
}

/* Names in a warning each font that orphaned tables still hold. */
static void ReportHeldFonts(void *clientData) {
    QvFontTables *t = (QvFontTables *)clientData;
    t->reportPending = 0;
    Zel_HashSearch search;
    for (Zel_HashEntry *h = Zel_FirstHashEntry(&t->fontCache, &search); h; h = Zel_NextHashEntry(&search))
        fprintf(stderr, "QvFontPkgFree: font \"%s\" still in use\n", Qv_NameOfFont((Qv_Font)Zel_GetHashValue(h)));
}

/*
 * Deletes the application's font tables.  While fonts are still held the
 * tables stay until the last of them is freed, so that their holders can
 * still free them.  Holders that are going give theirs back once the
 * callbacks that ended the application return: a widget whose callback
 * destroyed it waits for its last release, a window whose <Destroy>
 * binding did so is still in its destruction.  So the fonts still held are
 * named in a warning at idle time, when they can only be lost.
 */
void QvFontPkgFree(QvMainInfo *mainPtr) {
    QvFontTables *t = (QvFontTables *)mainPtr->fontInfoPtr;
    if (t == NULL) return;
    mainPtr->fontInfoPtr = NULL;
    if (t->updatePending) Zel_CancelIdleCall(FontRefreshIdleProc, t);
    t->updatePending = 0;
    t->mainPtr = NULL;
    if (t->fontCache.numEntries == 0) {
        FreeTables(t);
    } else {
        t->reportPending = 1;
        Zel_DoWhenIdle(ReportHeldFonts, t);
    }
}

/* The font tables of the window's application, made on first use. */
static QvFontTables *TablesOf(QvWindow *win) {
    if (win->mainPtr->fontInfoPtr == NULL) QvFontPkgInit(win->mainPtr);
    return (QvFontTables *)win->mainPtr->fontInfoPtr;
}

/* The tables a cached font belongs to. */
static QvFontTables *TablesOfFont(QvFont *font) { return (QvFontTables *)font->cacheHashPtr->tablePtr; }

/* ---- attributes ---- */

void QvInitFontAttributes(QvFontAttributes *faPtr) { memset(faPtr, 0, sizeof *faPtr); }

/* Splits a list text into new values the caller frees with FreeValues;
 * NULL with count 0 when it has no elements. */
static Arg *SplitToValues(const char *text, int *count) {
    Arg *elements = NULL;
    LangFreeProc *release = NULL;
    Zel_SplitString(NULL, text, count, &elements, &release);
    Arg *values = *count > 0 ? (Arg *)Zel_MemAlloc(*count * (long)sizeof(Arg)) : NULL;
    for (int i = 0; i < *count; i++) values[i] = Zel_ValueNewString(LangValueToString(elements[i]), -1);
    release(*count, elements);
    return values;
}

static void FreeValues(int count, Arg *values) {
    for (int i = 0; i < count; i++) Zel_ValueRefDecr(values[i]);
    Zel_MemFree(values);
}

/* A weight or slant value; the message names the option as typed. */
static int GetMapped(LangInterp *interp, Arg option, const QvStateMap *map, Arg value, int *out) {
    int n = QvFindStateNum(interp, LangValueToString(option), map, LangValueToString(value));
    if (n < 0) return ZEL_ERROR;
    *out = n;
    return ZEL_OK;
}

/* Applies option/value pairs to the attributes; 0, or 1 with a message. */
static int ConfigFontAttributes(LangInterp *interp, int count, Arg *words, QvFontAttributes *fa) {
    if (count & 1) {
        Zel_AppendToResult(interp, "missing value for \"", LangValueToString(words[count - 1]), "\" option", NULL);
        return ZEL_ERROR;
    }
    for (int i = 0; i < count; i += 2) {
        int index, n = 0;
        if (Zel_LookupTableIndex(interp, words[i], fontOptions, "option", ZEL_EXACT, &index) != ZEL_OK) return ZEL_ERROR;
        Arg value = words[i + 1];
        int status = ZEL_OK;
        switch (index) {
        case FONT_FAMILY: fa->family = Qv_InternString(LangValueToString(value)); break;
        case FONT_SIZE: status = Zel_ValueGetInt(interp, value, &fa->size); break;
        case FONT_WEIGHT: status = GetMapped(interp, words[i], weightMap, value, &fa->weight); break;
        case FONT_SLANT: status = GetMapped(interp, words[i], slantMap, value, &fa->slant); break;
        case FONT_UNDERLINE:
            status = Zel_ValueGetBoolean(interp, value, &n);
            fa->underline = n;
            break;
        case FONT_OVERSTRIKE:
            status = Zel_ValueGetBoolean(interp, value, &n);
            fa->overstrike = n;
            break;
        }
        if (status != ZEL_OK) return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* The value of one attribute as result text. */
static void AppendAttribute(LangInterp *interp, const QvFontAttributes *fa, int index) {
    char buffer[32];
    const char *text = buffer;
    switch (index) {
    case FONT_FAMILY: text = fa->family ? fa->family : ""; break;
    case FONT_SIZE: snprintf(buffer, sizeof buffer, "%d", fa->size); break;
    case FONT_WEIGHT: text = QvFindStateString(weightMap, fa->weight); break;
    case FONT_SLANT: text = QvFindStateString(slantMap, fa->slant); break;
    case FONT_UNDERLINE: text = fa->underline ? "1" : "0"; break;
    case FONT_OVERSTRIKE: text = fa->overstrike ? "1" : "0"; break;
    }
    Zel_AppendElement(interp, text ? text : "");
}

/* All six option/value pairs, or the value of one option (exact). */
static int GetFontAttributeValues(LangInterp *interp, const QvFontAttributes *fa, Arg option) {
    if (option != NULL) {
        int index;
        if (Zel_LookupTableIndex(interp, option, fontOptions, "option", ZEL_EXACT, &index) != ZEL_OK) return ZEL_ERROR;
        AppendAttribute(interp, fa, index);
        return ZEL_OK;
    }
    for (int i = 0; i < FONT_NUMFIELDS; i++) {
        Zel_AppendElement(interp, fontOptions[i]);
        AppendAttribute(interp, fa, i);
    }
    return ZEL_OK;
}

/* ---- XLFD names ---- */

/* Does an XLFD field say something?  Absent fields and those beginning
 * with a wildcard do not; an empty one does. */
static int XLFDFieldSpecified(const char *field) { return field != NULL && field[0] != '*' && field[0] != '?'; }

/* A size field: "[" and points, or tenths of a point; 0 or 1 (no integer). */
static int XLFDSize(const char *field, int *size) {
    if (field[0] == '[') {
        *size = atoi(field + 1);
        return 0;
    }
    char *end;
    long tenths = strtol(field, &end, 10);
    if (end == field || *end != '\0') return 1;
    *size = (int)(tenths / 10);
    return 0;
}

/*
 * Parses an X logical font description into *xaPtr (whose attributes the
 * caller initialised).  Returns 0 on success, 1 when the name is no XLFD.
 */
int QvParseXLFD(const char *string, QvXLFDAttributes *xaPtr) {
    QvFontAttributes *fa = &xaPtr->fa;
    xaPtr->foundry = NULL;
    xaPtr->slant = QV_XLFD_SLANT_ROMAN;
    xaPtr->setwidth = QV_XLFD_SW_NORMAL;
    xaPtr->charset = QV_XLFD_CS_NORMAL;
    xaPtr->encoding = 1;
    if (*string == '-') string++;
    size_t length = strlen(string);
    char *copy = (char *)Zel_MemAlloc((long)length + 1);
    for (size_t i = 0; i <= length; i++) copy[i] = (char)tolower((unsigned char)string[i]);
    char *field[XLFD_NUMFIELDS + 1] = {NULL};
    int n = 0;
    field[n++] = copy;
    for (char *p = copy; *p; p++) {
        if (*p != '-') continue;
        *p = '\0';
        if (n == XLFD_NUMFIELDS) break;
        field[n++] = p + 1;
    }
    if (n > XLFD_ADD_STYLE && XLFDFieldSpecified(field[XLFD_ADD_STYLE]) && atoi(field[XLFD_ADD_STYLE]) != 0) {
        for (int i = XLFD_NUMFIELDS - 1; i > XLFD_ADD_STYLE; i--) field[i] = field[i - 1];
        field[XLFD_ADD_STYLE] = NULL;
        if (n < XLFD_NUMFIELDS) n++;
    }
    int status = 1;
    if (n >= 2) {
        status = 0;
        if (XLFDFieldSpecified(field[XLFD_FOUNDRY])) xaPtr->foundry = Qv_InternString(field[XLFD_FOUNDRY]);
        if (XLFDFieldSpecified(field[XLFD_FAMILY])) fa->family = Qv_InternString(field[XLFD_FAMILY]);
        if (XLFDFieldSpecified(field[XLFD_WEIGHT]))
            fa->weight = QvFindStateNum(NULL, NULL, xlfdWeightMap, field[XLFD_WEIGHT]);
        if (XLFDFieldSpecified(field[XLFD_SLANT])) {
            xaPtr->slant = QvFindStateNum(NULL, NULL, xlfdSlantMap, field[XLFD_SLANT]);
            fa->slant = xaPtr->slant == QV_XLFD_SLANT_ROMAN ? QV_FS_ROMAN : QV_FS_ITALIC;
        }
        if (XLFDFieldSpecified(field[XLFD_SETWIDTH]))
            xaPtr->setwidth = QvFindStateNum(NULL, NULL, xlfdSetwidthMap, field[XLFD_SETWIDTH]);
        int sized = 0;
        if (XLFDFieldSpecified(field[XLFD_POINT_SIZE])) {
            sized = 1;
            if (XLFDSize(field[XLFD_POINT_SIZE], &fa->size)) status = 1;
        }
        if (status == 0 && XLFDFieldSpecified(field[XLFD_PIXEL_SIZE])) {
            sized = 1;
            if (field[XLFD_PIXEL_SIZE][0] == '[') fa->size = atoi(field[XLFD_PIXEL_SIZE] + 1);
            else {
                char *end;
                fa->size = (int)strtol(field[XLFD_PIXEL_SIZE], &end, 10);
                if (end == field[XLFD_PIXEL_SIZE] || *end != '\0') status = 1;
            }
        }
        if (sized) fa->size = -fa->size;
        if (XLFDFieldSpecified(field[XLFD_REGISTRY]))
            xaPtr->charset = QvFindStateNum(NULL, NULL, xlfdCharsetMap, field[XLFD_REGISTRY]);
        if (XLFDFieldSpecified(field[XLFD_ENCODING])) xaPtr->encoding = atoi(field[XLFD_ENCODING]);
    }
    Zel_MemFree(copy);
    return status;
}

/* ---- descriptions ---- */

/* Sets the style attribute a word names; 0, or 1 with a message. */
static int ApplyStyleWord(LangInterp *interp, const char *word, QvFontAttributes *fa) {
    int n;
    if ((n = QvFindStateNum(NULL, NULL, weightMap, word)) != -1) fa->weight = n;
    else if ((n = QvFindStateNum(NULL, NULL, slantMap, word)) != -1) fa->slant = n;
    else if (QvFindStateNum(NULL, NULL, underlineMap, word)) fa->underline = 1;
    else if (QvFindStateNum(NULL, NULL, overstrikeMap, word)) fa->overstrike = 1;
    else {
        Zel_AppendToResult(interp, "unknown font style \"", word, "\"", NULL);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* "family ?size? ?style ...?" or "family size {style ...}". */
static int ParseListDescription(LangInterp *interp, const char *text, QvFontAttributes *fa) {
    int count;
    Arg *words = SplitToValues(text, &count);
    int status = ZEL_OK;
    if (count == 0) {
        Zel_AppendToResult(interp, "font \"", text, "\" doesn't exist", NULL);
        return ZEL_ERROR;
    }
    fa->family = Qv_InternString(LangValueToString(words[0]));
    if (count > 1 && Zel_ValueGetInt(interp, words[1], &fa->size) != ZEL_OK) status = ZEL_ERROR;
    int styleCount = count - 2;
    Arg *styles = words + 2;
    Arg *nested = NULL;
    if (status == ZEL_OK && count == 3) styles = nested = SplitToValues(LangValueToString(words[2]), &styleCount);
    for (int i = 0; status == ZEL_OK && i < styleCount; i++)
        status = ApplyStyleWord(interp, LangValueToString(styles[i]), fa);
    if (nested) FreeValues(styleCount, nested);
    FreeValues(count, words);
    return status;
}

/* Is text an option list ("-family Times ...") rather than an XLFD name? */
static int IsOptionList(const char *text) {
    if (text[1] == '*') return 0;
    const char *dash = strchr(text + 1, '-');
    return dash == NULL || dash[-1] == ' ' || dash[-1] == '\t';
}

/* Parses a description into fa; 0, or 1 with a message. */
static int ParseFontDescription(LangInterp *interp, const char *text, QvFontAttributes *fa) {
    if (text[0] == '-' && IsOptionList(text)) {
        int count;
        Arg *words = SplitToValues(text, &count);
        int status = ConfigFontAttributes(interp, count, words, fa);
        FreeValues(count, words);
        return status;
    }
    if (text[0] == '-' || text[0] == '*') {
        QvXLFDAttributes xa;
        xa.fa = *fa;
        if (QvParseXLFD(text, &xa) == 0) {
            *fa = xa.fa;
            return ZEL_OK;
        }
    }
    return ParseListDescription(interp, text, fa);
}

/* ---- the font cache ---- */

/* Tab width and underline of a font made or rebuilt. */
static void SetTabAndUnderline(QvFont *font) {
    int width;
    Qv_MeasureChars(font, "0", 1, -1, 0, &width);
    if (width == 0) width = font->fm.maxWidth;
    font->tabWidth = width * 8;
    if (font->tabWidth == 0) font->tabWidth = 1;
    int descent = font->fm.descent;
    font->underlinePos = descent / 2;
    font->underlineHeight = font->fa.size / 10;
    if (font->underlineHeight < 1) font->underlineHeight = 1;
    if (font->underlinePos + font->underlineHeight > descent) {
        font->underlineHeight = descent - font->underlinePos;
        if (font->underlineHeight == 0) {
            font->underlinePos--;
            font->underlineHeight = 1;
        }
    }
}

/* The shared font of a description on the window's display; NULL with a
 * message when the description is no font. */
static Qv_Font GetFontFromText(LangInterp *interp, QvWindow *win, const char *text) {
    QvFontTables *t = TablesOf(win);
    FontKey key;
    memset(&key, 0, sizeof key);
    key.display = win->display;
    key.description = Qv_InternString(text);
    int isNew;
    Zel_HashEntry *cacheHashPtr = Zel_CreateHashEntry(&t->fontCache, (const char *)&key, &isNew);
    if (!isNew) {
        QvFont *font = (QvFont *)Zel_GetHashValue(cacheHashPtr);
        font->resourceRefCount++;
        return font;
    }
    Zel_HashEntry *namedHashPtr = Zel_FindHashEntry(&t->namedTable, key.description);
    QvFont *font;
    if (namedHashPtr != NULL) {
        QvNamedFont *nf = (QvNamedFont *)Zel_GetHashValue(namedHashPtr);
        nf->refCount++;
        font = QvpGetFontFromAttributes(NULL, win, &nf->fa);
    } else {
        font = QvpGetNativeFont(win, text);
        if (font == NULL) {
            QvFontAttributes fa;
            QvInitFontAttributes(&fa);
            if (ParseFontDescription(interp, text, &fa) != ZEL_OK) {
                Zel_DeleteHashEntry(cacheHashPtr);
                return NULL;
            }
            font = QvpGetFontFromAttributes(NULL, win, &fa);
        }
    }
    Zel_SetHashValue(cacheHashPtr, font);
    font->resourceRefCount = 1;
    font->cacheHashPtr = cacheHashPtr;
    font->namedHashPtr = namedHashPtr;
    SetTabAndUnderline(font);
    return font;
}

/* The font a value describes, for the window; NULL with a message in the
 * result.  The caller releases it with Qv_FreeFont. */
Qv_Font Qv_GetFontFromObj(LangInterp *interp, QvWindow *win, Arg value) {
    return GetFontFromText(interp, win, LangValueToString(value));
}

/* The same for a NUL-terminated description. */
Qv_Font Qv_GetFont(LangInterp *interp, QvWindow *win, const char *string) {
    return GetFontFromText(interp, win, string);
}

/* The description (uid) the font was obtained under. */
const char *Qv_NameOfFont(Qv_Font font) {
    const FontKey *key = (const FontKey *)Zel_GetHashKey(font->cacheHashPtr->tablePtr, font->cacheHashPtr);
    return key->description;
}

/* Releases one use of a font (NULL is ignored); the last frees it. */
void Qv_FreeFont(Qv_Font font) {
    if (font == NULL || --font->resourceRefCount > 0) return;
    QvFontTables *t = TablesOfFont(font);
    if (font->namedHashPtr != NULL) {
        QvNamedFont *nf = (QvNamedFont *)Zel_GetHashValue(font->namedHashPtr);
        if (--nf->refCount == 0 && nf->deletePending) {
            Zel_DeleteHashEntry(font->namedHashPtr);
            Zel_MemFree(nf);
        }
    }
    Zel_DeleteHashEntry(font->cacheHashPtr);
    QvpDeleteFont(font);
    if (t->mainPtr == NULL && t->fontCache.numEntries == 0) FreeTables(t);
}

Font Qv_FontId(Qv_Font font) { return font->fid; }

/* Ascent, descent and line space (their sum). */
void Qv_GetFontMetrics(Qv_Font font, Qv_FontMetrics *fmPtr) {
    fmPtr->ascent = font->fm.ascent;
    fmPtr->descent = font->fm.descent;
    fmPtr->linespace = font->fm.ascent + font->fm.descent;
}

/* The width in pixels of numBytes bytes (-1: all) of string. */
int Qv_TextWidth(Qv_Font font, const char *string, int numBytes) {
    if (numBytes < 0) numBytes = (int)strlen(string);
    int width;
    Qv_MeasureChars(font, string, numBytes, -1, 0, &width);
    return width;
}

/*
 * Fills the font's underline below bytes firstByte .. lastByte - 1 of a
 * string drawn with its baseline at (x, y); drawn higher it strikes out.
 */
void Qv_UnderlineChars(Display *display, Drawable drawable, GC gc, Qv_Font font, const char *string, int x, int y,
                       int firstByte, int lastByte) {
    int startX, endX;
    Qv_MeasureChars(font, string, firstByte, -1, 0, &startX);
    Qv_MeasureChars(font, string, lastByte, -1, 0, &endX);
    if (endX <= startX) return;
    XFillRectangle(display, drawable, gc, x + startX, y + font->underlinePos, (unsigned)(endX - startX),
                   (unsigned)font->underlineHeight);
}

/* ---- named fonts ---- */

static void RecomputeWidgets(QvWindow *win) {
    if (win->classProcsPtr != NULL && win->classProcsPtr->worldChangedProc != NULL)
        win->classProcsPtr->worldChangedProc(win->instanceData);
    for (QvWindow *child = win->childList; child != NULL; child = child->nextPtr) RecomputeWidgets(child);
}

/* Is the application still on the list of live ones? */
static int ApplicationAlive(const QvMainInfo *mainPtr) {
    for (const QvMainInfo *m = Qv_MainWindowListHead; m != NULL; m = m->nextPtr)
        if (m == mainPtr) return 1;
    return 0;
}

/* At idle time after named fonts changed: every widget hears of it. */
static void FontRefreshIdleProc(void *clientData) {
    QvFontTables *t = (QvFontTables *)clientData;
    t->updatePending = 0;
    if (t->mainPtr != NULL && ApplicationAlive(t->mainPtr) && t->mainPtr->winPtr != NULL)
        RecomputeWidgets(t->mainPtr->winPtr);
}

/* Rebuilds in place every cached font made from a named font, then
 * schedules the refresh of the widgets. */
static void UpdateDependentFonts(QvFontTables *t, QvWindow *win, Zel_HashEntry *namedHashPtr) {
    QvNamedFont *nf = (QvNamedFont *)Zel_GetHashValue(namedHashPtr);
    if (nf->refCount == 0) return;
    Zel_HashSearch search;
    for (Zel_HashEntry *h = Zel_FirstHashEntry(&t->fontCache, &search); h; h = Zel_NextHashEntry(&search)) {
        QvFont *font = (QvFont *)Zel_GetHashValue(h);
        if (font->namedHashPtr != namedHashPtr) continue;
        QvpGetFontFromAttributes(font, win, &nf->fa);
        SetTabAndUnderline(font);
    }
    if (!t->updatePending) {
        t->updatePending = 1;
        Zel_DoWhenIdle(FontRefreshIdleProc, t);
    }
}

/* Creates (or revives, when pending deletion) a named font. */
static int CreateNamedFont(LangInterp *interp, QvWindow *win, const char *name, const QvFontAttributes *fa) {
    QvFontTables *t = TablesOf(win);
    int isNew;
    Zel_HashEntry *h = Zel_CreateHashEntry(&t->namedTable, name, &isNew);
    if (!isNew) {
        QvNamedFont *nf = (QvNamedFont *)Zel_GetHashValue(h);
        if (!nf->deletePending) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "font \"", name, "\" already exists", NULL);
            return ZEL_ERROR;
        }
        nf->fa = *fa;
        nf->deletePending = 0;
        UpdateDependentFonts(t, win, h);
        return ZEL_OK;
    }
    QvNamedFont *nf = (QvNamedFont *)Zel_MemAlloc(sizeof(QvNamedFont));
    nf->fa = *fa;
    Zel_SetHashValue(h, nf);
    return ZEL_OK;
}

/* The live named font of a name, or NULL. */
static Zel_HashEntry *LiveNamedFont(QvFontTables *t, const char *name) {
    Zel_HashEntry *h = Zel_FindHashEntry(&t->namedTable, name);
    if (h == NULL || ((QvNamedFont *)Zel_GetHashValue(h))->deletePending) return NULL;
    return h;
}

/* ---- PostScript names ---- */

static const struct {
    const char *from, *to;
} psFamilies[] = {
    {"Arial", "Helvetica"},      {"Geneva", "Helvetica"},      {"Times New Roman", "Times"},
    {"New York", "Times"},       {"Courier New", "Courier"},   {"Monaco", "Courier"},
    {"AvantGarde", "AvantGarde"}, {"ZapfChancery", "ZapfChancery"}, {"ZapfDingbats", "ZapfDingbats"},
};

/* Appends family without blanks, each word's first letter upper-cased. */
static void AppendCapitalised(ZelDynString *ds, const char *family) {
    int upper = 1;
    for (const char *p = family; *p; p++) {
        if (*p == ' ') {
            upper = 1;
            continue;
        }
        char c = upper ? (char)toupper((unsigned char)*p) : *p;
        upper = 0;
        Zel_DynStringAppend(ds, &c, 1);
    }
}

/*
 * Appends the PostScript name of the font (family, then "-" and the weight
 * and slant words) to *dsPtr and returns the font's size.
 */
int Qv_PostscriptFontName(Qv_Font font, ZelDynString *dsPtr) {
    const char *family = font->fa.family ? font->fa.family : "";
    if (strncasecmp(family, "itc ", 4) == 0) family += 4;
    int start = Zel_DynStringLength(dsPtr);
    size_t i = 0;
    while (i < sizeof psFamilies / sizeof psFamilies[0] && strcasecmp(family, psFamilies[i].from) != 0) i++;
    if (i < sizeof psFamilies / sizeof psFamilies[0]) Zel_DynStringAppend(dsPtr, psFamilies[i].to, -1);
    else AppendCapitalised(dsPtr, family);
    if (strcasecmp(Zel_DynStringValue(dsPtr) + start, "NewCenturySchoolbook") == 0) {
        Zel_DynStringSetLength(dsPtr, start);
        Zel_DynStringAppend(dsPtr, "NewCenturySchlbk", -1);
    }
    char ps[64];
    snprintf(ps, sizeof ps, "%s", Zel_DynStringValue(dsPtr) + start);
    const char *weight = NULL, *slant = NULL;
    if (font->fa.weight != QV_FW_NORMAL)
        weight = strcmp(ps, "Bookman") == 0 || strcmp(ps, "AvantGarde") == 0 ? "Demi" : "Bold";
    else if (strcmp(ps, "Bookman") == 0) weight = "Light";
    else if (strcmp(ps, "AvantGarde") == 0) weight = "Book";
    else if (strcmp(ps, "ZapfChancery") == 0) weight = "Medium";
    if (font->fa.slant != QV_FS_ROMAN)
        slant = strcmp(ps, "Helvetica") == 0 || strcmp(ps, "Courier") == 0 || strcmp(ps, "AvantGarde") == 0
                    ? "Oblique"
                    : "Italic";
    if (weight || slant) {
        Zel_DynStringAppend(dsPtr, "-", 1);
        if (weight) Zel_DynStringAppend(dsPtr, weight, -1);
        if (slant) Zel_DynStringAppend(dsPtr, slant, -1);
    } else if (strcmp(ps, "Times") == 0 || strcmp(ps, "NewCenturySchlbk") == 0 || strcmp(ps, "Palatino") == 0) {
        Zel_DynStringAppend(dsPtr, "-Roman", -1);
    }
    return font->fa.size;
}

/* ---- the font command ---- */

/* "-displayof window" at words[0]: the number of words used (0 or 2, -1 on
 * error), the window going to *winPtr. */
static int FontDisplayOf(LangInterp *interp, int count, Arg *words, QvWindow **winPtr) {
    if (count < 1) return 0;
    if (!QvWordIsPrefix(LangValueToString(words[0]), "-displayof", 2)) return 0;
    if (count < 2) {
        Zel_AppendToResult(interp, "value for \"-displayof\" missing", NULL);
        return -1;
    }
    QvWindow *win = Qv_NameToWindow(interp, LangValueToString(words[1]), *winPtr);
    if (win == NULL) return -1;
    *winPtr = win;
    return 2;
}

/* Appends the font object of a name to the result. */
static void AppendFontObject(LangInterp *interp, const char *name) {
    Arg object = LangFontArg(interp, NULL, name);
    Zel_AppendResultValue(interp, object);
    Zel_ValueRefDecr(object);
}

/* font actual / metrics: the font argument, an optional -displayof, an
 * optional option; fontPtr receives the font (release it), *option the
 * option word or NULL. */
static int FontAndOption(LangInterp *interp, QvWindow *win, int argc, Arg *argv, Qv_Font *fontPtr, Arg *option) {
    int skip = FontDisplayOf(interp, argc - 3, argv + 3, &win);
    if (skip < 0) return ZEL_ERROR;
    if (argc < 3 || argc - skip > 4) {
        Zel_WrongArgsMessage(interp, 2, argv, "font ?-displayof window? ?option?");
        return ZEL_ERROR;
    }
    *fontPtr = Qv_GetFontFromObj(interp, win, argv[2]);
    if (*fontPtr == NULL) return ZEL_ERROR;
    *option = argc - skip > 3 ? argv[3 + skip] : NULL;
    return ZEL_OK;
}

static int FontActual(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    Qv_Font font;
    Arg option;
    if (FontAndOption(interp, win, argc, argv, &font, &option) != ZEL_OK) return ZEL_ERROR;
    int status = GetFontAttributeValues(interp, &font->fa, option);
    Qv_FreeFont(font);
    return status;
}

static int FontConfigure(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    if (argc < 3) {
        Zel_WrongArgsMessage(interp, 2, argv, "fontname ?options?");
        return ZEL_ERROR;
    }
    QvFontTables *t = TablesOf(win);
    const char *name = LangValueToString(argv[2]);
    Zel_HashEntry *h = LiveNamedFont(t, name);
    if (h == NULL) {
        Zel_AppendToResult(interp, "named font \"", name, "\" doesn't exist", NULL);
        return ZEL_ERROR;
    }
    QvNamedFont *nf = (QvNamedFont *)Zel_GetHashValue(h);
    if (argc <= 4) return GetFontAttributeValues(interp, &nf->fa, argc == 4 ? argv[3] : NULL);
    /* The pairs go to a copy, so that a bad one leaves the font as it was
     * and the fonts built from it still match it. */
    QvFontAttributes fa = nf->fa;
    if (ConfigFontAttributes(interp, argc - 3, argv + 3, &fa) != ZEL_OK) return ZEL_ERROR;
    nf->fa = fa;
    UpdateDependentFonts(t, win, h);
    return ZEL_OK;
}

static int FontCreate(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    QvFontTables *t = TablesOf(win);
    char buffer[32];
    const char *name = argc >= 3 ? LangValueToString(argv[2]) : NULL;
    int skip = 3;
    if (name == NULL || name[0] == '-') {
        for (int i = 1;; i++) {
            snprintf(buffer, sizeof buffer, "font%d", i);
            if (Zel_FindHashEntry(&t->namedTable, buffer) == NULL) break;
        }
        name = buffer;
        skip = 2;
    }
    QvFontAttributes fa;
    QvInitFontAttributes(&fa);
    if (ConfigFontAttributes(interp, argc - skip, argv + skip, &fa) != ZEL_OK) return ZEL_ERROR;
    if (CreateNamedFont(interp, win, name, &fa) != ZEL_OK) return ZEL_ERROR;
    AppendFontObject(interp, name);
    return ZEL_OK;
}

static int FontDelete(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    if (argc < 3) {
        Zel_WrongArgsMessage(interp, 2, argv, "fontname ?fontname ...?");
        return ZEL_ERROR;
    }
    QvFontTables *t = TablesOf(win);
    for (int i = 2; i < argc; i++) {
        const char *name = LangValueToString(argv[i]);
        Zel_HashEntry *h = Zel_FindHashEntry(&t->namedTable, name);
        if (h == NULL) {
            Zel_AppendToResult(interp, "named font \"", name, "\" doesn't exist", NULL);
            return ZEL_ERROR;
        }
        QvNamedFont *nf = (QvNamedFont *)Zel_GetHashValue(h);
        LangForgetFontObject(interp, name);
        if (nf->refCount != 0) {
            nf->deletePending = 1;
        } else {
            Zel_DeleteHashEntry(h);
            Zel_MemFree(nf);
        }
    }
    return ZEL_OK;
}

static int FontFamilies(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    int skip = FontDisplayOf(interp, argc - 2, argv + 2, &win);
    if (skip < 0) return ZEL_ERROR;
    if (argc - skip != 2) {
        Zel_WrongArgsMessage(interp, 2, argv, "?-displayof window?");
        return ZEL_ERROR;
    }
    QvpGetFontFamilies(interp, win);
    return ZEL_OK;
}

static int FontMeasure(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    int skip = FontDisplayOf(interp, argc - 3, argv + 3, &win);
    if (skip < 0) return ZEL_ERROR;
    if (argc - skip != 4) {
        Zel_WrongArgsMessage(interp, 2, argv, "font ?-displayof window? text");
        return ZEL_ERROR;
    }
    Qv_Font font = Qv_GetFontFromObj(interp, win, argv[2]);
    if (font == NULL) return ZEL_ERROR;
    int length;
    const char *text = Zel_ValueGetString(argv[3 + skip], &length);
    Zel_IntResults(interp, 1, 0, Qv_TextWidth(font, text, length));
    Qv_FreeFont(font);
    return ZEL_OK;
}

static int FontMetrics(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    static const char *const metrics[] = {"-ascent", "-descent", "-linespace", "-fixed", NULL};
    Qv_Font font;
    Arg option;
    if (FontAndOption(interp, win, argc, argv, &font, &option) != ZEL_OK) return ZEL_ERROR;
    Qv_FontMetrics fm;
    Qv_GetFontMetrics(font, &fm);
    int values[4] = {fm.ascent, fm.descent, fm.linespace, font->fm.fixed};
    int status = ZEL_OK, index;
    if (option == NULL) {
        for (int i = 0; i < 4; i++) {
            Zel_AppendElement(interp, metrics[i]);
            Zel_IntResults(interp, 1, 1, values[i]);
        }
    } else if (Zel_LookupTableIndex(interp, option, metrics, "metric", 0, &index) == ZEL_OK) {
        Zel_IntResults(interp, 1, 0, values[index]);
    } else {
        status = ZEL_ERROR;
    }
    Qv_FreeFont(font);
    return status;
}

static int FontNames(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    if (argc != 2) {
        Zel_WrongArgsMessage(interp, 1, argv, "names");
        return ZEL_ERROR;
    }
    QvFontTables *t = TablesOf(win);
    Zel_HashSearch search;
    for (Zel_HashEntry *h = Zel_FirstHashEntry(&t->namedTable, &search); h; h = Zel_NextHashEntry(&search))
        if (!((QvNamedFont *)Zel_GetHashValue(h))->deletePending)
            AppendFontObject(interp, Zel_GetHashKey(&t->namedTable, h));
    return ZEL_OK;
}

typedef int FontSubcommand(LangInterp *interp, QvWindow *win, int argc, Arg *argv);

static const char *const fontSubcommandNames[] = {"actual",   "configure", "create", "delete",
                                                   "families", "measure",   "metrics", "names", NULL};
static FontSubcommand *const fontSubcommands[] = {FontActual,   FontConfigure, FontCreate,  FontDelete,
                                                  FontFamilies, FontMeasure,   FontMetrics, FontNames};

/*
 * The font command; clientData is the application's main window.  The
 * subcommands (unique prefixes) are actual, configure, create, delete,
 * families, measure, metrics and names.
 */
int Qv_FontCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *win = (QvWindow *)clientData;
    if (argc < 2) {
        Zel_WrongArgsMessage(interp, 1, argv, "option ?arg?");
        return ZEL_ERROR;
    }
    int index;
    if (Zel_LookupTableIndex(interp, argv[1], fontSubcommandNames, "option", 0, &index) != ZEL_OK) return ZEL_ERROR;
    if (win == NULL) {
        Zel_AppendToResult(interp, "font: no main window", NULL);
        return ZEL_ERROR;
    }
    return fontSubcommands[index](interp, win, argc, argv);
}
