/*
 * Font names of the PM port: X logical font descriptions, list descriptions
 * ("Times 12 bold") and the native forms ("10.Courier", "12.Helv.bold",
 * "system", "ansifixed", a bare face name) turned into the PM font
 * attributes of a font-table entry; and the other direction, the XLFD name
 * under which the font listing shows a catalogue font, with the pattern
 * match the listing uses.
 *
 * Sizes: an XLFD pixel size is pixels and its point size tenths of a point;
 * the number of "10.Courier" and the size of a list description are points.
 * Pixels and points convert at the vertical font resolution.
 */
#include <iterator>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include "os2Font.h"

#define XLFD_FIELDS 13
#define MAX_NAME 400

/* Faces drawn in the symbol code page. */
static const char *const symbolFaces[] = {"Symbol", "Symbol Set", "WingDings", "ZapfDingbats", "StarBats", NULL};

/* X family names that PM knows under another face. */
static const struct {
    const char *family;
    const char *face;
} familyAliases[] = {
    {"times", "Times New Roman"},
};

/* XLFD slants: selection, shear and whether the shear must be set. */
static const struct {
    const char *slant;
    int italic;
    POINTL shear;
    int sheared;
} slants[] = {
    {"r", 0, {0, 1}, 0},
    {"i", 1, {0, 1}, 0},
    {"o", 1, {2588, 9659}, 1},
    {"ri", 0, {-2588, 9659}, 1},
    {"ro", 0, {-5000, 8660}, 1},
};

/* Native modifiers after "number.face". */
static const struct {
    const char *word;
    USHORT flag;
} modifiers[] = {
    {"bold", FATTR_SEL_BOLD},         {"italic", FATTR_SEL_ITALIC},       {"underline", FATTR_SEL_UNDERSCORE},
    {"strikeout", FATTR_SEL_STRIKEOUT}, {"outline", FATTR_SEL_OUTLINE},
};

/* List-description style words. */
static const struct {
    const char *word;
    USHORT flag;
} styleWords[] = {
    {"bold", FATTR_SEL_BOLD},      {"heavy", FATTR_SEL_BOLD},       {"semibold", FATTR_SEL_BOLD},
    {"extrabold", FATTR_SEL_BOLD}, {"italic", FATTR_SEL_ITALIC},    {"oblique", FATTR_SEL_ITALIC},
    {"underline", FATTR_SEL_UNDERSCORE}, {"strikeout", FATTR_SEL_STRIKEOUT},
};

/* Native names that stand for a system face: the word and whether any name
 * beginning with it counts (else the whole name must be the word). */
static const struct {
    const char *word;
    int prefix;
    const char *face;
} systemNames[] = {
    {"system", 0, "System VIO"},
    {"device", 0, "System VIO"},
    {"systemmonospaced", 1, "System Monospaced"},
    {"ansifixed", 1, "System Monospaced"},
    {"systemfixed", 1, "System Monospaced"},
    {"oemfixed", 1, "System Monospaced"},
    {"systemproportional", 1, "System Proportional"},
    {"ansi", 1, "System Proportional"},
};


/* Sets the face name (cut to 31 characters) and the symbol code page. */
static void SetFace(OS2FontEntry *entry, const char *face, size_t length) {
    if (length > FACESIZE - 1) length = FACESIZE - 1;
    memset(entry->fattrs.szFacename, 0, FACESIZE);
    memcpy(entry->fattrs.szFacename, face, length);
    for (size_t i = 0; i < std::size(familyAliases); i++)
        if (strcasecmp(entry->fattrs.szFacename, familyAliases[i].family) == 0)
            snprintf(entry->fattrs.szFacename, FACESIZE, "%s", familyAliases[i].face);
    for (int i = 0; symbolFaces[i]; i++)
        if (strcasecmp(entry->fattrs.szFacename, symbolFaces[i]) == 0) entry->fattrs.usCodePage = 65400;
}

/* An XLFD field that says something: not empty, not a lone "*" or "?". */
static int Given(const char *field) {
    return field != NULL && field[0] != '\0' && !((field[0] == '*' || field[0] == '?') && field[1] == '\0');
}

/* Splits an XLFD body into at most 13 fields in store; returns the count. */
static int SplitXLFD(const char *p, char *store, char **fields) {
    int n = 0;
    char *out = store;
    while (n < XLFD_FIELDS) {
        fields[n] = out;
        if (n == XLFD_FIELDS - 1) {
            strcpy(out, p);
            return n + 1;
        }
        if (*p == '*') {
            *out++ = '*';
            *out++ = '\0';
            n++;
            if (*++p == '-') p++;
            if (*p == '\0') return n;
            continue;
        }
        while (*p && *p != '-' && *p != '*') *out++ = *p++;
        *out++ = '\0';
        n++;
        if (*p == '-') p++;
        else if (*p != '*') return n;
    }
    return n;
}

/* The slant field of an XLFD; 0 when it is no slant at all. */
static int ApplySlant(const char *field, OS2FontEntry *entry) {
    if (strcasecmp(field, "ot") == 0) return 1;
    for (size_t i = 0; i < std::size(slants); i++) {
        if (strcasecmp(field, slants[i].slant) != 0) continue;
        if (slants[i].italic) entry->fattrs.fsSelection |= FATTR_SEL_ITALIC;
        else entry->fattrs.fsSelection &= (USHORT)~FATTR_SEL_ITALIC;
        if (slants[i].sheared) {
            entry->shear = slants[i].shear;
            entry->shearFlag = 1;
            entry->fattrs.fsFontUse |= FATTR_FONTUSE_TRANSFORMABLE;
        }
        return 1;
    }
    return 0;
}

/*
 * Describes an X logical font name in entry.  Returns 1 when the name is an
 * XLFD (entry filled), 0 when it is not (entry may be partly changed; the
 * caller starts the next form from a fresh entry).
 */
int OS2ParseXLFD(const char *name, OS2FontEntry *entry) {
    if (name[0] != '-' && name[0] != '*') return 0;
    if (strlen(name) > MAX_NAME) return 0;
    char store[2 * MAX_NAME + 32];
    char *f[XLFD_FIELDS];
    int n = SplitXLFD(name[0] == '-' ? name + 1 : name, store, f);
    if (n < 8) return 0;
    LONG res = OS2FontResolution(1);
    if (Given(f[1])) SetFace(entry, f[1], strlen(f[1]));
    size_t wl = strlen(f[2]);
    if (wl > 0 && strncasecmp(f[2], "bold", wl) == 0 && wl <= 4) entry->fattrs.fsSelection |= FATTR_SEL_BOLD;
    else entry->fattrs.fsSelection &= (USHORT)~FATTR_SEL_BOLD;
    if (Given(f[3]) && !ApplySlant(f[3], entry)) return 0;
    if (Given(f[6])) {
        int pixels = atoi(f[6]);
        entry->fattrs.lMaxBaselineExt = pixels;
        entry->requestedSize = (int)(pixels * 720L / res);
    }
    if (Given(f[7])) {
        int tenths = atoi(f[7]);
        entry->requestedSize = tenths;
        entry->fattrs.lMaxBaselineExt = (LONG)(tenths * (long)res / 720);
    }
    if (n >= 12 && Given(f[11])) entry->fattrs.lAveCharWidth = atoi(f[11]) / 10;
    return 1;
}

/* The selection flag of a style word, or 0. */
static USHORT StyleFlag(const char *word) {
    for (size_t i = 0; i < std::size(styleWords); i++)
        if (strcasecmp(word, styleWords[i].word) == 0) return styleWords[i].flag;
    return 0;
}

/* Copies element i of a split into buffer (cut to size - 1). */
static void ElementText(Arg *elements, int i, char *buffer, size_t size) {
    snprintf(buffer, size, "%s", LangValueToString(elements[i]));
}

/*
 * Describes a list description of exactly three elements: face, integer
 * size in points, list of style words.  Returns 1 when accepted.
 */
int OS2ParseFontDescription(const char *name, OS2FontEntry *entry) {
    int count = 0;
    Arg *elements = NULL;
    LangFreeProc *release = NULL;
    Zel_SplitString(NULL, name, &count, &elements, &release);
    if (count != 3) {
        release(count, elements);
        return 0;
    }
    char face[FACESIZE], size[32], styles[MAX_NAME + 1];
    ElementText(elements, 0, face, sizeof face);
    ElementText(elements, 1, size, sizeof size);
    ElementText(elements, 2, styles, sizeof styles);
    release(count, elements);
    char *end;
    long points = strtol(size, &end, 10);
    if (end == size || *end != '\0') return 0;
    SetFace(entry, face, strlen(face));
    entry->fattrs.lMaxBaselineExt = (LONG)(points * OS2FontResolution(1) / 72);
    entry->requestedSize = (int)(points * 10);
    Zel_SplitString(NULL, styles, &count, &elements, &release);
    for (int i = 0; i < count; i++) entry->fattrs.fsSelection |= StyleFlag(LangValueToString(elements[i]));
    release(count, elements);
    return 1;
}

/* "number.face.modifiers": fills entry and returns 1, or returns 0. */
static int ParseSizedName(const char *name, OS2FontEntry *entry) {
    char *end;
    long points = strtol(name, &end, 10);
    if (end == name || *end != '.' || end[1] == '\0' || points <= 0 || points > 10000) return 0;
    entry->fattrs.lMaxBaselineExt = (LONG)(points * OS2FontResolution(1) / 72);
    entry->requestedSize = (int)(points * 10);
    const char *face = end + 1;
    const char *dot = strchr(face, '.');
    SetFace(entry, face, dot ? (size_t)(dot - face) : strlen(face));
    while (dot != NULL) {
        const char *word = dot + 1;
        dot = strchr(word, '.');
        size_t length = dot ? (size_t)(dot - word) : strlen(word);
        size_t i = 0;
        while (i < std::size(modifiers) && !(strlen(modifiers[i].word) == length &&
                                          strncasecmp(word, modifiers[i].word, length) == 0))
            i++;
        if (i == std::size(modifiers)) break;
        entry->fattrs.fsSelection |= modifiers[i].flag;
    }
    return 1;
}

/*
 * Describes a native name: the system names, "number.face.modifiers", or a
 * plain face name.  Always describes something; returns which form it was
 * (OS2_NAME_SYSTEM, OS2_NAME_SIZED, whose fonts are matched by nominal point
 * size, or OS2_NAME_FACE).
 */
int OS2ParseNativeName(const char *name, OS2FontEntry *entry) {
    for (size_t i = 0; i < std::size(systemNames); i++) {
        size_t length = strlen(systemNames[i].word);
        int hit = systemNames[i].prefix ? strncasecmp(name, systemNames[i].word, length) == 0
                                        : strcasecmp(name, systemNames[i].word) == 0;
        if (hit) {
            SetFace(entry, systemNames[i].face, strlen(systemNames[i].face));
            return OS2_NAME_SYSTEM;
        }
    }
    if (ParseSizedName(name, entry)) return OS2_NAME_SIZED;
    SetFace(entry, name, strlen(name));
    return OS2_NAME_FACE;
}

/* Does name match pattern, "*" standing for any run and "?" for one
 * character, letters in any case? */
int OS2FontNameMatch(const char *pattern, const char *name) {
    const char *star = NULL, *resume = NULL;
    while (*name) {
        if (*pattern == '*') {
            star = ++pattern;
            resume = name;
        } else if (*pattern == '?' || (*pattern && tolower((unsigned char)*pattern) ==
                                                       tolower((unsigned char)*name))) {
            pattern++;
            name++;
        } else if (star) {
            pattern = star;
            name = ++resume;
        } else {
            return 0;
        }
    }
    while (*pattern == '*') pattern++;
    return *pattern == '\0';
}

/* The foundry the listing shows a family under. */
static const char *Foundry(const FONTMETRICS *fm, const char *family) {
    static const char *const adobeFamilies[] = {"Helvetica", "Times New Roman", "times", "Courier", NULL};
    if (!(fm->fsDefn & FM_DEFN_OUTLINE)) return "ibm";
    for (int i = 0; adobeFamilies[i]; i++)
        if (strcasecmp(family, adobeFamilies[i]) == 0) return "adobe";
    return "misc";
}

/*
 * The XLFD name of a catalogue font in the given style, listed under
 * family: outline faces are scalable (sizes 0), image faces carry their
 * pixel and point sizes, resolution and average width.  Returns a block
 * from Zel_MemAlloc the caller frees.
 */
char *OS2FontXLFDName(const FONTMETRICS *fm, int bold, int italic, const char *family) {
    int outline = (fm->fsDefn & FM_DEFN_OUTLINE) != 0;
    char *name = (char *)Zel_MemAlloc(160);
    snprintf(name, 160, "-%s-%s-%s-%s-%s--%d-%d-%d-%d-%c-%d-iso8859-1", Foundry(fm, family), family,
             bold ? "bold" : "medium", italic ? "i" : "r", fm->usWidthClass < 5 ? "condensed" : "normal",
             outline ? 0 : (int)fm->lEmHeight, outline ? 0 : fm->sNominalPointSize,
             outline ? 0 : fm->sXDeviceRes, outline ? 0 : fm->sYDeviceRes, (fm->fsType & FM_TYPE_FIXED) ? 'm' : 'p',
             outline ? 0 : (int)fm->lAveCharWidth * 10);
    for (char *p = name; *p; p++) *p = (char)tolower((unsigned char)*p);
    return name;
}
