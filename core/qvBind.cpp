/*
 * Bindings: binding tables, the parsing and printing of event patterns, and
 * the dispatch of an event to the most specific matching sequence of each
 * binding tag.
 *
 * A binding table keeps a ring of the 30 most recent events and two hash
 * tables: sequences by {object, type, detail} of their newest event (so that
 * only sequences that can end with an event are examined) and by object.
 * Each application has one table, a binding state and a virtual event table
 * (qvVirtual.cpp); widgets may make tables of their own.
 *
 * Actions may run nested loops, delete bindings, tables or windows: a
 * sequence counts the runs of its action and is only marked while one runs;
 * an action replaced while it runs is freed when the run ends; each dispatch
 * with matches is on the application's pending list, so a dying window stops
 * the actions still due for it; the binding state is preserved meanwhile.
 */
#include <iterator>
#include <ctype.h>
#include <string.h>
#include "qvBindInt.h"
#include "qvKeysym.h"
#include "qvCallback.h"
#include "qvEventObj.h"
#include "qvMenu.h"

/* Double and Triple: the pattern repeats. */
#define MOD_DOUBLE 1
#define MOD_TRIPLE 2

/* Copies of a field of a pattern: at most this many bytes, NUL included. */
#define FIELD_SIZE 48

/* Double and triple clicks: the newest event within this of the others. */
#define NEARBY_PIXELS 5
#define NEARBY_MS 500

/* Matched actions and binding tags kept on the stack before allocating. */
#define INLINE_MATCHES 5
#define INLINE_TAGS 20

struct QvBindingTable {
    XEvent eventRing[QV_EVENT_RING_SIZE];     /* every type -1 at first */
    QvDetail detailRing[QV_EVENT_RING_SIZE];  /* the detail of each */
    int curEvent;                             /* the newest event */
    QvPatternTable patternTable;              /* QvPatternKey -> QvPatSeq list */
    Zel_HashTable objectTable;                /* object -> its sequences, newest first */
    LangInterp *interp;
};

typedef struct ModInfo {
    const char *name;
    int mask;
    int flags; /* MOD_DOUBLE, MOD_TRIPLE */
} ModInfo;

/* Modifier names; printing takes the first name of each bit. */
static const ModInfo modArray[] = {
    {"Control", ControlMask, 0}, {"Shift", ShiftMask, 0},     {"Lock", LockMask, 0},
    {"Meta", QV_META_MASK, 0},   {"M", QV_META_MASK, 0},      {"Alt", QV_ALT_MASK, 0},
    {"B1", Button1Mask, 0},      {"Button1", Button1Mask, 0}, {"B2", Button2Mask, 0},
    {"Button2", Button2Mask, 0}, {"B3", Button3Mask, 0},      {"Button3", Button3Mask, 0},
    {"B4", Button4Mask, 0},      {"Button4", Button4Mask, 0}, {"B5", Button5Mask, 0},
    {"Button5", Button5Mask, 0}, {"Mod1", Mod1Mask, 0},       {"M1", Mod1Mask, 0},
    {"Command", Mod1Mask, 0},    {"Mod2", Mod2Mask, 0},       {"M2", Mod2Mask, 0},
    {"Option", Mod2Mask, 0},     {"Mod3", Mod3Mask, 0},       {"M3", Mod3Mask, 0},
    {"Mod4", Mod4Mask, 0},       {"M4", Mod4Mask, 0},         {"Mod5", Mod5Mask, 0},
    {"M5", Mod5Mask, 0},         {"Double", 0, MOD_DOUBLE},   {"Triple", 0, MOD_TRIPLE},
    {"Any", 0, 0},
};

typedef struct EventInfo {
    const char *name;
    int type;
    unsigned long eventMask; /* what a binding of this type needs */
} EventInfo;

/* Event type names; printing takes the first name of each type. */
static const EventInfo eventArray[] = {
    {"Key", KeyPress, KeyPressMask},
    {"KeyPress", KeyPress, KeyPressMask},
    {"KeyRelease", KeyRelease, KeyPressMask | KeyReleaseMask},
    {"Button", ButtonPress, ButtonPressMask},
    {"ButtonPress", ButtonPress, ButtonPressMask},
    {"ButtonRelease", ButtonRelease, ButtonPressMask | ButtonReleaseMask},
    {"Motion", MotionNotify, ButtonPressMask | PointerMotionMask},
    {"Enter", EnterNotify, EnterWindowMask},
    {"Leave", LeaveNotify, LeaveWindowMask},
    {"FocusIn", FocusIn, FocusChangeMask},
    {"FocusOut", FocusOut, FocusChangeMask},
    {"Expose", Expose, ExposureMask},
    {"Visibility", VisibilityNotify, VisibilityChangeMask},
    {"Destroy", DestroyNotify, StructureNotifyMask},
    {"Unmap", UnmapNotify, StructureNotifyMask},
    {"Map", MapNotify, StructureNotifyMask},
    {"Reparent", ReparentNotify, StructureNotifyMask},
    {"Configure", ConfigureNotify, StructureNotifyMask},
    {"Gravity", GravityNotify, StructureNotifyMask},
    {"Circulate", CirculateNotify, StructureNotifyMask},
    {"Property", PropertyNotify, PropertyChangeMask},
    {"Colormap", ColormapNotify, ColormapChangeMask},
    {"Activate", ActivateNotify, ActivateMask},
    {"Deactivate", DeactivateNotify, ActivateMask},
};

static const unsigned char categoryOfType[QV_LASTEVENT] = {
    QV_CAT_NONE,      QV_CAT_NONE,     QV_CAT_KEY,        QV_CAT_KEY,      QV_CAT_BUTTON,    QV_CAT_BUTTON,
    QV_CAT_MOTION,    QV_CAT_CROSSING, QV_CAT_CROSSING,   QV_CAT_FOCUS,    QV_CAT_FOCUS,     QV_CAT_NONE,
    QV_CAT_EXPOSE,    QV_CAT_EXPOSE,   QV_CAT_NONE,       QV_CAT_VISIBILITY, QV_CAT_CREATE,  QV_CAT_DESTROY,
    QV_CAT_UNMAP,     QV_CAT_MAP,      QV_CAT_NONE,       QV_CAT_REPARENT, QV_CAT_CONFIGURE, QV_CAT_NONE,
    QV_CAT_GRAVITY,   QV_CAT_NONE,     QV_CAT_CIRCULATE,  QV_CAT_NONE,     QV_CAT_PROPERTY,  QV_CAT_NONE,
    QV_CAT_NONE,      QV_CAT_NONE,     QV_CAT_COLORMAP,   QV_CAT_NONE,     QV_CAT_NONE,      QV_CAT_VIRTUAL,
    QV_CAT_ACTIVATE,  QV_CAT_ACTIVATE,
};


static int tablesBuilt = 0;
static Zel_HashTable modTable;   /* name -> const ModInfo * */
static Zel_HashTable eventTable; /* name -> const EventInfo * */

/* Builds the name tables once per process. */
static void BuildNameTables(void) {
    if (tablesBuilt) return;
    tablesBuilt = 1;
    int isNew;
    Zel_InitHashTable(&modTable, ZEL_STRING_KEYS);
    for (int i = 0; i < int(std::size(modArray)); i++)
        Zel_SetHashValue(Zel_CreateHashEntry(&modTable, modArray[i].name, &isNew), &modArray[i]);
    Zel_InitHashTable(&eventTable, ZEL_STRING_KEYS);
    for (int i = 0; i < int(std::size(eventArray)); i++)
        Zel_SetHashValue(Zel_CreateHashEntry(&eventTable, eventArray[i].name, &isNew), &eventArray[i]);
}

int QvEventCategory(int type) {
    return type >= 0 && type < QV_LASTEVENT ? (int)categoryOfType[type] : (int)QV_CAT_NONE;
}

/* ---- parsing ---- */

/* Copies the field at p (up to white space, "-" or ">", at most size - 1
 * bytes) into copy and returns the position after it. */
static const char *GetField(const char *p, char *copy, int size) {
    while (*p != '\0' && !isspace((unsigned char)*p) && *p != '>' && *p != '-' && size > 1) {
        *copy++ = *p++;
        size--;
    }
    *copy = '\0';
    return p;
}

static const char *SkipDashesAndSpace(const char *p) {
    while (*p == '-' || isspace((unsigned char)*p)) p++;
    return p;
}

/* Replaces the result with the texts given (NULL-terminated). */
static void SetError(LangInterp *interp, const char *text, const char *more, const char *end) {
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, text, more, end, NULL);
}

/* A single character: one key press. */
static int ParseCharacter(LangInterp *interp, const char **stringPtr, QvPattern *patPtr, unsigned long *maskPtr) {
    const char *p = *stringPtr;
    char text[2] = {*p, '\0'};
    KeySym keysym = QvStringToKeysym(text);
    if (keysym == NoSymbol) {
        if (!isprint((unsigned char)*p)) {
            char message[40];
            snprintf(message, sizeof message, "bad ASCII character 0x%x", (unsigned char)*p);
            SetError(interp, message, NULL, NULL);
            return 0;
        }
        keysym = (unsigned char)*p;
    }
    patPtr->eventType = KeyPress;
    patPtr->detail.keysym = keysym;
    *maskPtr |= KeyPressMask;
    *stringPtr = p + 1;
    return 1;
}

/* <<name>>: a virtual event; *stringPtr is at the first "<". */
static int ParseVirtual(LangInterp *interp, const char **stringPtr, QvPattern *patPtr, unsigned long *maskPtr) {
    const char *name = *stringPtr + 2;
    const char *end = strchr(name, '>');
    if (end == name) {
        SetError(interp, "virtual event \"<<>>\" is badly formed", NULL, NULL);
        return 0;
    }
    if (end == NULL || end[1] != '>') {
        SetError(interp, "missing \">\" in virtual binding", NULL, NULL);
        return 0;
    }
    size_t length = (size_t)(end - name);
    char space[64]; /* room for most names: every generate parses one */
    char *copy = length < sizeof space ? space : (char *)Zel_MemAlloc((long)length + 1);
    memcpy(copy, name, length);
    copy[length] = '\0';
    patPtr->eventType = VirtualEvent;
    patPtr->detail.name = Qv_InternString(copy);
    if (copy != space) Zel_MemFree(copy);
    *maskPtr |= VirtualEventMask;
    *stringPtr = end + 2;
    return 1;
}

/* The detail field of a <...> description; hasType and category tell
 * whether an event type came before it.  0 with the error on failure. */
static int ParseDetail(LangInterp *interp, const char *field, int hasType, int category, QvPattern *patPtr,
                       unsigned long *maskPtr) {
    int isButton = field[0] >= '1' && field[0] <= '5' && field[1] == '\0';
    if (isButton && category != QV_CAT_KEY) {
        if (!hasType) {
            patPtr->eventType = ButtonPress;
            *maskPtr = ButtonPressMask;
        } else if (category != QV_CAT_BUTTON) {
            SetError(interp, "specified button \"", field, "\" for non-button event");
            return 0;
        }
        patPtr->detail.button = (unsigned long)(field[0] - '0');
        return 1;
    }
    KeySym keysym = QvStringToKeysym(field);
    if (keysym == NoSymbol) {
        SetError(interp, "bad event type or keysym \"", field, "\"");
        return 0;
    }
    if (!hasType) {
        patPtr->eventType = KeyPress;
        *maskPtr = KeyPressMask;
    } else if (category != QV_CAT_KEY) {
        SetError(interp, "specified keysym \"", field, "\" for non-key event");
        return 0;
    }
    patPtr->detail.keysym = keysym;
    return 1;
}

/* The closing ">" of a description at p; returns the position after it,
 * or NULL with the error. */
static const char *ParseClose(LangInterp *interp, const char *p) {
    p = SkipDashesAndSpace(p);
    if (*p == '>') return p + 1;
    while (*p != '\0') {
        p++;
        if (*p == '>') {
            SetError(interp, "extra characters after detail in binding", NULL, NULL);
            return NULL;
        }
    }
    SetError(interp, "missing \">\" in binding", NULL, NULL);
    return NULL;
}

int QvParseEventDescription(LangInterp *interp, const char **stringPtr, QvPattern *patPtr,
                            unsigned long *eventMaskPtr) {
    BuildNameTables();
    patPtr->eventType = -1;
    patPtr->needMods = 0;
    patPtr->detail.word = 0;
    const char *p = *stringPtr;
    if (*p != '<') return ParseCharacter(interp, stringPtr, patPtr, eventMaskPtr);
    if (p[1] == '<') return ParseVirtual(interp, stringPtr, patPtr, eventMaskPtr);

    char field[FIELD_SIZE];
    int count = 1;
    p++;
    for (;;) {
        p = GetField(p, field, FIELD_SIZE);
        if (*p == '>') break; /* <Control-M> is Control with the keysym M */
        Zel_HashEntry *hPtr = Zel_FindHashEntry(&modTable, field);
        if (hPtr == NULL) break;
        const ModInfo *mod = (const ModInfo *)Zel_GetHashValue(hPtr);
        patPtr->needMods |= mod->mask;
        if (mod->flags & MOD_DOUBLE) count = 2;
        if (mod->flags & MOD_TRIPLE) count = 3;
        p = SkipDashesAndSpace(p);
    }
    unsigned long eventMask = 0;
    int hasType = 0, category = QV_CAT_NONE;
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&eventTable, field);
    if (hPtr != NULL) {
        const EventInfo *info = (const EventInfo *)Zel_GetHashValue(hPtr);
        patPtr->eventType = info->type;
        eventMask = info->eventMask;
        hasType = 1;
        category = QvEventCategory(info->type);
        p = GetField(SkipDashesAndSpace(p), field, FIELD_SIZE);
    }
    if (field[0] != '\0') {
        if (!ParseDetail(interp, field, hasType, category, patPtr, &eventMask)) return 0;
    } else if (!hasType) {
        SetError(interp, "no event type or button # or keysym", NULL, NULL);
        return 0;
    }
    p = ParseClose(interp, p);
    if (p == NULL) return 0;
    *stringPtr = p;
    *eventMaskPtr |= eventMask;
    return count;
}

/* Parses the sequence into pats, filled from the end (the newest event
 * first); returns the number of patterns or -1 with the error. */
static int ParseSequence(LangInterp *interp, const char *eventString, int allowVirtual, QvPattern *pats,
                         int *flagsPtr, unsigned long *maskPtr) {
    const char *p = eventString;
    int numPats = 0, virtualFound = 0;
    QvPattern *patPtr = &pats[QV_EVENT_RING_SIZE - 1];
    for (; numPats < QV_EVENT_RING_SIZE; numPats++, patPtr--) {
        while (isspace((unsigned char)*p)) p++;
        if (*p == '\0') break;
        int count = QvParseEventDescription(interp, &p, patPtr, maskPtr);
        if (count == 0) return -1;
        if (*maskPtr & VirtualEventMask) {
            if (!allowVirtual) {
                SetError(interp, "virtual event not allowed in definition of another virtual event", NULL, NULL);
                return -1;
            }
            virtualFound = 1;
        }
        /* Double and Triple repeat the pattern, as far as there is room */
        for (int extra = 1; extra < count && numPats < QV_EVENT_RING_SIZE - 1; extra++) {
            *flagsPtr |= QV_PAT_NEARBY;
            patPtr[-1] = patPtr[0];
            patPtr--;
            numPats++;
        }
    }
    if (numPats == 0) {
        SetError(interp, "no events specified in binding", NULL, NULL);
        return -1;
    }
    if (numPats > 1 && virtualFound) {
        SetError(interp, "virtual events may not be composed", NULL, NULL);
        return -1;
    }
    return numPats;
}

void QvInitPatternTable(QvPatternTable *tablePtr) {
    Zel_InitHashTable(&tablePtr->entries, QV_PATTERN_KEY_WORDS);
    memset(tablePtr->objectsOfType, 0, sizeof tablePtr->objectsOfType);
}

void QvDeletePatternTable(QvPatternTable *tablePtr) { Zel_DeleteHashTable(&tablePtr->entries); }

/* The entry of a key, or NULL; keys the sketch never saw are not looked up. */
QV_HOT static Zel_HashEntry *FindPatternEntry(QvPatternTable *tablePtr, void *object, long type, uintptr_t detail) {
    if (!QvPatternTableMayHold(tablePtr, object, type)) return NULL;
    QvPatternKey key;
    memset(&key, 0, sizeof key);
    key.object = object;
    key.type = type;
    key.detail = detail;
    return Zel_FindHashEntry(&tablePtr->entries, &key);
}

QvPatSeq *QvFindSequence(LangInterp *interp, QvPatternTable *patternTable, void *object, const char *eventString,
                         int create, int allowVirtual, unsigned long *maskPtr) {
    QvPattern pats[QV_EVENT_RING_SIZE];
    memset(pats, 0, sizeof pats);
    int flags = 0;
    *maskPtr = 0;
    int numPats = ParseSequence(interp, eventString, allowVirtual, pats, &flags, maskPtr);
    if (numPats < 0) return NULL;
    QvPattern *first = &pats[QV_EVENT_RING_SIZE - numPats];
    QvPatternKey key;
    memset(&key, 0, sizeof key);
    key.object = object;
    key.type = first->eventType;
    key.detail = first->detail.word;
    int isNew;
    Zel_HashEntry *hPtr = Zel_CreateHashEntry(&patternTable->entries, &key, &isNew);
    size_t sequenceSize = (size_t)numPats * sizeof(QvPattern);
    if (!isNew) {
        for (QvPatSeq *psPtr = (QvPatSeq *)Zel_GetHashValue(hPtr); psPtr != NULL; psPtr = psPtr->nextSeqPtr)
            if (numPats == psPtr->numPats && (flags & QV_PAT_NEARBY) == (psPtr->flags & QV_PAT_NEARBY) &&
                memcmp(first, psPtr->pats, sequenceSize) == 0)
                return psPtr;
    }
    if (!create) {
        if (isNew) Zel_DeleteHashEntry(hPtr);
        return NULL;
    }
    if (key.type >= 0 && key.type < QV_LASTEVENT) patternTable->objectsOfType[key.type] |= QvObjectBit(object);
    QvPatSeq *psPtr = (QvPatSeq *)Zel_MemAlloc((long)(offsetof(QvPatSeq, pats) + sequenceSize));
    psPtr->numPats = numPats;
    psPtr->flags = flags;
    psPtr->nextSeqPtr = (QvPatSeq *)Zel_GetHashValue(hPtr);
    psPtr->hPtr = hPtr;
    memcpy(psPtr->pats, first, sequenceSize);
    Zel_SetHashValue(hPtr, psPtr);
    return psPtr;
}

/* ---- printing ---- */

/* Is the pattern printed as its bare character? */
static int IsBareCharacter(const QvPatSeq *psPtr, const QvPattern *patPtr) {
    KeySym k = patPtr->detail.keysym;
    return patPtr->eventType == KeyPress && !(psPtr->flags & QV_PAT_NEARBY) && patPtr->needMods == 0 && k < 128 &&
           isprint((int)k) && k != '<' && k != ' ';
}

/* Appends the modifier names of the mask, each followed by "-". */
static void AppendModifiers(int needMods, ZelDynString *dsPtr) {
    for (int i = 0; i < int(std::size(modArray)) && needMods != 0; i++) {
        if (!(modArray[i].mask & needMods)) continue;
        needMods &= ~modArray[i].mask;
        Zel_DynStringAppend(dsPtr, modArray[i].name, -1);
        Zel_DynStringAppend(dsPtr, "-", 1);
    }
}

/* Appends the type name and the detail of a pattern. */
static void AppendTypeAndDetail(const QvPattern *patPtr, ZelDynString *dsPtr) {
    for (int i = 0; i < int(std::size(eventArray)); i++) {
        if (eventArray[i].type != patPtr->eventType) continue;
        Zel_DynStringAppend(dsPtr, eventArray[i].name, -1);
        if (patPtr->detail.word != 0) Zel_DynStringAppend(dsPtr, "-", 1);
        break;
    }
    if (patPtr->detail.word == 0) return;
    if (QvEventCategory(patPtr->eventType) == QV_CAT_KEY) {
        const char *name = QvKeysymToString(patPtr->detail.keysym);
        if (name != NULL) Zel_DynStringAppend(dsPtr, name, -1);
    } else {
        char number[24];
        snprintf(number, sizeof number, "%lu", patPtr->detail.button);
        Zel_DynStringAppend(dsPtr, number, -1);
    }
}

void QvGetPatternString(QvPatSeq *psPtr, ZelDynString *dsPtr) {
    BuildNameTables();
    for (int left = psPtr->numPats; left > 0; left--) {
        const QvPattern *patPtr = &psPtr->pats[left - 1];
        if (IsBareCharacter(psPtr, patPtr)) {
            char c = (char)patPtr->detail.keysym;
            Zel_DynStringAppend(dsPtr, &c, 1);
            continue;
        }
        if (patPtr->eventType == VirtualEvent) {
            Zel_DynStringAppend(dsPtr, "<<", 2);
            Zel_DynStringAppend(dsPtr, patPtr->detail.name, -1);
            Zel_DynStringAppend(dsPtr, ">>", 2);
            continue;
        }
        Zel_DynStringAppend(dsPtr, "<", 1);
        if ((psPtr->flags & QV_PAT_NEARBY) && left > 1 && memcmp(patPtr, patPtr - 1, sizeof(QvPattern)) == 0) {
            left--;
            patPtr--;
            if (left > 1 && memcmp(patPtr, patPtr - 1, sizeof(QvPattern)) == 0) {
                left--;
                patPtr--;
                Zel_DynStringAppend(dsPtr, "Triple-", 7);
            } else {
                Zel_DynStringAppend(dsPtr, "Double-", 7);
            }
        }
        AppendModifiers(patPtr->needMods, dsPtr);
        AppendTypeAndDetail(patPtr, dsPtr);
        Zel_DynStringAppend(dsPtr, ">", 1);
    }
}

/* ---- sequences ---- */

/* Frees a sequence that no list holds and no run uses: its deferred
 * actions, its action's data, its owner list and itself. */
static void FreeSequence(QvPatSeq *psPtr) {
    while (psPtr->deferPtr != NULL) {
        QvDeferredFree *d = psPtr->deferPtr;
        psPtr->deferPtr = d->nextPtr;
        d->freeProc(d->clientData);
        Zel_MemFree(d);
    }
    if (psPtr->freeProc != NULL) psPtr->freeProc(psPtr->clientData);
    if (psPtr->voPtr != NULL) Zel_MemFree(psPtr->voPtr);
    Zel_MemFree(psPtr);
}

/* Marks the sequence deleted and frees it unless an action of it runs. */
static void DiscardSequence(QvPatSeq *psPtr) {
    psPtr->flags |= QV_MARKED_DELETED;
    if (psPtr->refCount == 0) FreeSequence(psPtr);
}

/* The end of one run of the sequence's action. */
QV_HOT static void ReleaseSequence(QvPatSeq *psPtr) {
    if (--psPtr->refCount > 0) return;
    if (psPtr->flags & QV_MARKED_DELETED) {
        FreeSequence(psPtr);
        return;
    }
    while (psPtr->deferPtr != NULL) {
        QvDeferredFree *d = psPtr->deferPtr;
        psPtr->deferPtr = d->nextPtr;
        d->freeProc(d->clientData);
        Zel_MemFree(d);
    }
}

void QvUnlinkFromHashChain(QvPatSeq *psPtr, const char *panicMessage) {
    QvPatSeq *head = (QvPatSeq *)Zel_GetHashValue(psPtr->hPtr);
    if (head == psPtr) {
        if (psPtr->nextSeqPtr == NULL)
            Zel_DeleteHashEntry(psPtr->hPtr);
        else
            Zel_SetHashValue(psPtr->hPtr, psPtr->nextSeqPtr);
        return;
    }
    for (QvPatSeq *prev = head; prev != NULL; prev = prev->nextSeqPtr) {
        if (prev->nextSeqPtr == psPtr) {
            prev->nextSeqPtr = psPtr->nextSeqPtr;
            return;
        }
    }
    Zel_Panic("%s", panicMessage);
}

/* Gives the sequence its action; an earlier action is freed now, or when
 * its running ends. */
static void SetAction(QvPatSeq *psPtr, QvBindProc *proc, QvBindFreeProc *freeProc, void *clientData) {
    if (psPtr->freeProc != NULL) {
        if (psPtr->refCount > 0) {
            QvDeferredFree *d = (QvDeferredFree *)Zel_MemAlloc(sizeof(QvDeferredFree));
            d->freeProc = psPtr->freeProc;
            d->clientData = psPtr->clientData;
            d->nextPtr = psPtr->deferPtr;
            psPtr->deferPtr = d;
        } else {
            psPtr->freeProc(psPtr->clientData);
        }
    }
    psPtr->eventProc = proc;
    psPtr->freeProc = freeProc;
    psPtr->clientData = clientData;
}

/* Attaches an action to the object's sequence; the event mask, or 0 with
 * the error (the caller still owns clientData then). */
static unsigned long AttachAction(LangInterp *interp, QvBindingTable *bindPtr, void *object,
                                  const char *eventString, QvBindProc *proc, QvBindFreeProc *freeProc,
                                  void *clientData) {
    unsigned long mask;
    QvPatSeq *psPtr = QvFindSequence(interp, &bindPtr->patternTable, object, eventString, 1, 1, &mask);
    if (psPtr == NULL) return 0;
    if (psPtr->eventProc == NULL) {
        int isNew;
        Zel_HashEntry *hPtr = Zel_CreateHashEntry(&bindPtr->objectTable, (char *)object, &isNew);
        psPtr->nextObjPtr = isNew ? NULL : (QvPatSeq *)Zel_GetHashValue(hPtr);
        Zel_SetHashValue(hPtr, psPtr);
    }
    SetAction(psPtr, proc, freeProc, clientData);
    return mask;
}

static void FreeCallbackData(void *clientData) { LangCallbackFree((LangCallback)clientData); }

/* ---- the table interface ---- */

Qv_BindingTable Qv_CreateBindingTable(LangInterp *interp) {
    QvBindingTable *bindPtr = (QvBindingTable *)Zel_MemAlloc(sizeof(QvBindingTable));
    for (int i = 0; i < QV_EVENT_RING_SIZE; i++) bindPtr->eventRing[i].type = -1;
    bindPtr->curEvent = 0;
    QvInitPatternTable(&bindPtr->patternTable);
    Zel_InitHashTable(&bindPtr->objectTable, ZEL_ONE_WORD_KEYS);
    bindPtr->interp = interp;
    return bindPtr;
}

void Qv_DeleteBindingTable(Qv_BindingTable bindPtr) {
    Zel_HashSearch search;
    for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&bindPtr->patternTable.entries, &search); hPtr != NULL;
         hPtr = Zel_NextHashEntry(&search)) {
        QvPatSeq *next;
        for (QvPatSeq *psPtr = (QvPatSeq *)Zel_GetHashValue(hPtr); psPtr != NULL; psPtr = next) {
            next = psPtr->nextSeqPtr;
            DiscardSequence(psPtr);
        }
    }
    QvDeletePatternTable(&bindPtr->patternTable);
    Zel_DeleteHashTable(&bindPtr->objectTable);
    Zel_MemFree(bindPtr);
}

unsigned long Qv_CreateBinding(LangInterp *interp, Qv_BindingTable bindPtr, void *object, const char *eventString,
                               Arg command, int append) {
    (void)append; /* a callback replaces the earlier one */
    /* made first: making it may croak, and the table must not be left with
     * a sequence without action */
    LangCallback cb = LangMakeCallback(command);
    unsigned long mask = AttachAction(interp, bindPtr, object, eventString, LangEventCallback, FreeCallbackData, cb);
    if (mask == 0) LangCallbackFree(cb);
    return mask;
}

unsigned long QvCreateBindingProcedure(LangInterp *interp, Qv_BindingTable bindPtr, void *object,
                                       const char *eventString, QvBindProc *proc, QvBindFreeProc *freeProc,
                                       void *clientData) {
    return AttachAction(interp, bindPtr, object, eventString, proc, freeProc, clientData);
}

int Qv_DeleteBinding(LangInterp *interp, Qv_BindingTable bindPtr, void *object, const char *eventString) {
    unsigned long mask;
    QvPatSeq *psPtr = QvFindSequence(interp, &bindPtr->patternTable, object, eventString, 0, 1, &mask);
    if (psPtr == NULL) {
        Zel_ResetResult(interp);
        return ZEL_OK;
    }
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&bindPtr->objectTable, (char *)object);
    if (hPtr == NULL) Zel_Panic("Qv_DeleteBinding couldn't find object table entry");
    QvPatSeq *head = (QvPatSeq *)Zel_GetHashValue(hPtr);
    if (head == psPtr) {
        Zel_SetHashValue(hPtr, psPtr->nextObjPtr);
    } else {
        QvPatSeq *prev = head;
        while (prev != NULL && prev->nextObjPtr != psPtr) prev = prev->nextObjPtr;
        if (prev == NULL) Zel_Panic("Qv_DeleteBinding couldn't find on object list");
        prev->nextObjPtr = psPtr->nextObjPtr;
    }
    QvUnlinkFromHashChain(psPtr, "Qv_DeleteBinding couldn't find on hash chain");
    DiscardSequence(psPtr);
    return ZEL_OK;
}

Arg Qv_GetBinding(LangInterp *interp, Qv_BindingTable bindPtr, void *object, const char *eventString) {
    unsigned long mask;
    QvPatSeq *psPtr = QvFindSequence(interp, &bindPtr->patternTable, object, eventString, 0, 1, &mask);
    if (psPtr == NULL) return NULL;
    if (psPtr->eventProc == LangEventCallback) return LangCallbackArg((LangCallback)psPtr->clientData);
    return Zel_ValueNewString("", 0);
}

void Qv_GetAllBindings(LangInterp *interp, Qv_BindingTable bindPtr, void *object) {
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&bindPtr->objectTable, (char *)object);
    if (hPtr == NULL) return;
    for (QvPatSeq *psPtr = (QvPatSeq *)Zel_GetHashValue(hPtr); psPtr != NULL; psPtr = psPtr->nextObjPtr) {
        ZelDynString ds;
        Zel_DynStringInit(&ds);
        QvGetPatternString(psPtr, &ds);
        Zel_AppendElement(interp, Zel_DynStringValue(&ds));
        Zel_DynStringFree(&ds);
    }
}

void Qv_DeleteAllBindings(Qv_BindingTable bindPtr, void *object) {
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&bindPtr->objectTable, (char *)object);
    if (hPtr == NULL) return;
    QvPatSeq *next;
    for (QvPatSeq *psPtr = (QvPatSeq *)Zel_GetHashValue(hPtr); psPtr != NULL; psPtr = next) {
        next = psPtr->nextObjPtr;
        QvUnlinkFromHashChain(psPtr, "Qv_DeleteAllBindings couldn't find on hash chain");
        DiscardSequence(psPtr);
    }
    Zel_DeleteHashEntry(hPtr);
}

/* ---- the event ring ---- */

static int IsModifierKey(const QvDisplay *dispPtr, unsigned int keycode) {
    for (int i = 0; i < dispPtr->numModKeyCodes; i++)
        if (dispPtr->modKeyCodes[i] == keycode) return 1;
    return 0;
}

/* The state of the event's own layout (0 for events without one). */
static unsigned int EventState(const XEvent *e) {
    switch (QvEventCategory(e->type)) {
    case QV_CAT_KEY: return e->xkey.state;
    case QV_CAT_BUTTON: return e->xbutton.state;
    case QV_CAT_MOTION: return e->xmotion.state;
    case QV_CAT_VIRTUAL: return e->xvirtual.state;
    case QV_CAT_CROSSING: return e->xcrossing.state;
    default: return 0;
    }
}

/* Root position and time of the event's own layout (0 without one). */
static void EventPlace(const XEvent *e, int *xRoot, int *yRoot, Time *time) {
    *xRoot = *yRoot = 0;
    *time = 0;
    switch (QvEventCategory(e->type)) {
    case QV_CAT_KEY:
    case QV_CAT_BUTTON:
    case QV_CAT_MOTION: *xRoot = e->xkey.x_root, *yRoot = e->xkey.y_root, *time = e->xkey.time; break;
    case QV_CAT_VIRTUAL:
        *xRoot = e->xvirtual.x_root, *yRoot = e->xvirtual.y_root, *time = e->xvirtual.time;
        break;
    case QV_CAT_CROSSING:
        *xRoot = e->xcrossing.x_root, *yRoot = e->xcrossing.y_root, *time = e->xcrossing.time;
        break;
    default: break;
    }
}

/* The detail of an event, read from its category's own field. */
static QvDetail EventDetail(QvDisplay *dispPtr, XEvent *e) {
    QvDetail detail;
    detail.word = 0;
    switch (QvEventCategory(e->type)) {
    case QV_CAT_KEY: detail.keysym = KeysymOfEvent(dispPtr, e); break;
    case QV_CAT_BUTTON: detail.button = e->xbutton.button; break;
    case QV_CAT_VIRTUAL: detail.name = e->xvirtual.name; break;
    default: break;
    }
    return detail;
}

static int RingBefore(int index) { return index == 0 ? QV_EVENT_RING_SIZE - 1 : index - 1; }

/* Enters the event as the newest of the ring: motion overwrites motion,
 * and the auto-repeat of a held modifier key overwrites its press. */
static void EnterRing(QvBindingTable *bindPtr, const QvDisplay *dispPtr, const XEvent *e) {
    XEvent *ring = bindPtr->eventRing;
    int cur = bindPtr->curEvent;
    if (e->type == MotionNotify && ring[cur].type == MotionNotify) {
        ring[cur] = *e;
        return;
    }
    if (e->type == KeyPress && IsModifierKey(dispPtr, e->xkey.keycode)) {
        int prev = RingBefore(cur);
        if (ring[cur].type == KeyRelease && ring[cur].xkey.keycode == e->xkey.keycode &&
            ring[prev].type == KeyPress && ring[prev].xkey.keycode == e->xkey.keycode) {
            ring[cur].type = -1;
            bindPtr->curEvent = prev;
            ring[prev] = *e;
            return;
        }
    }
    bindPtr->curEvent = (cur + 1) % QV_EVENT_RING_SIZE;
    ring[bindPtr->curEvent] = *e;
}

/* ---- matching ---- */

enum { EVENT_MATCHES, EVENT_SKIPPED, SEQUENCE_FAILS };

/* The state bits a pattern needs, with Meta and Alt as the display has them. */
static unsigned int NeededState(const QvDisplay *dispPtr, int needMods) {
    unsigned int mask = (unsigned int)needMods;
    if ((mask & QV_META_MASK) && dispPtr->metaModMask != 0) mask = (mask & ~QV_META_MASK) | dispPtr->metaModMask;
    if ((mask & QV_ALT_MASK) && dispPtr->altModMask != 0) mask = (mask & ~QV_ALT_MASK) | dispPtr->altModMask;
    return mask;
}

/* Is the event close enough to the newest one for a double or triple? */
static int IsNearby(const XEvent *newest, const XEvent *e) {
    int x0, y0, x1, y1;
    Time t0, t1;
    EventPlace(newest, &x0, &y0, &t0);
    EventPlace(e, &x1, &y1, &t1);
    return x0 >= x1 - NEARBY_PIXELS && x0 <= x1 + NEARBY_PIXELS && y0 >= y1 - NEARBY_PIXELS &&
           y0 <= y1 + NEARBY_PIXELS && (long)(t0 - t1) <= NEARBY_MS;
}

/* Matches one remembered event against the next pattern of a sequence. */
static int MatchEvent(const QvDisplay *dispPtr, const QvPatSeq *psPtr, const QvPattern *patPtr,
                      const XEvent *newest, const XEvent *e, QvDetail detail) {
    int patCat = QvEventCategory(patPtr->eventType), eventCat = QvEventCategory(e->type);
    if (e->type != patPtr->eventType) {
        /* other events may come between, but a button between keys, or a
         * key that is no modifier between buttons, breaks the sequence */
        if (patCat == QV_CAT_KEY && eventCat == QV_CAT_BUTTON) return SEQUENCE_FAILS;
        if (patCat == QV_CAT_BUTTON && eventCat == QV_CAT_KEY)
            return IsModifierKey(dispPtr, e->xkey.keycode) ? EVENT_SKIPPED : SEQUENCE_FAILS;
        return EVENT_SKIPPED;
    }
    if (e->xany.window != newest->xany.window) return SEQUENCE_FAILS;
    if (patPtr->detail.word != 0 && patPtr->detail.word != detail.word) {
        /* a Shift pressed between the keys of "aD" is no obstacle */
        if (e->type == KeyPress && IsModifierKey(dispPtr, e->xkey.keycode)) return EVENT_SKIPPED;
        return SEQUENCE_FAILS;
    }
    unsigned int need = NeededState(dispPtr, patPtr->needMods);
    if ((EventState(e) & need) != need) return SEQUENCE_FAILS;
    if ((psPtr->flags & QV_PAT_NEARBY) && !IsNearby(newest, e)) return SEQUENCE_FAILS;
    return EVENT_MATCHES;
}

/* Do the ring's events, newest first, match the sequence's patterns? */
static int RingMatches(const QvDisplay *dispPtr, const QvBindingTable *bindPtr, const QvPatSeq *psPtr) {
    const XEvent *newest = &bindPtr->eventRing[bindPtr->curEvent];
    int index = bindPtr->curEvent, patIndex = 0;
    for (int used = 0; patIndex < psPtr->numPats; used++, index = RingBefore(index)) {
        if (used >= QV_EVENT_RING_SIZE) return 0;
        int verdict = MatchEvent(dispPtr, psPtr, &psPtr->pats[patIndex], newest, &bindPtr->eventRing[index],
                                 bindPtr->detailRing[index]);
        if (verdict == SEQUENCE_FAILS) return 0;
        if (verdict == EVENT_MATCHES) patIndex++;
    }
    return 1;
}

/* The object's binding of one of the virtual events the physical sequence
 * defines (the first in owner order), or NULL. */
static QvPatSeq *VirtualSource(QvBindingTable *bindPtr, const QvPatSeq *psPtr, void *object) {
    const QvVirtualOwners *voPtr = psPtr->voPtr;
    if (voPtr == NULL) return NULL;
    for (int i = 0; i < voPtr->numOwners; i++) {
        Zel_HashEntry *owner = voPtr->owners[i];
        uintptr_t name = (uintptr_t)Zel_GetHashKey(owner->tablePtr, owner);
        Zel_HashEntry *hPtr = FindPatternEntry(&bindPtr->patternTable, object, VirtualEvent, name);
        if (hPtr == NULL) continue;
        QvPatSeq *source = (QvPatSeq *)Zel_GetHashValue(hPtr);
        if (source->numPats != 1 || source->nextSeqPtr != NULL)
            Zel_Panic("MatchPattern: badly constructed virtual event");
        return source;
    }
    return NULL;
}

/* Is the matching sequence more specific than the best so far? */
static int IsBetter(const QvPatSeq *matchPtr, const QvPatSeq *bestPtr) {
    if (bestPtr == NULL) return 1;
    if (matchPtr->numPats != bestPtr->numPats) return matchPtr->numPats > bestPtr->numPats;
    for (int i = 0; i < matchPtr->numPats; i++) {
        const QvPattern *p = &matchPtr->pats[i], *b = &bestPtr->pats[i];
        if (p->detail.word != b->detail.word) return b->detail.word == 0;
        if (p->needMods != b->needMods) {
            if ((p->needMods & b->needMods) == b->needMods) return 1;
            if ((p->needMods & b->needMods) == p->needMods) return 0;
        }
    }
    return 0;
}

/*
 * The best match among the list and bestPtr.  With an object the list is
 * of physical definitions of virtual events, and a match counts only when
 * the object binds one of them.  *sourcePtr receives the sequence whose
 * action the best match runs.
 */
QV_HOT static QvPatSeq *MatchList(const QvDisplay *dispPtr, QvBindingTable *bindPtr, QvPatSeq *psPtr, QvPatSeq *bestPtr,
                           void *object, QvPatSeq **sourcePtr) {
    for (; psPtr != NULL; psPtr = psPtr->nextSeqPtr) {
        if (!RingMatches(dispPtr, bindPtr, psPtr)) continue;
        QvPatSeq *source = object != NULL ? VirtualSource(bindPtr, psPtr, object) : psPtr;
        if (source == NULL || !IsBetter(psPtr, bestPtr)) continue;
        bestPtr = psPtr;
        *sourcePtr = source;
    }
    return bestPtr;
}

/* MatchList, inline for the empty lists most objects have: every event
 * asks each of its objects for up to four lists. */
static inline QvPatSeq *MatchPatterns(const QvDisplay *dispPtr, QvBindingTable *bindPtr, QvPatSeq *psPtr,
                                      QvPatSeq *bestPtr, void *object, QvPatSeq **sourcePtr) {
    return psPtr == NULL ? bestPtr : MatchList(dispPtr, bindPtr, psPtr, bestPtr, object, sourcePtr);
}

/* The list of sequences of a pattern-table key, or NULL. */
static QvPatSeq *SequencesOf(QvPatternTable *table, void *object, int type, uintptr_t detail) {
    Zel_HashEntry *hPtr = FindPatternEntry(table, object, type, detail);
    return hPtr != NULL ? (QvPatSeq *)Zel_GetHashValue(hPtr) : NULL;
}

/* The action an object runs for the newest event, or NULL: its physical
 * bindings, then the virtual ones, first for the detail, then for any. */
static QvPatSeq *BestSource(const QvDisplay *dispPtr, QvBindingTable *bindPtr, void *object, int type,
                            QvDetail detail, QvPatSeq *vDetail, QvPatSeq *vAny) {
    QvPatSeq *source = NULL;
    QvPatSeq *best = MatchPatterns(dispPtr, bindPtr, SequencesOf(&bindPtr->patternTable, object, type, detail.word),
                                   NULL, NULL, &source);
    best = MatchPatterns(dispPtr, bindPtr, vDetail, best, object, &source);
    /* a virtual event always has its name as detail: there are no
     * sequences of one without it to look for */
    if (best == NULL && detail.word != 0 && type != VirtualEvent) {
        best = MatchPatterns(dispPtr, bindPtr, SequencesOf(&bindPtr->patternTable, object, type, 0), best, NULL,
                             &source);
        best = MatchPatterns(dispPtr, bindPtr, vAny, best, object, &source);
    }
    if (best == NULL) return NULL;
    if (source->eventProc == NULL) Zel_Panic("Qv_BindEvent: missing command");
    return source;
}

/* ---- dispatch ---- */

/* A growing array of matched sequences, inline at first; once the actions
 * are about to run, each holds one reference to its sequence until it has
 * run (or been skipped). */
typedef struct Matches {
    QvPatSeq **items;
    int count, room;
    int next; /* the first match still holding its reference */
    QvPatSeq *space[INLINE_MATCHES];
} Matches;

static void AddMatch(Matches *m, QvPatSeq *psPtr) {
    if (m->count == m->room) {
        QvPatSeq **grown = (QvPatSeq **)Zel_MemAlloc((long)(2 * m->room * sizeof(QvPatSeq *)));
        memcpy(grown, m->items, (size_t)m->count * sizeof(QvPatSeq *));
        if (m->items != m->space) Zel_MemFree(m->items);
        m->items = grown;
        m->room *= 2;
    }
    m->items[m->count++] = psPtr;
}

/* Is the event one that bindings never see? */
static int IsIgnored(const XEvent *e) {
    if (e->type == EnterNotify || e->type == LeaveNotify) return e->xcrossing.detail == NotifyInferior;
    if (e->type == FocusIn || e->type == FocusOut) return e->xfocus.detail == NotifyInferior;
    return 0;
}

/* Makes the window's display and screen the dispatch's; 1 when they changed. */
static int SwitchTarget(QvBindInfo *info, QvWindow *win) {
    if (info->bindingDisplay == win->dispPtr && info->bindingScreen == win->screenNum) return 0;
    info->bindingDisplay = win->dispPtr;
    info->bindingScreen = win->screenNum;
    LangBindingTargetHook();
    return 1;
}

/* What one Qv_BindEvent call has taken: the matches' references, the
 * preserved binding state with its pending record, the saved result and
 * the display of the enclosing dispatch.  All of it is given back by
 * EndBindDispatch, also when an action's die unwinds past the dispatch. */
typedef struct BindDispatch {
    Matches m;
    QvBindInfo *info;        /* preserved, or NULL before that */
    QvPendingBinding pending;
    int linked;              /* pending is on the application's list */
    int depth;               /* the binding depth when the dispatch began */
    LangInterp *interp;      /* with the saved result, once it is saved */
    Arg savedResult;
    QvDisplay *oldDisplay;   /* the display and screen before a switch */
    int oldScreen;
    int switched;
} BindDispatch;

QV_HOT static void EndBindDispatch(void *data) {
    BindDispatch *b = (BindDispatch *)data;
    Matches *m = &b->m;
    while (m->next < m->count) ReleaseSequence(m->items[m->next++]);
    if (m->items != m->space) Zel_MemFree(m->items);
    m->items = m->space;
    QvBindInfo *info = b->info;
    if (info == NULL) return;
    b->info = NULL;
    info->depth = b->depth;
    if (info->depth != 0 && b->switched) {
        info->bindingDisplay = b->oldDisplay;
        info->bindingScreen = b->oldScreen;
        LangBindingTargetHook();
    }
    if (b->savedResult != NULL) {
        /* a die unwinds the dispatch: the result it saved is dropped, not
         * put back (putting it back checks taint, which may croak again) */
        Zel_ValueRefDecr(b->savedResult);
        LangInterpRelease(b->interp);
        b->savedResult = NULL;
    }
    for (QvPendingBinding **link = &info->pendingList; b->linked && *link != NULL; link = &(*link)->nextPtr) {
        if (*link == &b->pending) {
            *link = b->pending.nextPtr;
            break;
        }
    }
    b->linked = 0;
    Zel_Release(info);
}

/* Runs the matched actions in order until a break or an error; the rest
 * only give their references back. */
static void RunMatches(QvBindInfo *info, QvPendingBinding *pending, Matches *m, LangInterp *interp,
                       XEvent *eventPtr, QvWindow *win, KeySym keysym) {
    while (m->next < m->count) {
        QvPatSeq *psPtr = m->items[m->next];
        info->depth++;
        LangBindingScriptHook();
        int code = ZEL_OK;
        if (!pending->deleted && !(psPtr->flags & QV_MARKED_DELETED))
            code = psPtr->eventProc(psPtr->clientData, interp, eventPtr, win, keysym);
        m->next++;
        ReleaseSequence(psPtr);
        info->depth--;
        if (code == ZEL_OK || code == ZEL_CONTINUE) continue;
        if (code != ZEL_BREAK) {
            Zel_AddErrorInfo(interp, "\n    (command bound to event)");
            Zel_BackgroundError(interp);
        }
        break;
    }
}

/* Enters the event into the ring and finds the best match of each object;
 * runs nothing, so it needs no guard.  Returns the event's detail. */
static QvDetail FindMatches(Matches *m, Qv_BindingTable bindPtr, XEvent *eventPtr, QvWindow *win, int numObjects,
                            void **objects) {
    QvBindInfo *info = (QvBindInfo *)win->mainPtr->bindInfo;
    QvDisplay *dispPtr = win->dispPtr;
    if (dispPtr->bindInfoStale) ScanKeyboardModifiers(dispPtr);
    EnterRing(bindPtr, dispPtr, eventPtr);
    QvDetail detail = EventDetail(dispPtr, eventPtr);
    bindPtr->detailRing[bindPtr->curEvent] = detail;

    int type = eventPtr->type;
    QvPatSeq *vDetail = NULL, *vAny = NULL;
    if (type != VirtualEvent) {
        QvPatternTable *vTable = &info->virtualEventTable.patternTable;
        vDetail = SequencesOf(vTable, NULL, type, detail.word);
        if (detail.word != 0) vAny = SequencesOf(vTable, NULL, type, 0);
    }
    for (int i = 0; i < numObjects; i++) {
        /* a tag naming a window that is gone matches nothing; without an
         * object the virtual definitions would count as actions */
        if (objects[i] == NULL) continue;
        QvPatSeq *source = BestSource(dispPtr, bindPtr, objects[i], type, detail, vDetail, vAny);
        if (source != NULL) AddMatch(m, source);
    }
    return detail;
}

/* Runs the matched actions, within Qv_BindEvent's guard (open). */
static void RunBound(BindDispatch *b, const LangGuard *guard, Qv_BindingTable bindPtr, XEvent *eventPtr,
                     QvWindow *win, QvDetail detail) {
    QvBindInfo *info = (QvBindInfo *)win->mainPtr->bindInfo;
    for (int i = 0; i < b->m.count; i++) b->m.items[i]->refCount++; /* actions may delete them */
    Zel_Preserve(info); /* the table may go while actions run */
    b->info = info;
    b->depth = info->depth;
    b->interp = bindPtr->interp;
    b->savedResult = LangGuardSaveResult(guard, &b->interp);
    b->oldDisplay = info->bindingDisplay;
    b->oldScreen = info->bindingScreen;
    b->switched = SwitchTarget(info, win);
    b->pending.win = win;
    b->pending.deleted = 0;
    b->pending.nextPtr = info->pendingList;
    info->pendingList = &b->pending;
    b->linked = 1;
    KeySym keysym = QvEventCategory(eventPtr->type) == QV_CAT_KEY ? detail.keysym : 0;
    RunMatches(info, &b->pending, &b->m, b->interp, eventPtr, win, keysym);
    LangGuardRestoreResult(guard, &b->interp, b->savedResult);
    b->savedResult = NULL;
}

QV_HOT void Qv_BindEvent(Qv_BindingTable bindPtr, XEvent *eventPtr, QvWindow *win, int numObjects, void **objects) {
    if (win->pathName == NULL || win->mainPtr == NULL || win->mainPtr->bindInfo == NULL) return;
    if (IsIgnored(eventPtr)) return;
    BindDispatch b;
    b.m.items = b.m.space;
    b.m.count = 0;
    b.m.room = INLINE_MATCHES;
    QvDetail detail = FindMatches(&b.m, bindPtr, eventPtr, win, numObjects, objects);
    if (b.m.count == 0) return;
    b.m.next = 0;
    b.info = NULL;
    b.linked = 0;
    b.savedResult = NULL;
    LangGuard guard = {EndBindDispatch, &b, 0, 0, NULL};
    LangOpenGuard(&guard);
    RunBound(&b, &guard, bindPtr, eventPtr, win, detail);
    LangCloseGuard(&guard);
}

/* ---- the application's side ---- */

void QvBindInit(QvMainInfo *mainPtr) {
    BuildNameTables();
    mainPtr->bindingTable = Qv_CreateBindingTable(mainPtr->interp);
    QvBindInfo *info = (QvBindInfo *)Zel_MemAlloc(sizeof(QvBindInfo));
    QvInitVirtualEventTable(&info->virtualEventTable);
    info->bindingDisplay = NULL;
    info->bindingScreen = -1;
    info->depth = 0;
    info->pendingList = NULL;
    mainPtr->bindInfo = info;
    QvpInitializeMenuBindings(mainPtr->interp, (Qv_BindingTable)mainPtr->bindingTable);
}

void QvBindFree(QvMainInfo *mainPtr) {
    if (mainPtr->bindingTable != NULL) Qv_DeleteBindingTable((Qv_BindingTable)mainPtr->bindingTable);
    mainPtr->bindingTable = NULL;
    QvBindInfo *info = (QvBindInfo *)mainPtr->bindInfo;
    mainPtr->bindInfo = NULL;
    if (info == NULL) return;
    QvDeleteVirtualEventTable(&info->virtualEventTable);
    Zel_EventuallyFree(info, ZEL_DYNAMIC); /* a dispatch may still hold it */
}

void QvBindDeadWindow(QvWindow *win) {
    if (win->mainPtr == NULL || win->mainPtr->bindInfo == NULL) return;
    QvBindInfo *info = (QvBindInfo *)win->mainPtr->bindInfo;
    for (QvPendingBinding *p = info->pendingList; p != NULL; p = p->nextPtr)
        if (p->win == win) p->deleted = 1;
}

/* The nearest toplevel at or above the window, or NULL. */
static QvWindow *ToplevelOf(QvWindow *win) {
    while (win != NULL && !(win->flags & QV_TOP_LEVEL)) win = win->parentPtr;
    return win;
}

/* The object of an explicit tag: a "." name stands for the path name of
 * the window of that name (NULL, matching nothing, when there is none). */
static void *TagObject(QvWindow *win, Qv_Uid tag) {
    if (tag[0] != '.') return (void *)tag;
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&win->mainPtr->nameTable, tag);
    return hPtr != NULL ? (void *)((QvWindow *)Zel_GetHashValue(hPtr))->pathName : NULL;
}

/* Guard procedure: frees a tag array too long for the dispatcher's frame. */
static void FreeObjects(void *objects) { Zel_MemFree(objects); }

QV_HOT void QvBindEventProc(QvWindow *win, XEvent *eventPtr) {
    if (win->mainPtr == NULL || win->mainPtr->bindingTable == NULL) return;
    void *space[INLINE_TAGS];
    void **objects = space;
    int count = 0;
    /* a longer array is freed however the dispatch ends: an action's exit
     * unwinds past the return */
    LangGuard guard = {FreeObjects, NULL, 0, 0, NULL};
    if (win->numTags > 0) {
        if (win->numTags > INLINE_TAGS) {
            objects = (void **)Zel_MemAlloc((long)(win->numTags * sizeof(void *)));
            guard.data = objects;
            LangOpenGuard(&guard);
        }
        for (int i = 0; i < win->numTags; i++) objects[count++] = TagObject(win, win->tagPtr[i]);
    } else {
        objects[count++] = win->pathName;
        if (win->classUid != NULL) objects[count++] = (void *)win->classUid;
        QvWindow *top = ToplevelOf(win);
        if (top != NULL && top != win) objects[count++] = top->pathName;
        static Qv_Uid all; /* uids live as long as the process */
        if (all == NULL) all = Qv_InternString("all");
        objects[count++] = (void *)all;
    }
    Qv_BindEvent((Qv_BindingTable)win->mainPtr->bindingTable, eventPtr, win, count, objects);
    if (objects != space) LangCloseGuard(&guard);
}

void QvFreeBindingTags(QvWindow *win) {
    for (int i = 0; i < win->numTags; i++)
        if (win->tagPtr[i][0] == '.') Zel_MemFree((void *)win->tagPtr[i]);
    Zel_MemFree(win->tagPtr);
    win->tagPtr = NULL;
    win->numTags = 0;
}
