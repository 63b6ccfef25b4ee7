/*
 * Small conversions that widgets and the configuration engine share: the
 * names of anchors, join styles, cap styles and justification and their
 * values, number/name state maps, the arguments of the moveto and scroll
 * forms of view commands, and the placement of an anchored rectangle inside
 * a window.  Every failed conversion leaves its message in the result and
 * stores nothing.
 */
#include <cmath>
#include <string.h>
#include "qvWords.h"
#include "qvResource.h"

/* One accepted name: its value and the shortest prefix that means it. */
typedef struct NameRow {
    const char *name;
    int value;
    size_t minLength;
} NameRow;

/* A kind of name: its rows, closed by a NULL name, and its messages. */
typedef struct NameKind {
    const NameRow *rows;
    const char *badPrefix;    /* before the rejected text */
    const char *badSuffix;    /* after it */
    const char *unknownValue; /* what an unknown value prints as */
} NameKind;

static const NameRow anchorRows[] = {
    {"n", QV_ANCHOR_N, 1},   {"ne", QV_ANCHOR_NE, 2},        {"e", QV_ANCHOR_E, 1},
    {"se", QV_ANCHOR_SE, 2}, {"s", QV_ANCHOR_S, 1},          {"sw", QV_ANCHOR_SW, 2},
    {"w", QV_ANCHOR_W, 1},   {"nw", QV_ANCHOR_NW, 2},        {"center", QV_ANCHOR_CENTER, 1},
    {NULL, 0, 0},
};
static const NameRow joinRows[] = {
    {"miter", JoinMiter, 1}, {"round", JoinRound, 1}, {"bevel", JoinBevel, 1}, {NULL, 0, 0}};
static const NameRow capRows[] = {
    {"butt", CapButt, 1}, {"round", CapRound, 1}, {"projecting", CapProjecting, 1}, {NULL, 0, 0}};
static const NameRow justifyRows[] = {
    {"left", QV_JUSTIFY_LEFT, 1}, {"right", QV_JUSTIFY_RIGHT, 1}, {"center", QV_JUSTIFY_CENTER, 1}, {NULL, 0, 0}};

static const NameKind anchorKind = {anchorRows, "bad anchor position \"",
                                    "\": must be n, ne, e, se, s, sw, w, nw, or center", "unknown anchor position"};
static const NameKind joinKind = {joinRows, "bad join style \"", "\": must be bevel, miter, or round",
                                  "unknown join style"};
static const NameKind capKind = {capRows, "bad cap style \"", "\": must be butt, projecting, or round",
                                 "unknown cap style"};
static const NameKind justifyKind = {justifyRows, "bad justification \"", "\": must be left, right, or center",
                                     "unknown justification style"};

/*
 * Finds the row that the name is a prefix of, at least as long as the row's
 * shortest prefix.  Returns 0 and stores the row's value, or 1 with the
 * kind's message appended to the result when there is an interpreter
 * (nothing stored).
 */
static int GetName(LangInterp *interp, const NameKind *kind, const char *name, int *valuePtr) {
    for (const NameRow *row = kind->rows; row->name != NULL; row++) {
        if (QvWordIsPrefix(name, row->name, (int)row->minLength)) {
            *valuePtr = row->value;
            return ZEL_OK;
        }
    }
    if (interp != NULL) Zel_AppendToResult(interp, kind->badPrefix, name, kind->badSuffix, NULL);
    return ZEL_ERROR;
}

/* The name of a value of the kind, or the kind's text for unknown values. */
static const char *NameOf(const NameKind *kind, int value) {
    for (const NameRow *row = kind->rows; row->name != NULL; row++)
        if (row->value == value) return row->name;
    return kind->unknownValue;
}

/* Anchors: the eight compass names exactly, or any prefix of "center". */
int Qv_GetAnchor(LangInterp *interp, const char *name, int *anchorPtr) {
    return GetName(interp, &anchorKind, name, anchorPtr);
}
const char *Qv_NameOfAnchor(int anchor) { return NameOf(&anchorKind, anchor); }

/* Join styles: any prefix of miter, round or bevel. */
int Qv_GetJoinStyle(LangInterp *interp, const char *name, int *joinPtr) {
    return GetName(interp, &joinKind, name, joinPtr);
}
const char *Qv_NameOfJoinStyle(int join) { return NameOf(&joinKind, join); }

/* Cap styles: any prefix of butt, round or projecting. */
int Qv_GetCapStyle(LangInterp *interp, const char *name, int *capPtr) {
    return GetName(interp, &capKind, name, capPtr);
}
const char *Qv_NameOfCapStyle(int cap) { return NameOf(&capKind, cap); }

/* Justification: any prefix of left, right or center. */
int Qv_GetJustify(LangInterp *interp, const char *name, int *justifyPtr) {
    return GetName(interp, &justifyKind, name, justifyPtr);
}
const char *Qv_NameOfJustify(int justify) { return NameOf(&justifyKind, justify); }

/*
 * The number of the row whose name equals strKey exactly.  For a name the
 * map does not hold, the closing row's number; with an interpreter the
 * result also gets "bad <option> value ..." listing every name.  A map
 * without rows is a programming error and fatal.
 */
int QvFindStateNum(LangInterp *interp, const char *option, const QvStateMap *mapPtr, const char *strKey) {
    if (mapPtr->strKey == NULL) Zel_Panic("QvFindStateNum: no choices in lookup table");
    const QvStateMap *row = mapPtr;
    for (; row->strKey != NULL; row++)
        if (strcmp(strKey, row->strKey) == 0) return row->numKey;
    if (interp != NULL) {
        Zel_AppendToResult(interp, "bad ", option, " value \"", strKey, "\": must be ", mapPtr->strKey, NULL);
        for (const QvStateMap *other = mapPtr + 1; other->strKey != NULL; other++)
            Zel_AppendToResult(interp, ", ", other->strKey, NULL);
    }
    return row->numKey;
}

/* The name of the first row with that number, or NULL. */
const char *QvFindStateString(const QvStateMap *mapPtr, int numKey) {
    for (const QvStateMap *row = mapPtr; row->strKey != NULL; row++)
        if (row->numKey == numKey) return row->strKey;
    return NULL;
}

/* A real number a script gave: the double getter's value, with nan
 * refused with the getter's own message for a value that is no number
 * ("'nan' isn't numeric"), since no option or argument means anything by
 * it.  Infinities stand: each reader clamps them as its meaning allows.
 * Returns 0, or 1 with the message and *out 0. */
int QvGetReal(LangInterp *interp, Arg value, double *out) {
    if (Zel_ArgToDouble(interp, value, out) != ZEL_OK) return ZEL_ERROR;
    if (!std::isnan(*out)) return ZEL_OK;
    *out = 0.0;
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "'", LangValueToString(value), "' isn't numeric", NULL);
    return ZEL_ERROR;
}

/* Appends the wrong-count message of a view command's form. */
static int ScrollWrongCount(LangInterp *interp, Arg *argv, const char *form) {
    Zel_WrongArgsMessage(interp, 2, argv, form);
    return QV_SCROLL_ERROR;
}

/* A moveto fraction: nan is refused (QvGetReal), an infinite one is the
 * view's far end (0 or 1); any other goes as it is. */
static int ScrollFraction(LangInterp *interp, Arg value, double *dblPtr) {
    if (QvGetReal(interp, value, dblPtr) != ZEL_OK) return QV_SCROLL_ERROR;
    if (std::isinf(*dblPtr)) *dblPtr = *dblPtr > 0 ? 1.0 : 0.0;
    return QV_SCROLL_MOVETO;
}

/*
 * Reads the arguments of "<widget> <view> moveto fraction" and "<widget>
 * <view> scroll number units|pages" (argv[0] and argv[1] are the command
 * words).  Returns QV_SCROLL_MOVETO with the fraction in *dblPtr,
 * QV_SCROLL_PAGES or QV_SCROLL_UNITS with the count in *intPtr, or
 * QV_SCROLL_ERROR with a message in the result.
 */
int Qv_GetScrollInfo(LangInterp *interp, int argc, Arg *argv, double *dblPtr, int *intPtr) {
    const char *word = argc > 2 ? LangValueToString(argv[2]) : "";
    if (word[0] == 'm' && QvWordIsPrefix(word, "moveto", 1)) {
        if (argc != 4) return ScrollWrongCount(interp, argv, "moveto fraction");
        return ScrollFraction(interp, argv[3], dblPtr);
    }
    if (word[0] == 's' && QvWordIsPrefix(word, "scroll", 1)) {
        if (argc != 5) return ScrollWrongCount(interp, argv, "scroll number units|pages");
        if (Zel_ArgToInt(interp, argv[3], intPtr) != ZEL_OK) return QV_SCROLL_ERROR;
        const char *unit = LangValueToString(argv[4]);
        if (unit[0] == 'p' && QvWordIsPrefix(unit, "pages", 1)) return QV_SCROLL_PAGES;
        if (unit[0] == 'u' && QvWordIsPrefix(unit, "units", 1)) return QV_SCROLL_UNITS;
        Zel_AppendToResult(interp, "bad argument \"", unit, "\": must be units or pages", NULL);
        return QV_SCROLL_ERROR;
    }
    Zel_AppendToResult(interp, "unknown option \"", word, "\": must be moveto or scroll", NULL);
    return QV_SCROLL_ERROR;
}

/*
 * The top-left corner, in the window, of an inner rectangle of the given
 * size placed at the anchor, kept pad pixels plus the internal border away
 * from the edges it is anchored to and centred along the others.
 */
void QvComputeAnchor(int anchor, QvWindow *win, int padX, int padY, int innerWidth, int innerHeight, int *xPtr,
                     int *yPtr) {
    int border = win->internalBorderWidth;
    int width = win->changes.width, height = win->changes.height;
    switch (anchor) {
    case QV_ANCHOR_NW:
    case QV_ANCHOR_W:
    case QV_ANCHOR_SW:
        *xPtr = padX + border;
        break;
    case QV_ANCHOR_NE:
    case QV_ANCHOR_E:
    case QV_ANCHOR_SE:
        *xPtr = width - padX - border - innerWidth;
        break;
    default:
        *xPtr = (width - innerWidth) / 2;
        break;
    }
    switch (anchor) {
    case QV_ANCHOR_N:
    case QV_ANCHOR_NE:
    case QV_ANCHOR_NW:
        *yPtr = padY + border;
        break;
    case QV_ANCHOR_SE:
    case QV_ANCHOR_S:
    case QV_ANCHOR_SW:
        *yPtr = height - border - padY - innerHeight;
        break;
    default:
        *yPtr = (height - innerHeight) / 2;
        break;
    }
}
