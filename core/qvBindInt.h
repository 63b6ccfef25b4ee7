/*
 * The records that the binding unit (qvBind.cpp) and the virtual-event unit
 * (qvVirtual.cpp) share: patterns and pattern sequences, the pattern-table
 * key, the virtual event table, the per-application binding state, and the
 * parser and printer both use.  Nothing outside these two units sees them.
 */
#ifndef QV_BIND_INT_H
#define QV_BIND_INT_H

#include <stddef.h>
#include <stdint.h>
#include "qvBind.h"

/* Events a binding table remembers, and the most patterns a sequence has. */
#define QV_EVENT_RING_SIZE 30

/* Pattern modifier bits beyond the X state bits: whatever bits the
 * display's Meta and Alt keys use. */
#define QV_META_MASK 0x10000
#define QV_ALT_MASK 0x20000

/* Flags of a pattern sequence. */
#define QV_PAT_NEARBY 0x1      /* made from Double or Triple */
#define QV_MARKED_DELETED 0x2  /* deleted while an action of it runs */

/* The detail of a pattern or a remembered event, one word: each event
 * category writes and reads its own member; comparisons and keys use word. */
typedef union QvDetail {
    KeySym keysym;          /* key events; 0 for any key */
    unsigned long button;   /* button events, 1 to 5; 0 for any button */
    Qv_Uid name;            /* virtual events */
    uintptr_t word;         /* 0: any detail */
} QvDetail;
static_assert(sizeof(KeySym) == sizeof(uintptr_t) && sizeof(Qv_Uid) == sizeof(uintptr_t),
              "every detail fills the whole word");

/* A virtual event has its own record, the key event's fields up to the
 * state and then its name where a key event has its key code; code that
 * reads the pointer fields of input events alike relies on these places. */
#define QV_SAME_PLACE(f) static_assert(offsetof(XVirtualEvent, f) == offsetof(XKeyEvent, f), "XVirtualEvent." #f);
QV_SAME_PLACE(root)
QV_SAME_PLACE(subwindow)
QV_SAME_PLACE(time)
QV_SAME_PLACE(x)
QV_SAME_PLACE(y)
QV_SAME_PLACE(x_root)
QV_SAME_PLACE(y_root)
QV_SAME_PLACE(state)
#undef QV_SAME_PLACE
static_assert(offsetof(XVirtualEvent, event) == offsetof(XAnyEvent, window), "XVirtualEvent.event");

/* One event of a sequence.  No padding, so patterns compare with memcmp. */
typedef struct QvPattern {
    int eventType;          /* -1 while unset */
    int needMods;           /* state bits the event must have */
    QvDetail detail;
} QvPattern;
static_assert(sizeof(QvPattern) == 2 * sizeof(int) + sizeof(QvDetail), "QvPattern has no padding");

/* The key of a pattern table: the object and the newest event's type and
 * detail of a sequence.  Every field is a full word, so there is no padding
 * for the key's bytes to differ in. */
typedef struct QvPatternKey {
    void *object;           /* NULL in the virtual event table */
    long type;
    uintptr_t detail;
} QvPatternKey;
#define QV_PATTERN_KEY_WORDS ((int)(sizeof(QvPatternKey) / sizeof(int)))
static_assert(sizeof(QvPatternKey) == 3 * sizeof(void *), "QvPatternKey has no padding");

/* A pattern table: each sequence under the key of its newest event, and
 * beside the entries a sketch of the keys ever entered, one bit per object
 * and event type, so that the objects an event is matched for that bind
 * nothing of its type cost no hash lookup.  A bit stays set when its
 * entries go: a stale bit only costs a lookup that finds nothing. */
typedef struct QvPatternTable {
    Zel_HashTable entries;                /* QvPatternKey -> QvPatSeq list */
    uint64_t objectsOfType[QV_LASTEVENT]; /* per event type, the bits of its objects */
} QvPatternTable;

/* The sketch's bit of an object (an address: uids, path names, NULL). */
static inline uint64_t QvObjectBit(const void *object) {
    uintptr_t word = (uintptr_t)object;
    return (uint64_t)1 << (((word >> 3) ^ (word >> 9) ^ (word >> 15)) & 63);
}

/* 0 when the table never held a key of the object and type; 1 when it
 * may hold one. */
static inline int QvPatternTableMayHold(const QvPatternTable *tablePtr, const void *object, long type) {
    return type >= 0 && type < QV_LASTEVENT && (tablePtr->objectsOfType[type] & QvObjectBit(object)) != 0;
}

/* An action that was replaced while it ran, freed when the run ends. */
typedef struct QvDeferredFree {
    QvBindFreeProc *freeProc;
    void *clientData;
    struct QvDeferredFree *nextPtr;
} QvDeferredFree;

/* The virtual events a physical sequence of the virtual table defines:
 * their name-table entries. */
typedef struct QvVirtualOwners {
    int numOwners;
    Zel_HashEntry *owners[1];   /* numOwners entries */
} QvVirtualOwners;

/* A pattern sequence, allocated with room for its patterns. */
typedef struct QvPatSeq {
    int numPats;
    QvBindProc *eventProc;      /* NULL until an action is attached */
    QvBindFreeProc *freeProc;   /* for clientData; may be NULL */
    void *clientData;
    int flags;                  /* QV_PAT_NEARBY, QV_MARKED_DELETED */
    int refCount;               /* runs of the action in progress */
    QvDeferredFree *deferPtr;   /* replaced actions still running */
    struct QvPatSeq *nextSeqPtr; /* next sequence of the same pattern-table entry */
    Zel_HashEntry *hPtr;        /* that entry */
    QvVirtualOwners *voPtr;     /* virtual table only: the events it defines */
    struct QvPatSeq *nextObjPtr; /* binding table only: next sequence of the object */
    QvPattern pats[1];          /* numPats patterns, the newest event first */
} QvPatSeq;

/* The sequences a virtual event owns, in the order they were added. */
typedef struct QvPhysicalsOwned {
    int numOwned;
    QvPatSeq *patSeqs[1];       /* numOwned sequences */
} QvPhysicalsOwned;

/* The application's virtual events. */
typedef struct QvVirtualEventTable {
    QvPatternTable patternTable; /* QvPatternKey (object NULL) -> QvPatSeq list */
    Zel_HashTable nameTable;    /* virtual name uid -> QvPhysicalsOwned */
} QvVirtualEventTable;

/* One running dispatch with matched actions, on Qv_BindEvent's stack. */
typedef struct QvPendingBinding {
    struct QvPendingBinding *nextPtr;
    QvWindow *win;
    int deleted;                /* the window died: call no further actions */
} QvPendingBinding;

/* The binding state of an application (QvMainInfo.bindInfo). */
typedef struct QvBindInfo {
    QvVirtualEventTable virtualEventTable;
    QvDisplay *bindingDisplay;  /* display and screen of the current dispatch */
    int bindingScreen;          /* -1 at first */
    int depth;                  /* actions running */
    QvPendingBinding *pendingList;
} QvBindInfo;

/* Event categories, by type. */
enum {
    QV_CAT_NONE, QV_CAT_KEY, QV_CAT_BUTTON, QV_CAT_MOTION, QV_CAT_CROSSING, QV_CAT_FOCUS, QV_CAT_EXPOSE,
    QV_CAT_VISIBILITY, QV_CAT_CREATE, QV_CAT_DESTROY, QV_CAT_UNMAP, QV_CAT_MAP, QV_CAT_REPARENT,
    QV_CAT_CONFIGURE, QV_CAT_GRAVITY, QV_CAT_CIRCULATE, QV_CAT_PROPERTY, QV_CAT_COLORMAP, QV_CAT_VIRTUAL,
    QV_CAT_ACTIVATE
};

/* The category of an event type (QV_CAT_NONE for unknown types). */
int QvEventCategory(int type);

/*
 * Parses one event description at *stringPtr into *patPtr, advancing
 * *stringPtr past it and ORing its event mask into *eventMaskPtr.  Returns
 * the repeat count (1, 2 for Double, 3 for Triple), or 0 with the error in
 * the result.
 */
int QvParseEventDescription(LangInterp *interp, const char **stringPtr, QvPattern *patPtr,
                            unsigned long *eventMaskPtr);

/*
 * Parses a sequence and finds its record in the pattern table for the
 * object; with create a missing one is made (no action yet) and pushed on
 * its entry's list.  allowVirtual 0 refuses virtual events.  Returns NULL
 * with the error in the result (or, without create, with no error when the
 * sequence is merely unknown); *maskPtr receives the event mask.
 */
QvPatSeq *QvFindSequence(LangInterp *interp, QvPatternTable *patternTable, void *object, const char *eventString,
                         int create, int allowVirtual, unsigned long *maskPtr);

/* Makes an empty pattern table / frees its entries (not the sequences). */
void QvInitPatternTable(QvPatternTable *tablePtr);
void QvDeletePatternTable(QvPatternTable *tablePtr);

/* Appends the sequence as a pattern string, oldest event first. */
void QvGetPatternString(QvPatSeq *psPtr, ZelDynString *dsPtr);

/* Unlinks the sequence from its pattern-table list, deleting the entry
 * when the list empties; panics with the message when it is not there. */
void QvUnlinkFromHashChain(QvPatSeq *psPtr, const char *panicMessage);

/* Makes / frees the virtual event table with all its sequences and lists
 * (qvVirtual.cpp). */
void QvInitVirtualEventTable(QvVirtualEventTable *vetPtr);
void QvDeleteVirtualEventTable(QvVirtualEventTable *vetPtr);

#endif
