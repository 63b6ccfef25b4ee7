/*
 * The X font emulation of the PM port.  An X font id is the local
 * identifier of a GPI logical font of the memory presentation space, kept
 * in a table of at most 254 entries with the PM attributes it was made from;
 * XLoadFont maps an X or native font name onto the catalogue's fonts,
 * XQueryFont describes one as an XFontStruct, XTextWidth and XTextExtents
 * measure with it, XListFonts shows the catalogue as XLFD names.
 *
 * Ids are handed out upward and given back only from the top.  Selecting a
 * font for a query (character set, shear, character box) lasts for that
 * query alone; OS2SelectFont lets the drawing code select the same font in
 * another presentation space, where the logical font is made afresh under
 * the same id, so measuring and drawing use one realisation.
 */
#include <iterator>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include "os2Font.h"

static OS2FontEntry fontTable[OS2_MAX_FONTS + 1]; /* entry 0 describes the default font */
static int nextFontId = 1;

/* Atoms of the font properties, with where their values come from. */
enum { PROP_OFFSET, PROP_STRIKE_DESCENT, PROP_ITALIC_ANGLE, PROP_WEIGHT, PROP_RESOLUTION, PROP_SHORT };
static const struct {
    Atom atom;
    int kind;
    size_t offset; /* of a LONG (or SHORT for PROP_SHORT) in FONTMETRICS */
} fontProperties[] = {
    {47, PROP_OFFSET, offsetof(FONTMETRICS, lSuperscriptXOffset)},
    {48, PROP_OFFSET, offsetof(FONTMETRICS, lSuperscriptYOffset)},
    {49, PROP_OFFSET, offsetof(FONTMETRICS, lSubscriptXOffset)},
    {50, PROP_OFFSET, offsetof(FONTMETRICS, lSubscriptYOffset)},
    {51, PROP_OFFSET, offsetof(FONTMETRICS, lUnderscorePosition)},
    {52, PROP_OFFSET, offsetof(FONTMETRICS, lUnderscoreSize)},
    {53, PROP_OFFSET, offsetof(FONTMETRICS, lStrikeoutPosition)},
    {54, PROP_STRIKE_DESCENT, 0},
    {55, PROP_ITALIC_ANGLE, 0},
    {56, PROP_OFFSET, offsetof(FONTMETRICS, lXHeight)},
    {57, PROP_OFFSET, offsetof(FONTMETRICS, lEmInc)},
    {58, PROP_WEIGHT, 0},
    {59, PROP_SHORT, offsetof(FONTMETRICS, sNominalPointSize)},
    {60, PROP_RESOLUTION, 0},
    {66, PROP_OFFSET, offsetof(FONTMETRICS, lMaxAscender)},
};


/* A device font resolution, 120 read as the QV_PM_PIXRES setting. */
static LONG Resolution(LONG raw) { return raw == 120 || raw <= 0 ? OS2PixelResolution : raw; }

/* The screen's font resolution, vertical or horizontal. */
LONG OS2FontResolution(int vertical) {
    return Resolution(OS2Screen.caps[vertical ? CAPS_VERTICAL_FONT_RES : CAPS_HORIZONTAL_FONT_RES]);
}

/*
 * Sets the character box of hps for a height and width in tenths of a point
 * (width 0: the height), at the font resolution of the space's device.  A
 * space whose conversion fails is left unchanged.
 */
void OS2SetCharBox(HPS hps, int height, int width) {
    if (width == 0) width = height;
    LONG res[2];
    HDC hdc = GpiQueryDevice(hps);
    if (hdc == NULLHANDLE || !DevQueryCaps(hdc, CAPS_HORIZONTAL_FONT_RES, 2, res)) {
        res[0] = OS2Screen.caps[CAPS_HORIZONTAL_FONT_RES];
        res[1] = OS2Screen.caps[CAPS_VERTICAL_FONT_RES];
    }
    POINTL points[2] = {{0, 0},
                        {(LONG)((Resolution(res[0]) * width + 361.409) / 722.818),
                         (LONG)((Resolution(res[1]) * height + 361.409) / 722.818)}};
    if (!GpiConvert(hps, CVTC_DEVICE, CVTC_PAGE, 2, points)) return;
    SIZEF box = {(FIXED)((points[1].x - points[0].x) << 16), (FIXED)((points[1].y - points[0].y) << 16)};
    GpiSetCharBox(hps, &box);
}

/* A fresh entry: no face, the default shear, 12 points. */
static void InitEntry(OS2FontEntry *entry) {
    memset(entry, 0, sizeof *entry);
    entry->fattrs.usRecordLength = sizeof(FATTRS);
    entry->fattrs.lMaxBaselineExt = 12;
    entry->shear.x = 0;
    entry->shear.y = 1;
    entry->requestedSize = 120;
}

/* The entry of a font id handed out (0: the default font), or NULL. */
OS2FontEntry *OS2GetFontEntry(Font fontId) {
    if (fontId == 0) {
        if (fontTable[0].fattrs.usRecordLength == 0) InitEntry(&fontTable[0]);
        return &fontTable[0];
    }
    return fontId < (Font)nextFontId ? &fontTable[fontId] : NULL;
}

/*
 * Makes fontId the character set of hps with its shear and character box;
 * in a space other than the memory one the logical font is made there
 * first.  savedBox (or NULL) receives the box to put back.  Returns the
 * previous character set for OS2DeselectFont.
 */
LONG OS2SelectFont(HPS hps, Font fontId, SIZEF *savedBox) {
    OS2FontEntry *entry = OS2GetFontEntry(fontId);
    LONG previous = GpiQueryCharSet(hps);
    if (savedBox != NULL) GpiQueryCharBox(hps, savedBox);
    if (entry == NULL) return previous;
    if (fontId != 0 && hps != OS2Screen.hps) {
        if (previous == (LONG)fontId) GpiSetCharSet(hps, LCID_DEFAULT);
        GpiDeleteSetId(hps, (LONG)fontId);
        GpiCreateLogFont(hps, NULL, (LONG)fontId, &entry->fattrs);
    }
    GpiSetCharSet(hps, (LONG)fontId);
    if (entry->shearFlag) GpiSetCharShear(hps, &entry->shear);
    if (entry->scalable) OS2SetCharBox(hps, entry->requestedSize, 0);
    return previous;
}

/* Undoes OS2SelectFont: the default shear, the previous set and box. */
void OS2DeselectFont(HPS hps, LONG previous, const SIZEF *savedBox) {
    POINTL shear = {0, 1};
    GpiSetCharShear(hps, &shear);
    GpiSetCharSet(hps, previous);
    if (savedBox != NULL) GpiSetCharBox(hps, savedBox);
}

/* Describes name in entry, trying the forms in order; returns the form. */
static int DescribeFont(const char *name, OS2FontEntry *entry) {
    if ((name[0] == '-' || name[0] == '*') && OS2ParseXLFD(name, entry)) return OS2_NAME_XLFD;
    InitEntry(entry);
    if (OS2ParseFontDescription(name, entry)) return OS2_NAME_LIST;
    InitEntry(entry);
    return OS2ParseNativeName(name, entry);
}

/* The public fonts of the entry's face: a block from Zel_MemAlloc (NULL
 * when there are none) and their count. */
static FONTMETRICS *FontsOfFace(const char *face, LONG *count) {
    *count = 0;
    if (face[0] == '\0') return NULL;
    LONG want = 0;
    LONG total = GpiQueryFonts(OS2Screen.hps, QF_PUBLIC, face, &want, sizeof(FONTMETRICS), NULL);
    if (total <= 0) return NULL;
    FONTMETRICS *list = (FONTMETRICS *)Zel_MemAlloc(total * (long)sizeof(FONTMETRICS));
    *count = total;
    GpiQueryFonts(OS2Screen.hps, QF_PUBLIC, face, count, sizeof(FONTMETRICS), list);
    return list;
}

/*
 * Is name one the platform knows as a font of its own: an XLFD, a system
 * name, or a native form ("10.Courier", a bare face) whose face the
 * catalogue holds?  Other names, list descriptions among them, are left to
 * the portable description parser, which reads their attributes.
 */
int OS2KnownFontName(const char *name) {
    OS2FontEntry entry;
    InitEntry(&entry);
    int form = DescribeFont(name, &entry);
    if (form == OS2_NAME_XLFD || form == OS2_NAME_SYSTEM) return 1;
    if (form == OS2_NAME_LIST) return 0;
    LONG count;
    FONTMETRICS *list = FontsOfFace(entry.fattrs.szFacename, &count);
    Zel_MemFree(list);
    return count > 0;
}

/* How far a catalogue font is from what the entry asks for; 0 is exact. */
static long Score(const FONTMETRICS *fm, const OS2FontEntry *entry, int bySize) {
    long score = bySize ? labs((long)fm->sNominalPointSize - entry->requestedSize)
                        : labs((long)fm->lMaxBaselineExt * 10 - (long)entry->fattrs.lMaxBaselineExt * 10);
    if (entry->fattrs.lAveCharWidth) score += 3 * labs((long)(fm->lAveCharWidth - entry->fattrs.lAveCharWidth));
    if (fm->sXDeviceRes != OS2Screen.caps[CAPS_HORIZONTAL_FONT_RES] ||
        fm->sYDeviceRes != OS2Screen.caps[CAPS_VERTICAL_FONT_RES])
        score += 1;
    return score;
}

/* Takes the chosen catalogue font into the entry. */
static void TakeFont(OS2FontEntry *entry, const FONTMETRICS *fm, int outline) {
    entry->fattrs.lMatch = fm->lMatch;
    entry->fattrs.idRegistry = fm->idRegistry;
    memcpy(entry->fattrs.szFacename, fm->szFacename, FACESIZE);
    entry->fattrs.szFacename[FACESIZE - 1] = '\0';
    if (outline) {
        entry->scalable = 1;
        entry->fattrs.lMaxBaselineExt = 0;
        entry->fattrs.lAveCharWidth = 0;
        entry->fattrs.fsFontUse |= FATTR_FONTUSE_OUTLINE;
    } else {
        entry->fattrs.lMaxBaselineExt = fm->lMaxBaselineExt;
        entry->fattrs.lAveCharWidth = fm->lAveCharWidth;
    }
}

/* No font of the face: the default font's own attributes, learnt by making
 * it under id for a moment.  Returns 0 when PM gives no default font. */
static int TakeDefaultFont(OS2FontEntry *entry, Font id) {
    HPS hps = OS2Screen.hps;
    memset(entry->fattrs.szFacename, 0, FACESIZE);
    if (GpiCreateLogFont(hps, NULL, (LONG)id, &entry->fattrs) != FONT_DEFAULT) {
        GpiDeleteSetId(hps, (LONG)id);
        return 0;
    }
    LONG previous = GpiQueryCharSet(hps);
    FONTMETRICS fm;
    GpiSetCharSet(hps, (LONG)id);
    BOOL ok = GpiQueryFontMetrics(hps, sizeof fm, &fm);
    GpiSetCharSet(hps, previous);
    GpiDeleteSetId(hps, (LONG)id);
    if (!ok) return 0;
    memcpy(entry->fattrs.szFacename, fm.szFacename, FACESIZE);
    entry->fattrs.idRegistry = fm.idRegistry;
    entry->fattrs.usCodePage = fm.usCodePage;
    entry->fattrs.lMaxBaselineExt = fm.lMaxBaselineExt;
    entry->fattrs.lAveCharWidth = fm.lAveCharWidth;
    entry->fattrs.lMatch = 0;
    entry->fattrs.fsType = 0;
    entry->fattrs.fsFontUse = 0;
    return 1;
}

/* Picks the catalogue font for the entry; returns 0 when none can be had. */
static int ChooseFont(OS2FontEntry *entry, Font id, int bySize) {
    LONG count;
    FONTMETRICS *list = FontsOfFace(entry->fattrs.szFacename, &count);
    if (count == 0) return TakeDefaultFont(entry, id);
    long best = 30000;
    LONG bestIndex = -1, outlineIndex = -1;
    for (LONG i = 0; i < count; i++) {
        if (list[i].fsDefn & FM_DEFN_OUTLINE) {
            outlineIndex = i;
            continue;
        }
        long score = Score(&list[i], entry, bySize);
        if (score < best) {
            best = score;
            bestIndex = i;
        }
        if (score == 0) break;
    }
    if (bestIndex >= 0 && best <= 1) TakeFont(entry, &list[bestIndex], 0);
    else if (outlineIndex >= 0) TakeFont(entry, &list[outlineIndex], 1);
    else TakeFont(entry, &list[bestIndex], 0);
    Zel_MemFree(list);
    return 1;
}

/*
 * Loads the font a name describes (an XLFD, a list description, a native
 * name) as the next font id.  Returns the id, or 0 when the table is full
 * or no logical font could be made.
 */
Font XLoadFont(Display *, const char *name) {
    if (nextFontId > OS2_MAX_FONTS) return 0;
    Font id = (Font)nextFontId;
    OS2FontEntry *entry = &fontTable[id];
    InitEntry(entry);
    int form = DescribeFont(name ? name : "", entry);
    if (!ChooseFont(entry, id, form == OS2_NAME_SIZED)) return 0;
    HPS hps = OS2Screen.hps;
    if (GpiCreateLogFont(hps, NULL, (LONG)id, &entry->fattrs) == GPI_ERROR) {
        memset(entry->fattrs.szFacename, 0, FACESIZE);
        if (GpiCreateLogFont(hps, NULL, (LONG)id, &entry->fattrs) == GPI_ERROR) return 0;
    }
    nextFontId++;
    return id;
}

/* The width of each character from first (count of them) in the selected
 * font; scalable fonts are measured character by character. */
static int QueryWidths(const OS2FontEntry *entry, int first, int count, LONG *widths) {
    HPS hps = OS2Screen.hps;
    if (!entry->scalable) return GpiQueryWidthTable(hps, first, count, widths);
    for (int i = 0; i < count; i++) {
        CHAR c = (CHAR)(first + i);
        POINTL positions[2];
        if (!GpiQueryCharStringPos(hps, 0, 1, &c, NULL, positions)) return 0;
        widths[i] = positions[1].x - positions[0].x;
    }
    return 1;
}

/* Fills the font struct from the entry's metrics and the widths. */
static void FillFontStruct(XFontStruct *fs, Font fontId, const FONTMETRICS *fm, const LONG *widths, int count) {
    fs->fid = fontId;
    fs->direction = fm->sInlineDir > 89 ? 1 : 0;
    fs->min_char_or_byte2 = (unsigned)fm->sFirstChar;
    fs->max_char_or_byte2 = (unsigned)(fm->sFirstChar + fm->sLastChar);
    fs->all_chars_exist = 1;
    fs->default_char = (unsigned)(fm->sFirstChar + fm->sDefaultChar);
    XCharStruct bounds = {0, (short)fm->lMaxCharInc, (short)fm->lMaxCharInc, (short)fm->lMaxAscender,
                          (short)fm->lMaxDescender, 0};
    fs->max_bounds = bounds;
    fs->min_bounds = bounds;
    for (int i = 0; i < count; i++)
        if (widths[i] < fs->min_bounds.width) fs->min_bounds.width = (short)widths[i];
    fs->ascent = (int)fm->lMaxAscender;
    fs->descent = (int)fm->lMaxDescender;
    if (fm->fsType & FM_TYPE_FIXED) return;
    fs->per_char = (XCharStruct *)Zel_MemAlloc(count * (long)sizeof(XCharStruct));
    for (int i = 0; i < count; i++) {
        fs->per_char[i] = bounds;
        fs->per_char[i].width = (short)widths[i];
        fs->per_char[i].rbearing = (short)widths[i];
    }
}

/*
 * Describes a font id handed out (0: the default font) as a new
 * XFontStruct, or NULL when the id is unknown or its metrics or widths
 * cannot be read.  The per-character array covers every character of the
 * font.  The caller frees the struct with XFreeFont.
 */
XFontStruct *XQueryFont(Display *, XID fontId) {
    OS2FontEntry *entry = OS2GetFontEntry((Font)fontId);
    if (entry == NULL) return NULL;
    HPS hps = OS2Screen.hps;
    SIZEF box;
    LONG previous = OS2SelectFont(hps, (Font)fontId, &box);
    XFontStruct *fs = NULL;
    LONG widths[256];
    if (GpiQueryFontMetrics(hps, sizeof(FONTMETRICS), &entry->metrics)) {
        const FONTMETRICS *fm = &entry->metrics;
        int count = fm->sLastChar + 1;
        if (count > 256 - fm->sFirstChar) count = 256 - fm->sFirstChar;
        if (count < 0) count = 0;
        if (QueryWidths(entry, fm->sFirstChar, count, widths)) {
            fs = (XFontStruct *)Zel_MemAlloc(sizeof(XFontStruct));
            FillFontStruct(fs, (Font)fontId, fm, widths, count);
        }
    }
    OS2DeselectFont(hps, previous, &box);
    return fs;
}

/* XQueryFont of XLoadFont; a failed load describes the default font. */
XFontStruct *XLoadQueryFont(Display *display, const char *name) {
    return XQueryFont(display, XLoadFont(display, name));
}

/* Frees the struct; its id goes back when it was the last one handed out. */
int XFreeFont(Display *, XFontStruct *fs) {
    if (fs == NULL) return 0;
    if (fs->fid != 0 && fs->fid == (Font)(nextFontId - 1)) {
        GpiDeleteSetId(OS2Screen.hps, (LONG)fs->fid);
        nextFontId--;
    }
    Zel_MemFree(fs->per_char);
    Zel_MemFree(fs);
    return 1;
}

/* The text box width of count characters in the struct's font. */
static int MeasureText(XFontStruct *fs, const char *text, int count) {
    if (fs == NULL || count <= 0) return 0;
    HPS hps = OS2Screen.hps;
    SIZEF box;
    LONG previous = OS2SelectFont(hps, fs->fid, &box);
    POINTL points[TXTBOX_COUNT];
    int width = 0;
    if (GpiQueryTextBox(hps, count, (PCCH)text, TXTBOX_COUNT, points))
        width = (int)(points[TXTBOX_BOTTOMRIGHT].x - points[TXTBOX_BOTTOMLEFT].x);
    OS2DeselectFont(hps, previous, &box);
    return width;
}

int XTextWidth(XFontStruct *fs, const char *text, int count) { return MeasureText(fs, text, count); }

int XTextExtents(XFontStruct *fs, const char *text, int count, int *direction, int *ascent, int *descent,
                 XCharStruct *overall) {
    int width = MeasureText(fs, text, count);
    if (direction) *direction = fs ? (int)fs->direction : 0;
    if (ascent) *ascent = fs ? fs->ascent : 0;
    if (descent) *descent = fs ? fs->descent : 0;
    if (overall) {
        overall->lbearing = 0;
        overall->rbearing = (short)width;
        overall->width = (short)width;
        overall->ascent = (short)(fs ? fs->max_bounds.ascent : 0);
        overall->descent = (short)(fs ? fs->max_bounds.descent : 0);
        overall->attributes = 0;
    }
    return 1;
}

/* The value of one of the font properties the metrics give; 0 for others. */
Bool XGetFontProperty(XFontStruct *fs, Atom atom, unsigned long *value) {
    OS2FontEntry *entry = fs ? OS2GetFontEntry(fs->fid) : NULL;
    if (entry == NULL) return 0;
    const FONTMETRICS *fm = &entry->metrics;
    for (size_t i = 0; i < std::size(fontProperties); i++) {
        if (fontProperties[i].atom != atom) continue;
        const char *base = (const char *)fm + fontProperties[i].offset;
        long v = 0;
        switch (fontProperties[i].kind) {
        case PROP_OFFSET: v = *(const LONG *)base; break;
        case PROP_SHORT: v = *(const SHORT *)base; break;
        case PROP_STRIKE_DESCENT: v = fm->lStrikeoutSize - fm->lStrikeoutPosition; break;
        case PROP_ITALIC_ANGLE: v = 5760 - (fm->sCharSlope >> 2); break;
        case PROP_WEIGHT: v = (long)fm->usWeightClass * 100; break;
        case PROP_RESOLUTION:
            if (fm->fsDefn & FM_DEFN_OUTLINE) return 0;
            v = (long)fm->sXDeviceRes * 722818L;
            break;
        }
        *value = (unsigned long)v;
        return 1;
    }
    return 0;
}

/* The styles a catalogue font is listed in: outline faces in their own,
 * image faces (which PM can embolden and slant) in all four. */
static int StylesOf(const FONTMETRICS *fm, int styles[4][2]) {
    if (fm->fsDefn & FM_DEFN_OUTLINE) {
        styles[0][0] = (fm->fsSelection & FM_SEL_BOLD) != 0;
        styles[0][1] = (fm->fsSelection & FM_SEL_ITALIC) != 0;
        return 1;
    }
    for (int i = 0; i < 4; i++) {
        styles[i][0] = i & 1;
        styles[i][1] = i >> 1;
    }
    return 4;
}

/* Appends name to the list when it matches and there is room. */
static void AddName(char ***names, int *count, int *room, char *name, const char *pattern, int maxNames) {
    if (*count >= maxNames || !OS2FontNameMatch(pattern, name)) {
        Zel_MemFree(name);
        return;
    }
    if (*count + 1 >= *room) {
        *room = *room * 2 + 16;
        *names = (char **)Zel_MemRealloc(*names, *room * (long)sizeof(char *));
    }
    (*names)[(*count)++] = name;
    (*names)[*count] = NULL;
}

/*
 * The catalogue's fonts as XLFD names matching pattern, at most maxNames:
 * a NULL-terminated array for XFreeFontNames, or NULL when none match.
 * Outline faces list under their family, image faces under their face;
 * Times New Roman also lists as "times", the X family name of its kind.
 */
char **XListFonts(Display *, const char *pattern, int maxNames, int *count) {
    *count = 0;
    LONG want = 0;
    LONG total = GpiQueryFonts(OS2Screen.hps, QF_PUBLIC, NULL, &want, sizeof(FONTMETRICS), NULL);
    if (total <= 0) return NULL;
    FONTMETRICS *list = (FONTMETRICS *)Zel_MemAlloc(total * (long)sizeof(FONTMETRICS));
    want = total;
    GpiQueryFonts(OS2Screen.hps, QF_PUBLIC, NULL, &want, sizeof(FONTMETRICS), list);
    char **names = NULL;
    int room = 0;
    for (LONG i = 0; i < want; i++) {
        const FONTMETRICS *fm = &list[i];
        int outline = (fm->fsDefn & FM_DEFN_OUTLINE) != 0;
        const char *family = outline ? fm->szFamilyname : fm->szFacename;
        int styles[4][2];
        int n = StylesOf(fm, styles);
        for (int s = 0; s < n; s++) {
            AddName(&names, count, &room, OS2FontXLFDName(fm, styles[s][0], styles[s][1], family), pattern,
                    maxNames);
            if (outline && strcasecmp(family, "Times New Roman") == 0)
                AddName(&names, count, &room, OS2FontXLFDName(fm, styles[s][0], styles[s][1], "times"), pattern,
                        maxNames);
        }
    }
    Zel_MemFree(list);
    return names;
}

/* Frees a list from XListFonts. */
int XFreeFontNames(char **names) {
    if (names == NULL) return 0;
    for (char **p = names; *p; p++) Zel_MemFree(*p);
    Zel_MemFree(names);
    return 1;
}
