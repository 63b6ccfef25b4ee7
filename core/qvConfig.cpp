/*
 * The configuration engine.  A widget describes its options in one static
 * table of Qv_ConfigSpec rows; the engine applies option/value pairs to the
 * widget record through it, converting each value by the row's type with
 * the Lang converters and the resource caches, fills what a call does not
 * name from the option database or the row's default, describes and
 * prints options for configure and cget, and frees what option fields
 * hold when the widget goes.
 *
 * Which rows a call named is kept per call, so that a conversion that
 * re-enters Perl and configures another widget of the same table cannot
 * disturb it; the rows' QV_OPTF_SPECIFIED flags receive the call's answer
 * when it ends, for the widget to read.
 */
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include "qvConfig.h"
#include "qvBorder.h"
#include "qvCallback.h"
#include "qvFont.h"
#include "qvGC.h"
#include "qvOption.h"
#include "qvResource.h"
#include "qvVar.h"
#include "qvWords.h"

#define KIND_MASK (~0xff)  /* the need bits of call flags */
#define LOCAL_ROWS 256     /* rows whose per-call marks live on the stack */

/* The need bits and the depth filter of one call. */
typedef struct CallFilter {
    int need; /* every one must be in a row's flags */
    int hate; /* none of these may be */
} CallFilter;

static CallFilter FilterOf(QvWindow *win, int flags) {
    CallFilter filter;
    filter.need = flags & KIND_MASK;
    filter.hate = (win != NULL && win->depth <= 1) ? QV_OPTF_COLOR_ONLY : QV_OPTF_MONO_ONLY;
    return filter;
}

static int Eligible(const Qv_ConfigSpec *specPtr, CallFilter filter) {
    return (specPtr->flags & filter.need) == filter.need && !(specPtr->flags & filter.hate);
}

/* A name without its one leading "-". */
static const char *Bare(const char *name) { return name[0] == '-' ? name + 1 : name; }

/* Replaces a table's strings by uids on first use; the table stays so. */
static void InternTable(Qv_ConfigSpec *specs) {
    if (specs->type != QV_OPT_END && (specs->flags & QV_OPTF_INTERNED)) return; /* done whole, at the first call */
    for (Qv_ConfigSpec *specPtr = specs; specPtr->type != QV_OPT_END; specPtr++) {
        if (!(specPtr->flags & QV_OPTF_INTERNED) && specPtr->optionName != NULL) {
            if (specPtr->databaseName) specPtr->databaseName = Qv_InternString(specPtr->databaseName);
            if (specPtr->databaseClass) specPtr->databaseClass = Qv_InternString(specPtr->databaseClass);
            if (specPtr->defaultValue) specPtr->defaultValue = Qv_InternString(specPtr->defaultValue);
        }
        specPtr->flags |= QV_OPTF_INTERNED;
    }
}

/* Sets the result to three texts (no interpreter: a quiet lookup). */
static void SetMessage(LangInterp *interp, const char *a, const char *b, const char *c) {
    if (interp == NULL) return;
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, a, b, c, NULL);
}

/* The row a synonym stands for: the first eligible non-synonym row with
 * the synonym's database name, else one without a database name whose
 * option name is the synonym's database name.  NULL when there is none. */
static Qv_ConfigSpec *SynonymTarget(Qv_ConfigSpec *specs, const Qv_ConfigSpec *synPtr, CallFilter filter) {
    if (synPtr->databaseName == NULL) return NULL;
    for (Qv_ConfigSpec *specPtr = specs; specPtr->type != QV_OPT_END; specPtr++)
        if (specPtr->type != QV_OPT_SYNONYM && specPtr->optionName != NULL && Eligible(specPtr, filter) &&
            specPtr->databaseName == synPtr->databaseName)
            return specPtr;
    for (Qv_ConfigSpec *specPtr = specs; specPtr->type != QV_OPT_END; specPtr++)
        if (specPtr->type != QV_OPT_SYNONYM && specPtr->optionName != NULL && Eligible(specPtr, filter) &&
            specPtr->databaseName == NULL && strcmp(Bare(specPtr->optionName), Bare(synPtr->databaseName)) == 0)
            return specPtr;
    return NULL;
}

/*
 * The eligible row an option name stands for: an exact name at once, else
 * the one row the name is a prefix of (a leading "-" may be left out), a
 * synonym resolved to its target.  *exactPtr tells whether the name was a
 * row's whole name (a synonym's included) rather than an abbreviation.
 * NULL with "unknown option", "ambiguous option" or "couldn't find synonym
 * for option" in the result.
 */
static Qv_ConfigSpec *SearchConfigSpec(LangInterp *interp, Qv_ConfigSpec *specs, const char *name, CallFilter filter,
                                       int *exactPtr) {
    const char *key = Bare(name);
    size_t length = strlen(key);
    Qv_ConfigSpec *matchPtr = NULL;
    for (Qv_ConfigSpec *specPtr = specs; length > 0 && specPtr->type != QV_OPT_END; specPtr++) {
        if (specPtr->optionName == NULL) continue;
        const char *rowName = Bare(specPtr->optionName);
        if (rowName[0] != key[0] || strncmp(rowName, key, length) != 0 || !Eligible(specPtr, filter)) continue;
        if (rowName[length] == '\0') {
            matchPtr = specPtr;
            break;
        }
        if (matchPtr != NULL) {
            SetMessage(interp, "ambiguous option \"", name, "\"");
            return NULL;
        }
        matchPtr = specPtr;
    }
    if (matchPtr == NULL) {
        SetMessage(interp, "unknown option \"", name, "\"");
        return NULL;
    }
    *exactPtr = Bare(matchPtr->optionName)[length] == '\0';
    if (matchPtr->type != QV_OPT_SYNONYM) return matchPtr;
    Qv_ConfigSpec *targetPtr = SynonymTarget(specs, matchPtr, filter);
    if (targetPtr == NULL) SetMessage(interp, "couldn't find synonym for option \"", name, "\"");
    return targetPtr;
}

/* Lookups that found a row, remembered by table, name and filter.  The
 * tables are static and keep their rows once interned, so the same three
 * always find the same row; a getter in a loop then skips the search.
 * Direct-mapped: a colliding lookup simply searches and takes the slot. */
#define LOOKUP_SLOTS 256 /* a power of two */
#define LOOKUP_NAME 24   /* longer names are searched every time */
typedef struct LookupSlot {
    const Qv_ConfigSpec *specs; /* the table, NULL for an empty slot */
    CallFilter filter;
    Qv_ConfigSpec *found;       /* the row (a synonym's target) */
    int exact;                  /* the name was a row's whole name */
    char name[LOOKUP_NAME];     /* the name as the caller gave it */
} LookupSlot;
static LookupSlot lookupCache[LOOKUP_SLOTS];

/* FindConfigSpec's slot for a name of the given length (< LOOKUP_NAME).
 * A name's first and last words (eight bytes from eight letters up, four
 * from four) tell option names apart for two multiplications; the few
 * shorter ones are taken byte by byte. */
static LookupSlot *LookupSlotOf(const Qv_ConfigSpec *specs, const char *name, size_t length, CallFilter filter) {
    uint64_t hash = (uint64_t)(uintptr_t)specs >> 4 ^ (uint64_t)(unsigned)filter.need * 31 ^
                    (uint64_t)(unsigned)filter.hate ^ length;
    uint64_t head = 0, tail = 0;
    if (length >= 8) {
        memcpy(&head, name, 8);
        memcpy(&tail, name + length - 8, 8);
    } else if (length >= 4) {
        uint32_t head4, tail4;
        memcpy(&head4, name, 4);
        memcpy(&tail4, name + length - 4, 4);
        head = head4;
        tail = tail4;
    } else {
        for (size_t i = 0; i < length; i++) head = head << 8 | (unsigned char)name[i];
    }
    hash = (hash ^ head) * 0x9e3779b97f4a7c15u;
    hash = (hash ^ tail) * 0xc2b2ae3d27d4eb4fu;
    return &lookupCache[(hash >> 32 ^ hash >> 48) & (LOOKUP_SLOTS - 1)];
}

/* The row a name of the given length means in a table under a filter
 * (unique prefix, exact match first, a synonym resolved); NULL with the
 * message in the result.  When exactPtr is given, *exactPtr tells whether
 * the name was a row's whole name (a synonym's included) rather than an
 * abbreviation. */
static Qv_ConfigSpec *FindConfigSpec(LangInterp *interp, Qv_ConfigSpec *specs, const char *name, size_t length,
                                     CallFilter filter, int *exactPtr) {
    int exact = 0;
    if (exactPtr == NULL) exactPtr = &exact;
    if (length >= LOOKUP_NAME) return SearchConfigSpec(interp, specs, name, filter, exactPtr);
    LookupSlot *slot = LookupSlotOf(specs, name, length, filter);
    if (slot->specs == specs && slot->filter.need == filter.need && slot->filter.hate == filter.hate &&
        memcmp(slot->name, name, length + 1) == 0) {
        *exactPtr = slot->exact;
        return slot->found;
    }
    Qv_ConfigSpec *found = SearchConfigSpec(interp, specs, name, filter, exactPtr);
    if (found != NULL) {
        slot->specs = specs;
        slot->filter = filter;
        slot->found = found;
        slot->exact = *exactPtr;
        memcpy(slot->name, name, length + 1);
    }
    return found;
}

/* ---- converting one value into one field ---- */

/* Has the window gone (or the record lost it: NULL) while the call ran
 * Perl (a tied value's FETCH or STORE, a callback)?  Then its
 * application's records (fonts, colours, images) may be freed too, and
 * nothing more may be converted through it: 1 with the message in the
 * result.  The call holds the window, so it can be read. */
int QvConfigureLostWindow(LangInterp *interp, QvWindow *win) {
    if (win != NULL && !(win->flags & QV_ALREADY_DEAD)) return 0;
    SetMessage(interp, "the window was destroyed while it was configured", "", "");
    return 1;
}

void QvHoldForCreation(QvWindow *win, void *record) {
    Zel_Preserve(win); /* a value's FETCH may destroy the window and the record */
    Zel_Preserve(record);
}

int QvEndCreation(LangInterp *interp, QvWindow *win, void *record, int status) {
    if (status == ZEL_OK && QvConfigureLostWindow(interp, win)) status = ZEL_ERROR;
    Zel_Release(record);
    if (status != ZEL_OK) Qv_DestroyWindow(win);
    Zel_Release(win);
    return status;
}

/* The same for a window that may be none (nothing to lose). */
static int WindowDied(LangInterp *interp, QvWindow *win) { return win != NULL && QvConfigureLostWindow(interp, win); }

/* Converts a value (a null one gives none) into a resource handle of the
 * row's type; 0 with the message in the result when it cannot. */
static void *GetResource(LangInterp *interp, QvWindow *win, int type, Arg value, int null, int *okPtr) {
    *okPtr = 1;
    if (null) return NULL;
    const char *text = LangValueToString(value);
    if (WindowDied(interp, win)) {
        *okPtr = 0;
        return NULL;
    }
    void *handle = NULL;
    switch (type) {
    case QV_OPT_COLOR: handle = Qv_GetColor(interp, win, Qv_InternString(text)); break;
    case QV_OPT_FONT: handle = Qv_GetFontFromObj(interp, win, value); break;
    case QV_OPT_BORDER: handle = Qv_Get3DBorder(interp, win, Qv_InternString(text)); break;
    case QV_OPT_WINDOW: handle = Qv_NameToWindow(interp, text, win); break;
    case QV_OPT_CALLBACK: handle = LangMakeCallback(value); break;
    case QV_OPT_LANG_VALUE: handle = LangArgCopy(value); break;
    default: break;
    }
    if (handle == NULL && type != QV_OPT_LANG_VALUE && type != QV_OPT_CALLBACK) *okPtr = 0;
    return handle;
}

/* Releases what a field of the row's type holds (none is accepted). */
static void ReleaseField(int type, char *fieldPtr, Display *display) {
    void **handlePtr = (void **)fieldPtr;
    switch (type) {
    case QV_OPT_STRING:
    case QV_OPT_WIDGET_OBJECT: Zel_MemFree(*handlePtr); break;
    case QV_OPT_COLOR: if (*handlePtr) Qv_FreeColor((XColor *)*handlePtr); break;
    case QV_OPT_FONT: if (*handlePtr) Qv_FreeFont((Qv_Font)*handlePtr); break;
    case QV_OPT_BORDER: if (*handlePtr) Qv_Free3DBorder((Qv_3DBorder)*handlePtr); break;
    case QV_OPT_CALLBACK: if (*handlePtr) LangCallbackFree((LangCallback)*handlePtr); break;
    case QV_OPT_LANG_VALUE: if (*handlePtr) LangArgFree((Arg)*handlePtr); break;
    case QV_OPT_SCALAR_REF:
    case QV_OPT_HASH_REF:
    case QV_OPT_ARRAY_REF: if (*handlePtr) LangVarRelease((Arg)*handlePtr); break;
    case QV_OPT_BITMAP:
        if (*(Pixmap *)fieldPtr != None) Qv_FreeBitmap(display, *(Pixmap *)fieldPtr);
        *(Pixmap *)fieldPtr = None;
        return;
    case QV_OPT_CURSOR:
    case QV_OPT_ACTIVE_CURSOR:
        if (*(Cursor *)fieldPtr != None) Qv_FreeCursor(display, *(Cursor *)fieldPtr);
        *(Cursor *)fieldPtr = None;
        return;
    default: return;
    }
    *handlePtr = NULL;
}

/* Stores a new pointer-sized handle, releasing the old one after. */
static void StoreHandle(int type, char *fieldPtr, void *handle, Display *display) {
    void *old = *(void **)fieldPtr;
    ReleaseField(type, (char *)&old, display);
    *(void **)fieldPtr = handle;
}

/* A new heap copy of the value's text, or NULL for a null value. */
static char *CopyText(Arg value, int null) {
    if (null) return NULL;
    const char *text = LangValueToString(value);
    char *copy = (char *)Zel_MemAlloc((long)strlen(text) + 1);
    strcpy(copy, text);
    return copy;
}

/* The enumerations: a converter from text to int per type. */
static int GetEnumerated(LangInterp *interp, QvWindow *win, int type, const char *text, int *intPtr) {
    switch (type) {
    case QV_OPT_RELIEF: return Qv_GetRelief(interp, text, intPtr);
    case QV_OPT_JUSTIFY: return Qv_GetJustify(interp, text, intPtr);
    case QV_OPT_ANCHOR: return Qv_GetAnchor(interp, text, intPtr);
    case QV_OPT_CAP_STYLE: return Qv_GetCapStyle(interp, text, intPtr);
    case QV_OPT_JOIN_STYLE: return Qv_GetJoinStyle(interp, text, intPtr);
    default: return Qv_GetPixels(interp, win, text, intPtr);
    }
}

/* Puts "integer "value" is out of range" in the result; returns 1. */
static int OutOfRange(LangInterp *interp, Arg value) {
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "integer \"", LangValueToString(value), "\" is out of range", NULL);
    return ZEL_ERROR;
}

/* An integer option's value: a number an int holds (a fraction is cut),
 * anything past the int range refused instead of wrapped.  Returns 0, or 1
 * with the message. */
static int GetIntInRange(LangInterp *interp, Arg value, int *intPtr) {
    double real;
    if (Zel_ArgToDouble(interp, value, &real) != ZEL_OK) return ZEL_ERROR;
    if (!(real > (double)INT_MIN - 1.0 && real < (double)INT_MAX + 1.0)) return OutOfRange(interp, value);
    return Zel_ArgToInt(interp, value, intPtr);
}

/* Converts the value by one row's type into its field.  Returns 0, or 1
 * with the message in the result and the field as it was. */
static int ConvertOne(LangInterp *interp, QvWindow *win, const Qv_ConfigSpec *specPtr, Arg value, int null,
                      char *widgRec) {
    char *fieldPtr = widgRec + specPtr->offset;
    Display *display = win != NULL ? win->display : NULL;
    int number, ok;
    double real;
    switch (specPtr->type) {
    case QV_OPT_BOOLEAN:
        if (Zel_ArgToBoolean(interp, value, &number) != ZEL_OK) return ZEL_ERROR;
        *(int *)fieldPtr = number;
        return ZEL_OK;
    case QV_OPT_INT:
        if (GetIntInRange(interp, value, &number) != ZEL_OK) return ZEL_ERROR;
        *(int *)fieldPtr = number;
        return ZEL_OK;
    case QV_OPT_DOUBLE:
        if (QvGetReal(interp, value, &real) != ZEL_OK) return ZEL_ERROR;
        *(double *)fieldPtr = real;
        return ZEL_OK;
    case QV_OPT_MM:
        if (Qv_GetScreenMM(interp, win, LangValueToString(value), &real) != ZEL_OK) return ZEL_ERROR;
        *(double *)fieldPtr = real;
        return ZEL_OK;
    case QV_OPT_RELIEF:
    case QV_OPT_JUSTIFY:
    case QV_OPT_ANCHOR:
    case QV_OPT_CAP_STYLE:
    case QV_OPT_JOIN_STYLE:
    case QV_OPT_PIXELS:
        if (GetEnumerated(interp, win, specPtr->type, LangValueToString(value), &number) != ZEL_OK)
            return ZEL_ERROR;
        *(int *)fieldPtr = number;
        return ZEL_OK;
    case QV_OPT_STRING:
    case QV_OPT_WIDGET_OBJECT:
        StoreHandle(specPtr->type, fieldPtr, CopyText(value, null), display);
        return ZEL_OK;
    case QV_OPT_UID:
        *(Qv_Uid *)fieldPtr = null ? NULL : Qv_InternString(LangValueToString(value));
        return ZEL_OK;
    case QV_OPT_COLOR:
    case QV_OPT_FONT:
    case QV_OPT_BORDER:
    case QV_OPT_WINDOW:
    case QV_OPT_CALLBACK:
    case QV_OPT_LANG_VALUE: {
        void *handle = GetResource(interp, win, specPtr->type, value, null, &ok);
        if (!ok) return ZEL_ERROR;
        if (specPtr->type == QV_OPT_WINDOW)
            *(QvWindow **)fieldPtr = (QvWindow *)handle;
        else
            StoreHandle(specPtr->type, fieldPtr, handle, display);
        return ZEL_OK;
    }
    case QV_OPT_SCALAR_REF:
    case QV_OPT_HASH_REF:
    case QV_OPT_ARRAY_REF: {
        Arg variable = NULL;
        if (!null && LangResolveVarRef(interp, value, &variable, specPtr->type) != ZEL_OK) return ZEL_ERROR;
        StoreHandle(specPtr->type, fieldPtr, variable, display);
        return ZEL_OK;
    }
    case QV_OPT_BITMAP: {
        Pixmap bitmap = None;
        const char *text = LangValueToString(value);
        if (WindowDied(interp, win)) return ZEL_ERROR;
        if (!null && !((specPtr->flags & QV_OPTF_NULL_OK) && text[0] == '\0')) {
            bitmap = Qv_GetBitmap(interp, win, Qv_InternString(text));
            if (bitmap == None) return ZEL_ERROR;
        }
        Pixmap old = *(Pixmap *)fieldPtr;
        *(Pixmap *)fieldPtr = bitmap;
        if (old != None) Qv_FreeBitmap(display, old);
        return ZEL_OK;
    }
    case QV_OPT_CURSOR:
    case QV_OPT_ACTIVE_CURSOR: {
        Cursor cursor = None;
        if (!null) {
            cursor = Qv_GetCursor(interp, win, value);
            if (cursor == None) return ZEL_ERROR;
        }
        Cursor old = *(Cursor *)fieldPtr;
        *(Cursor *)fieldPtr = cursor;
        if (old != None) Qv_FreeCursor(display, old);
        if (specPtr->type == QV_OPT_ACTIVE_CURSOR) Qv_DefineCursor(win, cursor);
        return ZEL_OK;
    }
    case QV_OPT_CUSTOM:
        return specPtr->custom->parseProc(specPtr->custom->clientData, interp, win, value, widgRec,
                                          specPtr->offset);
    default: {
        char message[64];
        snprintf(message, sizeof message, "bad config table: unknown type %d", specPtr->type);
        SetMessage(interp, message, "", "");
        return ZEL_ERROR;
    }
    }
}

/*
 * Converts one value into a row and the continuation rows after it, each by
 * its own type.  The value is null when it is undefined and the first row
 * allows none.  Returns 0, or 1 with the message at the first failure; a
 * window that a conversion's Perl destroyed is a failure, and the field
 * converted then holds nothing.
 */
static int DoConfig(LangInterp *interp, QvWindow *win, const Qv_ConfigSpec *specPtr, Arg value, char *widgRec) {
    int null = LangValueIsUndef(value) && (specPtr->flags & QV_OPTF_NULL_OK);
    if (null && value != NULL) {
        /* a tied value looks undefined until its FETCH has run */
        LangValueToString(value);
        null = LangValueIsUndef(value);
    }
    do {
        if (WindowDied(interp, win) || ConvertOne(interp, win, specPtr, value, null, widgRec) != ZEL_OK)
            return ZEL_ERROR;
        if (WindowDied(interp, win)) {
            /* the value's FETCH ended the widget, whose options are (or
             * will be) freed: what was just stored goes now */
            ReleaseField(specPtr->type, widgRec + specPtr->offset, win->display);
            return ZEL_ERROR;
        }
        specPtr++;
    } while (specPtr->type != QV_OPT_END && specPtr->optionName == NULL);
    return ZEL_OK;
}

/* ---- applying a call ---- */

/* Is any eligible row's name one the name is a prefix of (one leading "-"
 * ignored on each side)?  An ambiguous name fits several. */
static int AnyRowFits(const Qv_ConfigSpec *specs, const char *name, CallFilter filter) {
    const char *key = Bare(name);
    size_t length = strlen(key);
    for (const Qv_ConfigSpec *specPtr = specs; specPtr->type != QV_OPT_END; specPtr++)
        if (specPtr->optionName != NULL && strncmp(Bare(specPtr->optionName), key, length) == 0 &&
            Eligible(specPtr, filter))
            return 1;
    return 0;
}

/* Does a name no row stands for mean "-class": a non-empty prefix of it
 * that fits no row at all?  An abbreviation several rows share ("-c"
 * beside "-colormap" and "-cursor") is refused, not taken as the class. */
static int IsClassOption(const Qv_ConfigSpec *specs, const char *name, CallFilter filter) {
    return QvWordIsPrefix(Bare(name), "class", 1) && !AnyRowFits(specs, name, filter);
}

/* Adds one error-information line made from a format and three texts. */
static void AddContext(LangInterp *interp, const char *format, const char *a, const char *b, const char *c) {
    char line[200];
    snprintf(line, sizeof line, format, a, b, c);
    Zel_AddErrorInfo(interp, line);
}

/* Applies the option/value pairs, marking the rows named.  Returns 0, or 1
 * with the message: pairs before a failure stay applied. */
static int ApplyArguments(LangInterp *interp, QvWindow *win, Qv_ConfigSpec *specs, int argc, Arg *argv,
                          char *widgRec, int flags, unsigned char *named) {
    CallFilter filter = FilterOf(win, flags);
    for (int i = 0; i < argc; i += 2) {
        const char *name = LangValueToString(argv[i]);
        if (WindowDied(interp, win)) return ZEL_ERROR;
        Qv_ConfigSpec *specPtr = FindConfigSpec(interp, specs, name, strlen(name), filter, NULL);
        if (specPtr == NULL && !(flags & QV_OPTF_ARGV_ONLY) && IsClassOption(specs, name, filter)) {
            if (i + 1 >= argc) {
                SetMessage(interp, "value for \"", name, "\" missing");
                return ZEL_ERROR;
            }
            const char *className = LangValueToString(argv[i + 1]);
            if (WindowDied(interp, win)) return ZEL_ERROR;
            Qv_SetClass(win, className);
            continue;
        }
        if (specPtr == NULL) {
            SetMessage(interp, "Bad option `", name, "'");
            return ZEL_ERROR;
        }
        if (i + 1 >= argc) {
            SetMessage(interp, "value for \"", name, "\" missing");
            return ZEL_ERROR;
        }
        if (DoConfig(interp, win, specPtr, argv[i + 1], widgRec) != ZEL_OK) {
            AddContext(interp, "\n    (processing \"%.40s\" option)", specPtr->optionName, "", "");
            return ZEL_ERROR;
        }
        named[specPtr - specs] = 1;
    }
    return ZEL_OK;
}

/* Fills one row the call did not name: from the option database, else
 * from the row's default.  Returns 0, or 1 with the message and context. */
static int ApplyDefault(LangInterp *interp, QvWindow *win, const Qv_ConfigSpec *specPtr, char *widgRec) {
    const char *what = "default value for";
    const char *text = NULL;
    int fromDatabase = 0;
    if (specPtr->databaseName != NULL) {
        text = Qv_GetOption(win, specPtr->databaseName, specPtr->databaseClass);
        fromDatabase = text != NULL;
    }
    if (fromDatabase) {
        what = "database entry for";
    } else {
        text = specPtr->defaultValue;
        if ((specPtr->flags & QV_OPTF_NULL_OK) && text != NULL && text[0] == '\0') text = NULL;
        if (text == NULL || (specPtr->flags & QV_OPTF_NO_DEFAULT)) return ZEL_OK;
    }
    Arg value = text[0] != '\0' || !fromDatabase ? LangNewStringValue(text) : NULL;
    int status = DoConfig(interp, win, specPtr, value, widgRec);
    Zel_ValueRefDecr(value);
    if (status != ZEL_OK) {
        const char *name = specPtr->databaseName ? specPtr->databaseName : specPtr->optionName;
        AddContext(interp, "\n    (%s \"%.50s\" in widget \"%.50s\")", what, name,
                   win != NULL && win->pathName != NULL ? win->pathName : "");
    }
    return status;
}

/*
 * Applies option/value pairs from argv to the widget record through the
 * table, then (unless flags has QV_OPTF_ARGV_ONLY) fills every eligible row
 * the call did not name from the option database or its default.  A name
 * no row matches may be "-class", which sets the window's class.  Returns
 * 0, or 1 with the message in the result; what was applied before a
 * failure stays.  Afterwards QV_OPTF_SPECIFIED marks the rows named.
 */
int Qv_ConfigureWidget(LangInterp *interp, QvWindow *win, Qv_ConfigSpec *specs, int argc, Arg *argv,
                       char *widgRec, int flags) {
    InternTable(specs);
    int numRows = 0;
    while (specs[numRows].type != QV_OPT_END) numRows++;
    unsigned char local[LOCAL_ROWS];
    unsigned char *named = numRows <= LOCAL_ROWS ? local : (unsigned char *)Zel_MemAlloc(numRows);
    memset(named, 0, (size_t)(numRows <= LOCAL_ROWS ? LOCAL_ROWS : numRows));
    if (win != NULL) Zel_Preserve(win); /* a value's get-magic may run a script that destroys it */
    int status = ApplyArguments(interp, win, specs, argc, argv, widgRec, flags, named);
    if (status == ZEL_OK && !(flags & QV_OPTF_ARGV_ONLY)) {
        CallFilter filter = FilterOf(win, flags);
        for (int i = 0; i < numRows && status == ZEL_OK; i++) {
            const Qv_ConfigSpec *specPtr = &specs[i];
            if (named[i] || specPtr->optionName == NULL || specPtr->type == QV_OPT_SYNONYM ||
                !Eligible(specPtr, filter))
                continue;
            /* a value converted before may have run Perl that ended the window */
            status = WindowDied(interp, win) ? ZEL_ERROR : ApplyDefault(interp, win, specPtr, widgRec);
        }
    }
    if (status == ZEL_OK && WindowDied(interp, win)) status = ZEL_ERROR; /* the widget must not go on */
    for (int i = 0; i < numRows; i++)
        specs[i].flags = named[i] ? specs[i].flags | QV_OPTF_SPECIFIED : specs[i].flags & ~QV_OPTF_SPECIFIED;
    if (named != local) Zel_MemFree(named);
    if (win != NULL) Zel_Release(win);
    return status;
}

/* ---- describing and printing ---- */

/* A text as a new value, or NULL for none. */
static Arg TextValue(const char *text) { return text != NULL ? LangNewStringValue(text) : NULL; }

/* A borrowed value as a new reference (undefined ones give NULL). */
static Arg Hold(Arg value) { return LangValueIsUndef(value) ? NULL : Zel_ValueRefIncr(value); }

/* The name of an enumerated field. */
static const char *EnumeratedName(int type, int number) {
    switch (type) {
    case QV_OPT_RELIEF: return Qv_NameOfRelief(number);
    case QV_OPT_JUSTIFY: return Qv_NameOfJustify(number);
    case QV_OPT_ANCHOR: return Qv_NameOfAnchor(number);
    case QV_OPT_CAP_STYLE: return Qv_NameOfCapStyle(number);
    default: return Qv_NameOfJoinStyle(number);
    }
}

/* The printed form of a custom field, as a value the caller owns. */
static Arg PrintCustom(QvWindow *win, const Qv_ConfigSpec *specPtr, char *widgRec) {
    Zel_FreeProc *freeProc = ZEL_STATIC;
    Arg value = specPtr->custom->printProc(specPtr->custom->clientData, win, widgRec, specPtr->offset, &freeProc);
    if (freeProc == ZEL_STATIC || freeProc == ZEL_VOLATILE || freeProc == ZEL_DYNAMIC) return value;
    Arg copy = value != NULL ? LangArgCopy(value) : NULL;
    freeProc((void *)value);
    return copy;
}

/* Does a field of this type hold a pointer (a record, text or value)? */
static int FieldHoldsPointer(int type) {
    switch (type) {
    case QV_OPT_STRING:
    case QV_OPT_UID:
    case QV_OPT_COLOR:
    case QV_OPT_FONT:
    case QV_OPT_BORDER:
    case QV_OPT_WINDOW:
    case QV_OPT_CALLBACK:
    case QV_OPT_LANG_VALUE:
    case QV_OPT_SCALAR_REF:
    case QV_OPT_HASH_REF:
    case QV_OPT_ARRAY_REF:
    case QV_OPT_WIDGET_OBJECT: return 1;
    default: return 0;
    }
}

/*
 * The current value of a row's field as a new value the caller owns; NULL
 * (undefined) when the field holds none.
 */
static Arg FormatConfigValue(LangInterp *interp, QvWindow *win, const Qv_ConfigSpec *specPtr, char *widgRec) {
    char *fieldPtr = widgRec + specPtr->offset;
    /* The field is read only by its type: an int field may be the record's
     * last, and needs no pointer alignment. */
    void *handle = NULL;
    if (FieldHoldsPointer(specPtr->type)) memcpy(&handle, fieldPtr, sizeof handle);
    Arg value = NULL;
    switch (specPtr->type) {
    case QV_OPT_BOOLEAN:
    case QV_OPT_INT:
    case QV_OPT_PIXELS: return Zel_ValueNewInt(*(int *)fieldPtr);
    case QV_OPT_DOUBLE:
    case QV_OPT_MM: LangSetDouble(&value, *(double *)fieldPtr); return value;
    case QV_OPT_STRING:
    case QV_OPT_UID: return TextValue((const char *)handle);
    case QV_OPT_COLOR: return handle ? TextValue(Qv_NameOfColor((XColor *)handle)) : NULL;
    case QV_OPT_FONT: return handle ? LangFontArg(interp, (Qv_Font)handle, NULL) : NULL;
    case QV_OPT_BITMAP: {
        Pixmap bitmap = *(Pixmap *)fieldPtr;
        return bitmap != None ? TextValue(Qv_NameOfBitmap(win->display, bitmap)) : NULL;
    }
    case QV_OPT_BORDER: return handle ? TextValue(Qv_NameOf3DBorder((Qv_3DBorder)handle)) : NULL;
    case QV_OPT_CURSOR:
    case QV_OPT_ACTIVE_CURSOR: {
        Cursor cursor = *(Cursor *)fieldPtr;
        return cursor != None ? TextValue(Qv_NameOfCursor(win->display, cursor)) : NULL;
    }
    case QV_OPT_RELIEF:
    case QV_OPT_JUSTIFY:
    case QV_OPT_ANCHOR:
    case QV_OPT_CAP_STYLE:
    case QV_OPT_JOIN_STYLE: return TextValue(EnumeratedName(specPtr->type, *(int *)fieldPtr));
    case QV_OPT_WINDOW: return handle ? Hold(Lang_WidgetOfWindow(interp, (QvWindow *)handle)) : NULL;
    case QV_OPT_CUSTOM: return PrintCustom(win, specPtr, widgRec);
    case QV_OPT_CALLBACK: return handle ? LangCallbackArg((LangCallback)handle) : NULL;
    case QV_OPT_LANG_VALUE: return handle ? Zel_ValueRefIncr((Arg)handle) : NULL;
    case QV_OPT_SCALAR_REF:
    case QV_OPT_HASH_REF:
    case QV_OPT_ARRAY_REF: return handle ? LangNewRef((Arg)handle) : NULL;
    case QV_OPT_WIDGET_OBJECT: return handle ? Hold(Lang_ObjectByName(interp, (const char *)handle)) : NULL;
    default: return TextValue("?? unknown type ??");
    }
}

/* A text item of a description: empty or absent texts are undefined. */
static Arg DescriptionText(const char *text) { return text != NULL && text[0] != '\0' ? LangNewStringValue(text) : NULL; }

/* The description of a row: its option name and database name (a
 * synonym), or those with the class, the default and the current value.
 * The items go to items[], each a new value or NULL; returns the count. */
static int FormatConfigInfo(LangInterp *interp, QvWindow *win, const Qv_ConfigSpec *specPtr, char *widgRec,
                            Arg *items) {
    items[0] = DescriptionText(specPtr->optionName);
    items[1] = DescriptionText(specPtr->databaseName);
    if (specPtr->type == QV_OPT_SYNONYM) return 2;
    items[2] = DescriptionText(specPtr->databaseClass);
    items[3] = DescriptionText(specPtr->defaultValue);
    items[4] = FormatConfigValue(interp, win, specPtr, widgRec);
    return 5;
}

/* Drops the references of described items. */
static void ReleaseItems(int count, Arg *items) {
    for (int i = 0; i < count; i++) Zel_ValueRefDecr(items[i]);
}

/*
 * Describes options in the result: with a name, the five items of its row
 * (a synonym's name describes the row it stands for); without, one list
 * per eligible named row in table order, synonyms as two-item lists.
 * Returns 0, or 1 with the lookup's message.
 */
int Qv_ConfigureInfo(LangInterp *interp, QvWindow *win, Qv_ConfigSpec *specs, char *widgRec,
                     const char *optionName, int flags) {
    InternTable(specs);
    CallFilter filter = FilterOf(win, flags);
    Zel_ResetResult(interp);
    Arg items[5];
    if (optionName != NULL) {
        Qv_ConfigSpec *specPtr = FindConfigSpec(interp, specs, optionName, strlen(optionName), filter, NULL);
        if (specPtr == NULL) return ZEL_ERROR;
        int count = FormatConfigInfo(interp, win, specPtr, widgRec, items);
        for (int i = 0; i < count; i++) Zel_AppendResultValue(interp, items[i]);
        ReleaseItems(count, items);
        return ZEL_OK;
    }
    for (Qv_ConfigSpec *specPtr = specs; specPtr->type != QV_OPT_END; specPtr++) {
        if (specPtr->optionName == NULL || !Eligible(specPtr, filter)) continue;
        int count = FormatConfigInfo(interp, win, specPtr, widgRec, items);
        Arg list = Zel_ListNew(count, items);
        ReleaseItems(count, items);
        Zel_AppendResultValue(interp, list);
        Zel_ValueRefDecr(list);
    }
    return ZEL_OK;
}

/* Sets the result to the current value of one option.  Returns 0, or 1
 * with the lookup's message. */
int Qv_ConfigureValue(LangInterp *interp, QvWindow *win, Qv_ConfigSpec *specs, char *widgRec,
                      const char *optionName, int flags) {
    InternTable(specs);
    Zel_ResetResult(interp);
    Qv_ConfigSpec *specPtr =
        FindConfigSpec(interp, specs, optionName, strlen(optionName), FilterOf(win, flags), NULL);
    if (specPtr == NULL) return ZEL_ERROR;
    Arg value = FormatConfigValue(interp, win, specPtr, widgRec);
    Zel_SetResultValue(interp, value);
    Zel_ValueRefDecr(value);
    return ZEL_OK;
}

/* Does a row of this type print without a procedure of the widget's own
 * (and so without running anything but the engine)? */
static int PrintsPlainly(int type) { return type >= QV_OPT_BOOLEAN && type < QV_OPT_END && type != QV_OPT_CUSTOM; }

/*
 * The quick getter of the command frame: the current value of an option
 * named by its whole name (or a synonym's), printed as Qv_ConfigureValue
 * would, into *valuePtr (a new value the caller owns; NULL for none), and
 * 1.  Returns 0, having printed nothing and left the result as it was, when
 * the name is an abbreviation, names no row, or its row prints through a
 * custom procedure: the caller then goes the general way, which says why.
 */
int QvPrintOptionQuick(LangInterp *interp, QvWindow *win, Qv_ConfigSpec *specs, char *widgRec, const char *name,
                       int flags, Arg *valuePtr) {
    if (!(specs->flags & QV_OPTF_INTERNED)) return 0; /* never configured: the general way interns it */
    int exact = 0;
    Qv_ConfigSpec *specPtr = FindConfigSpec(NULL, specs, name, strlen(name), FilterOf(win, flags), &exact);
    if (specPtr == NULL || !exact || !PrintsPlainly(specPtr->type)) return 0;
    *valuePtr = FormatConfigValue(interp, win, specPtr, widgRec);
    return 1;
}

/*
 * Releases what the record's option fields hold, on every row (continuation
 * rows too) whose flags contain all the need bits, and sets the fields to
 * none.  No depth filter: both rows of a colour pair reach one field, and
 * the second finds it empty.
 */
void Qv_FreeOptions(Qv_ConfigSpec *specs, char *widgRec, Display *display, int needFlags) {
    for (Qv_ConfigSpec *specPtr = specs; specPtr->type != QV_OPT_END; specPtr++)
        if ((specPtr->flags & needFlags) == needFlags) ReleaseField(specPtr->type, widgRec + specPtr->offset, display);
}
