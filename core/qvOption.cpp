/*
 * The option database.  Each application keeps a tree of patterns: every
 * node is an array of elements, one per pattern field, whose children hold
 * the fields that follow and whose leaves hold the values.  Lookups are
 * served from eight search stacks built for one window at a time from the
 * window's ancestry (the elements that can still match below it, sorted by
 * kind) and kept for the window asked last; the many lookups of one
 * widget's creation then scan only short lists.
 *
 * Precedence decides every conflict: priority first, then the order of
 * addition, whatever the specificity of the patterns.  Resource text comes
 * from "~/.Xdefaults" when an application first uses the database and from
 * files named to the option command.
 */
#include <assert.h>
#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "qvOption.h"
#include "qvWords.h"

/* Element flags; the flags value 0-7 is also the element's stack number. */
#define CLASS 0x1
#define NODE 0x2
#define WILDCARD 0x4

#define EXACT_LEAF_NAME 0
#define EXACT_LEAF_CLASS 1
#define EXACT_NODE_NAME 2
#define EXACT_NODE_CLASS 3
#define WILDCARD_LEAF_NAME 4
#define WILDCARD_LEAF_CLASS 5
#define WILDCARD_NODE_NAME 6
#define WILDCARD_NODE_CLASS 7
#define NUM_STACKS 8

#define FIELD_MAX 100       /* characters of a pattern field that count */
#define MAX_PATTERN_FIELDS 1000 /* fields of one pattern: far deeper than window trees go */
#define TOO_MANY_FIELDS "option pattern has more than 1000 fields"
#define SERIAL_BITS 40      /* precedence: priority above, serial below */
#define READ_CHUNK 4096     /* bytes added to a file buffer that runs full */

struct QvOptionArray;

/* One field of a pattern. */
typedef struct QvOptionElement {
    Qv_Uid nameUid;
    union {
        struct QvOptionArray *arrayPtr; /* node: the fields that follow */
        Qv_Uid valueUid;                /* leaf: the value */
    } u;
    long long precedence; /* priority << SERIAL_BITS | serial; -1 for the default */
    int flags;
} QvOptionElement;

/* A growable array of elements.  The head never moves once made (the
 * elements are a block of their own), so that the copies of a node element
 * on the search stacks keep pointing at the array below it while more
 * patterns go in.  A tree array that grew past INDEX_FROM elements keeps an
 * index of its elements by name and flags, so that adding to a wide level
 * finds a duplicate at once. */
typedef struct QvOptionArray {
    int arraySize;
    int numUsed;
    QvOptionElement *nextToUse;
    Zel_HashTable *index; /* ElementKey -> element number, or NULL */
    QvOptionElement *els;
} QvOptionArray;

/* The key of a tree array's index. */
typedef struct ElementKey {
    Qv_Uid nameUid;
    long flags;
} ElementKey;

#define INDEX_FROM 16
#define ELEMENT_KEY_WORDS ((int)(sizeof(ElementKey) / sizeof(int)))

/* One window on the current search path, with the stack sizes recorded
 * when its level began. */
typedef struct QvOptionLevel {
    QvWindow *winPtr;
    int bases[NUM_STACKS];
} QvOptionLevel;

/* The search state, shared by all applications.  At the bottom of the
 * stacks lie the elements of one application's root array (rootApp's;
 * rootBases are their counts), above them the levels of the windows on the
 * path to the window asked last.  A window has its optionLevel exactly
 * while it is on that path. */
static QvOptionArray *stacks[NUM_STACKS];
static QvOptionLevel *levels = NULL;
static int numLevels = 0;
static int curLevel = -1;            /* the highest level built, 0 or -1 when none */
static QvWindow *cachedWindow = NULL; /* its level holds its exact leaves too */
static QvMainInfo *rootApp = NULL;   /* whose root elements the stacks hold, NULL for none */
static int rootBases[NUM_STACKS];
static long long serial = 0;         /* counts additions; never reset */
static QvOptionElement defaultMatch; /* no name, no value, precedence -1 */

/* Every stack keeps an index of its first indexedCount elements by name:
 * the newest element of each name, and for each element the next lower one
 * of the same name, so that a lookup or a level's extension visits only the
 * elements of its name, and a cut takes back exactly the entries above it. */
static Zel_HashTable nameIndex[NUM_STACKS]; /* name uid -> newest element number */
static int *belowSame[NUM_STACKS];          /* element number -> next lower of its name, -1 for none */
static int belowSameSize[NUM_STACKS];
static int indexedCount[NUM_STACKS];

static void OptionDbInit(QvMainInfo *mainPtr);

/* A new, empty array for capacity elements. */
static QvOptionArray *NewElementArray(int capacity) {
    QvOptionArray *arrayPtr = (QvOptionArray *)Zel_MemAlloc(sizeof(QvOptionArray));
    arrayPtr->els = (QvOptionElement *)Zel_MemAlloc((long)capacity * (long)sizeof(QvOptionElement));
    arrayPtr->arraySize = capacity;
    arrayPtr->numUsed = 0;
    arrayPtr->nextToUse = arrayPtr->els;
    return arrayPtr;
}

/* Frees an array's head and elements (not the arrays below them). */
static void FreeElementArray(QvOptionArray *arrayPtr) {
    Zel_MemFree(arrayPtr->els);
    Zel_MemFree(arrayPtr);
}

/* Appends a copy of the element, doubling the element block when it is
 * full.  Returns the array (its head stays where it was). */
static QvOptionArray *GrowElementArray(QvOptionArray *arrayPtr, const QvOptionElement *elPtr) {
    if (arrayPtr->numUsed >= arrayPtr->arraySize) {
        arrayPtr->arraySize *= 2;
        arrayPtr->els = (QvOptionElement *)Zel_MemRealloc(
            arrayPtr->els, (long)arrayPtr->arraySize * (long)sizeof(QvOptionElement));
    }
    arrayPtr->els[arrayPtr->numUsed++] = *elPtr;
    arrayPtr->nextToUse = arrayPtr->els + arrayPtr->numUsed;
    return arrayPtr;
}

/* Frees an array and the arrays below its node elements.  The walk keeps
 * its own list of arrays still to free, so that the depth of the tree never
 * costs C stack. */
static void ClearOptionTree(QvOptionArray *arrayPtr) {
    long capacity = 16, count = 0;
    QvOptionArray **pending = (QvOptionArray **)Zel_MemAlloc(capacity * (long)sizeof(QvOptionArray *));
    pending[count++] = arrayPtr;
    while (count > 0) {
        QvOptionArray *a = pending[--count];
        for (int i = 0; i < a->numUsed; i++) {
            if (!(a->els[i].flags & NODE)) continue;
            if (count == capacity) {
                capacity *= 2;
                pending = (QvOptionArray **)Zel_MemRealloc(pending, capacity * (long)sizeof(QvOptionArray *));
            }
            pending[count++] = a->els[i].u.arrayPtr;
        }
        if (a->index != NULL) {
            Zel_DeleteHashTable(a->index);
            Zel_MemFree(a->index);
        }
        FreeElementArray(a);
    }
    Zel_MemFree(pending);
}

/* The number of fields of a pattern, counted as Qv_AddOption splits it. */
static int PatternFields(const char *p) {
    for (int n = 1;; n++) {
        if (*p == '*') p++;
        while (*p != '\0' && *p != '.' && *p != '*') p++;
        if (*p == '\0' || n > MAX_PATTERN_FIELDS) return n;
        if (*p == '.') p++;
    }
}

/* Brings the stack's name index up to all its elements. */
static void IndexStack(int stack) {
    const QvOptionArray *arrayPtr = stacks[stack];
    if (belowSameSize[stack] < arrayPtr->numUsed) {
        belowSameSize[stack] = arrayPtr->arraySize;
        belowSame[stack] = (int *)Zel_MemRealloc(belowSame[stack], (long)belowSameSize[stack] * (long)sizeof(int));
    }
    for (int i = indexedCount[stack]; i < arrayPtr->numUsed; i++) {
        int isNew;
        Zel_HashEntry *h = Zel_CreateHashEntry(&nameIndex[stack], (const char *)arrayPtr->els[i].nameUid, &isNew);
        belowSame[stack][i] = isNew ? -1 : (int)(intptr_t)Zel_GetHashValue(h);
        Zel_SetHashValue(h, (void *)(intptr_t)i);
    }
    indexedCount[stack] = arrayPtr->numUsed;
}

/* The newest indexed element of the stack named key, or -1; the next ones
 * down come from belowSame. */
static int NewestNamed(int stack, Qv_Uid key) {
    Zel_HashEntry *h = Zel_FindHashEntry(&nameIndex[stack], (const char *)key);
    return h != NULL ? (int)(intptr_t)Zel_GetHashValue(h) : -1;
}

/* Cuts one stack back to size elements, taking the ones above out of its
 * index (they are still in place while that is done). */
static void CutStack(int stack, int size) {
    for (int i = indexedCount[stack] - 1; i >= size; i--) {
        Zel_HashEntry *h = Zel_FindHashEntry(&nameIndex[stack], (const char *)stacks[stack]->els[i].nameUid);
        assert(h != NULL && (int)(intptr_t)Zel_GetHashValue(h) == i);
        if (belowSame[stack][i] < 0)
            Zel_DeleteHashEntry(h);
        else
            Zel_SetHashValue(h, (void *)(intptr_t)belowSame[stack][i]);
    }
    if (size < indexedCount[stack]) indexedCount[stack] = size;
    stacks[stack]->numUsed = size;
    stacks[stack]->nextToUse = stacks[stack]->els + size;
}

/* Cuts every stack back to the sizes in bases. */
static void CutStacks(const int *bases) {
    for (int i = 0; i < NUM_STACKS; i++) CutStack(i, bases[i]);
}

/* Takes the levels from first to the current one off their windows. */
static void DropLevels(int first) {
    for (int j = first; j <= curLevel; j++) levels[j].winPtr->optionLevel = -1;
}

/* The search state from level l up no longer holds: those levels go and
 * the stacks are cut back to where level l began (to the root elements for
 * level 1); the levels below stay, and the next lookup builds the rest. */
static void ForgetLevelsFrom(int l) {
    cachedWindow = NULL;
    if (curLevel < l) return;
    DropLevels(l);
    curLevel = l - 1;
    CutStacks(levels[l].bases);
}

/* The application's tree is going or being emptied: nothing of it may stay
 * on the stacks, whose node elements point into it. */
static void ForgetTree(QvMainInfo *mainPtr) {
    if (rootApp != mainPtr) return;
    ForgetLevelsFrom(1);
    for (int i = 0; i < NUM_STACKS; i++) CutStack(i, 0);
    rootApp = NULL;
    curLevel = -1;
}

/* Enters element i of a tree array in its index. */
static void IndexElement(QvOptionArray *arrayPtr, int i) {
    ElementKey key;
    memset(&key, 0, sizeof key);
    key.nameUid = arrayPtr->els[i].nameUid;
    key.flags = arrayPtr->els[i].flags;
    int isNew;
    Zel_HashEntry *h = Zel_CreateHashEntry(arrayPtr->index, (const char *)&key, &isNew);
    Zel_SetHashValue(h, (void *)(intptr_t)i);
}

/* The index in a tree array of the element with this name and these flags,
 * or -1.  A wide array gets its index on first need. */
static int FindElement(QvOptionArray *arrayPtr, Qv_Uid nameUid, int flags) {
    if (arrayPtr->index == NULL && arrayPtr->numUsed >= INDEX_FROM) {
        arrayPtr->index = (Zel_HashTable *)Zel_MemAlloc(sizeof(Zel_HashTable));
        Zel_InitHashTable(arrayPtr->index, ELEMENT_KEY_WORDS);
        for (int i = 0; i < arrayPtr->numUsed; i++) IndexElement(arrayPtr, i);
    }
    if (arrayPtr->index == NULL) {
        for (int i = 0; i < arrayPtr->numUsed; i++)
            if (arrayPtr->els[i].nameUid == nameUid && arrayPtr->els[i].flags == flags) return i;
        return -1;
    }
    ElementKey key;
    memset(&key, 0, sizeof key);
    key.nameUid = nameUid;
    key.flags = flags;
    Zel_HashEntry *h = Zel_FindHashEntry(arrayPtr->index, (const char *)&key);
    return h != NULL ? (int)(intptr_t)Zel_GetHashValue(h) : -1;
}

/* Appends an element to a tree array, keeping its index. */
static QvOptionArray *AddTreeElement(QvOptionArray *arrayPtr, const QvOptionElement *elPtr) {
    arrayPtr = GrowElementArray(arrayPtr, elPtr);
    if (arrayPtr->index != NULL) IndexElement(arrayPtr, arrayPtr->numUsed - 1);
    return arrayPtr;
}

/* Where a pattern's addition changed the tree: the element added (or the
 * leaf given a new value), the depth of its array (0: the root array) and
 * the node element above that array. */
typedef struct TreeChange {
    QvOptionElement el;
    int depth;
    int replaced;     /* an existing leaf took the new value */
    Qv_Uid parentUid; /* the node above, when depth > 0 */
    int parentFlags;
} TreeChange;

/*
 * Brings the search state up to a change of the application's tree, instead
 * of building it again from all patterns.  An array below the root is on
 * the stacks only at levels whose window the node above it names: the state
 * holds up to the first such level.  A new root element goes onto its stack
 * among the root elements (the levels above them are built again at the
 * next lookup, from the index, which costs what they hold); a root leaf's
 * new value is put into its copy there.
 */
static void NoteTreeChange(QvMainInfo *mainPtr, const TreeChange *change) {
    if (rootApp != mainPtr) return; /* none of its tree is on the stacks */
    if (change->depth > 0) {
        for (int l = 1; l <= curLevel; l++) {
            const QvWindow *w = levels[l].winPtr;
            if (change->parentUid == ((change->parentFlags & CLASS) ? w->classUid : w->nameUid)) {
                ForgetLevelsFrom(l);
                return;
            }
        }
        return;
    }
    int kind = change->el.flags;
    if (!(kind & (NODE | WILDCARD))) return; /* root exact leaves never go onto the stacks */
    if (change->replaced) {
        IndexStack(kind);
        for (int i = NewestNamed(kind, change->el.nameUid); i >= 0; i = belowSame[kind][i])
            if (i < rootBases[kind]) stacks[kind]->els[i] = change->el;
        return;
    }
    ForgetLevelsFrom(1); /* the stacks end at the root elements now */
    stacks[kind] = GrowElementArray(stacks[kind], &change->el);
    rootBases[kind]++;
}

/*
 * Adds one pattern with its value to the database of the window's
 * application at a priority (clamped to 0..100), or updates the entry of
 * the same pattern when the new precedence is higher.  A pattern whose
 * first field is neither a wildcard nor the application's name or class is
 * dropped silently, and so is one of more than MAX_PATTERN_FIELDS fields
 * (the option command reports those).  Never fails.
 */
void Qv_AddOption(QvWindow *win, const char *pattern, const char *value, int priority) {
    if (PatternFields(pattern) > MAX_PATTERN_FIELDS) return;
    QvMainInfo *mainPtr = win->mainPtr;
    if (mainPtr->optionRootPtr == NULL) OptionDbInit(mainPtr);
    TreeChange change;
    memset(&change, 0, sizeof change);
    int noted = 0; /* the change was noted: the rest goes into arrays no stack has seen */
    if (priority < 0) priority = 0;
    if (priority > 100) priority = 100;
    long long precedence = ((long long)priority << SERIAL_BITS) + serial++;
    QvOptionArray **arrayPtrPtr = (QvOptionArray **)&mainPtr->optionRootPtr;
    const char *p = pattern;
    int first = 1;
    for (;;) {
        QvOptionElement el;
        memset(&el, 0, sizeof el);
        if (*p == '*') {
            el.flags |= WILDCARD;
            p++;
        }
        const char *start = p;
        while (*p != '\0' && *p != '.' && *p != '*') p++;
        size_t length = (size_t)(p - start);
        char field[FIELD_MAX + 1];
        if (length > FIELD_MAX) length = FIELD_MAX;
        memcpy(field, start, length);
        field[length] = '\0';
        el.nameUid = Qv_InternString(field);
        if (isupper((unsigned char)field[0])) el.flags |= CLASS;
        if (*p == '\0') {
            el.u.valueUid = Qv_InternString(value);
            el.precedence = precedence;
            int i = FindElement(*arrayPtrPtr, el.nameUid, el.flags);
            if (i >= 0 && (*arrayPtrPtr)->els[i].precedence >= precedence) return;
            if (i < 0)
                *arrayPtrPtr = AddTreeElement(*arrayPtrPtr, &el);
            else
                (*arrayPtrPtr)->els[i] = el;
            change.el = el;
            change.replaced = i >= 0;
            if (!noted) NoteTreeChange(mainPtr, &change);
            return;
        }
        el.flags |= NODE;
        if (first && !(el.flags & WILDCARD) && el.nameUid != mainPtr->winPtr->nameUid &&
            el.nameUid != mainPtr->winPtr->classUid)
            return;
        first = 0;
        int i = FindElement(*arrayPtrPtr, el.nameUid, el.flags);
        if (i < 0) {
            el.u.arrayPtr = NewElementArray(5);
            *arrayPtrPtr = AddTreeElement(*arrayPtrPtr, &el);
            i = (*arrayPtrPtr)->numUsed - 1;
            if (!noted) {
                change.el = el;
                NoteTreeChange(mainPtr, &change);
                noted = 1;
            }
        }
        arrayPtrPtr = &(*arrayPtrPtr)->els[i].u.arrayPtr;
        change.depth++;
        change.parentUid = el.nameUid;
        change.parentFlags = el.flags;
        if (*p == '.') p++;
    }
}

/* Appends every element of the array to the stack of its kind; exact
 * leaves only when leaf is set. */
static void ExtendSearchStacks(const QvOptionArray *arrayPtr, int leaf) {
    for (int i = 0; i < arrayPtr->numUsed; i++) {
        const QvOptionElement *elPtr = &arrayPtr->els[i];
        if (!leaf && (elPtr->flags & (NODE | WILDCARD)) == 0) continue;
        stacks[elPtr->flags] = GrowElementArray(stacks[elPtr->flags], elPtr);
    }
}

/* Adds the children of the node elements of one stack, between the two
 * sizes, whose name is key, lowest first.  Only the elements of that name
 * are visited; they are listed before any is extended, since extending may
 * add to this stack too. */
static void ExtendFromStack(int stack, int from, int to, Qv_Uid key, int leaf) {
    IndexStack(stack);
    int space[16];
    int *found = space, room = 16, count = 0; /* matching element numbers, highest first */
    for (int i = NewestNamed(stack, key); i >= from; i = belowSame[stack][i]) {
        if (i >= to) continue;
        if (count == room) {
            int *bigger = (int *)Zel_MemAlloc((long)(2 * room) * (long)sizeof(int));
            memcpy(bigger, found, (size_t)count * sizeof(int));
            if (found != space) Zel_MemFree(found);
            found = bigger;
            room *= 2;
        }
        found[count++] = i;
    }
    for (int k = count - 1; k >= 0; k--) ExtendSearchStacks(stacks[stack]->els[found[k]].u.arrayPtr, leaf);
    if (found != space) Zel_MemFree(found);
}

/*
 * Makes the search stacks hold what can match the window: its ancestors'
 * levels first (built as needed, without their exact leaves), then the
 * window's own level.  With leaf set the window's exact leaves come too,
 * for lookups; ancestors are built with leaf 0.
 */
static void BuildSearchStacks(QvWindow *win, int leaf) {
    QvMainInfo *mainPtr = win->mainPtr;
    if (mainPtr->optionRootPtr == NULL) OptionDbInit(mainPtr);
    int level = 1;
    if (win->parentPtr != NULL) {
        if (win->parentPtr->optionLevel == -1) BuildSearchStacks(win->parentPtr, 0);
        level = win->parentPtr->optionLevel + 1;
    }
    if (curLevel >= level) {
        DropLevels(level);
        curLevel = level - 1;
        CutStacks(levels[level].bases);
    }
    if (level == 1 && rootApp != mainPtr) {
        for (int i = 0; i < NUM_STACKS; i++) CutStack(i, 0);
        ExtendSearchStacks((QvOptionArray *)mainPtr->optionRootPtr, 0);
        for (int i = 0; i < NUM_STACKS; i++) rootBases[i] = stacks[i]->numUsed;
        rootApp = mainPtr;
    }
    curLevel = win->optionLevel = level;
    if (curLevel >= numLevels) {
        QvOptionLevel *bigger = (QvOptionLevel *)Zel_MemAlloc((long)(2 * numLevels) * (long)sizeof(QvOptionLevel));
        memcpy(bigger, levels, (size_t)numLevels * sizeof(QvOptionLevel));
        Zel_MemFree(levels);
        levels = bigger;
        numLevels *= 2;
    }
    QvOptionLevel *levelPtr = &levels[level];
    levelPtr->winPtr = win;
    for (int i = EXACT_LEAF_NAME; i <= EXACT_LEAF_CLASS; i++) CutStack(i, 0);
    for (int i = 0; i < NUM_STACKS; i++) levelPtr->bases[i] = stacks[i]->numUsed;
    static const int order[] = {WILDCARD_NODE_CLASS, WILDCARD_NODE_NAME, EXACT_NODE_CLASS, EXACT_NODE_NAME};
    for (int stack : order) {
        Qv_Uid key = (stack & CLASS) ? win->classUid : win->nameUid;
        int from = (stack & WILDCARD) ? 0 : levels[level - 1].bases[stack];
        ExtendFromStack(stack, from, levels[level].bases[stack], key, leaf);
    }
    cachedWindow = win;
}

/* Raises *bestPtr to the element of one leaf stack named key with a higher
 * precedence, if any.  Only the elements of that name are visited; for
 * equal precedence the earlier element stays, as a scan in stack order
 * would keep it. */
static void ScanStack(int stack, Qv_Uid key, const QvOptionElement **bestPtr) {
    IndexStack(stack);
    const QvOptionElement *best = NULL; /* of this stack */
    for (int i = NewestNamed(stack, key); i >= 0; i = belowSame[stack][i])
        if (best == NULL || stacks[stack]->els[i].precedence >= best->precedence) best = &stacks[stack]->els[i];
    if (best != NULL && best->precedence > (*bestPtr)->precedence) *bestPtr = best;
}

/*
 * The value (a uid) that the window's application's database gives the
 * option of this name and class (NULL: by name only) for the window, or
 * NULL when no pattern applies.
 */
Qv_Uid Qv_GetOption(QvWindow *win, const char *name, const char *className) {
    if (win != cachedWindow) BuildSearchStacks(win, 1);
    const QvOptionElement *best = &defaultMatch;
    Qv_Uid nameUid = Qv_InternString(name);
    ScanStack(EXACT_LEAF_NAME, nameUid, &best);
    ScanStack(WILDCARD_LEAF_NAME, nameUid, &best);
    if (className != NULL) {
        Qv_Uid classUid = Qv_InternString(className);
        ScanStack(EXACT_LEAF_CLASS, classUid, &best);
        ScanStack(WILDCARD_LEAF_CLASS, classUid, &best);
    }
    return best->u.valueUid;
}

/*
 * Called after a window's class changed: the search state from the
 * window's level down no longer holds.  The levels above stay; the cached
 * window is forgotten, since the stacks no longer hold its exact leaves.
 */
void QvOptionClassChanged(QvWindow *win) {
    if (win->optionLevel == -1) return;
    for (int i = 1; i <= curLevel; i++) {
        if (levels[i].winPtr != win) continue;
        ForgetLevelsFrom(i);
        return;
    }
}

/* Called when a window is destroyed: a window on the search path ends the
 * search state; a main window takes its application's tree with it. */
void QvOptionDeadWindow(QvWindow *win) {
    if (win->optionLevel != -1) ForgetLevelsFrom(win->optionLevel);
    QvMainInfo *mainPtr = win->mainPtr;
    if (mainPtr != NULL && mainPtr->winPtr == win && mainPtr->optionRootPtr != NULL) {
        ForgetTree(mainPtr);
        ClearOptionTree((QvOptionArray *)mainPtr->optionRootPtr);
        mainPtr->optionRootPtr = NULL;
    }
}

/* Sets the result to a message with a line number. */
static int LineError(LangInterp *interp, const char *what, int lineNum) {
    char message[80];
    snprintf(message, sizeof message, "%s on line %d", what, lineNum);
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, message, NULL);
    return ZEL_ERROR;
}

/* Skips spaces and tabs. */
static char *SkipBlanks(char *p) {
    while (*p == ' ' || *p == '\t') p++;
    return p;
}

/* Skips a comment line to just past its newline (or to the end), a
 * backslash-newline continuing it; counts lines. */
static char *SkipComment(char *p, int *lineNumPtr) {
    for (;;) {
        if (*p == '\0') return p;
        if (p[0] == '\\' && p[1] == '\n') {
            p += 2;
            ++*lineNumPtr;
        } else if (*p++ == '\n') {
            ++*lineNumPtr;
            return p;
        }
    }
}

/*
 * Adds every "pattern: value" line of resource text at the priority,
 * editing the text in place.  Returns 0, or 1 with "missing colon",
 * "missing value", "missing newline" or the too-many-fields message, "on
 * line %d", in the result; the lines before a bad one stay added.
 */
static int AddOptionsFromString(LangInterp *interp, QvWindow *win, char *string, int priority) {
    int lineNum = 1;
    char *src = string;
    for (;;) {
        src = SkipBlanks(src);
        if (*src == '#' || *src == '!') {
            src = SkipComment(src, &lineNum);
            continue;
        }
        if (*src == '\n') {
            src++;
            lineNum++;
            continue;
        }
        if (*src == '\0') return ZEL_OK;
        char *name = src, *dst = src;
        while (*src != ':') {
            if (*src == '\0' || *src == '\n') return LineError(interp, "missing colon", lineNum);
            if (src[0] == '\\' && src[1] == '\n') {
                src += 2;
                lineNum++;
            } else {
                *dst++ = *src++;
            }
        }
        src++;
        while (dst > name && (dst[-1] == ' ' || dst[-1] == '\t')) dst--;
        *dst = '\0';
        src = SkipBlanks(src);
        if (*src == '\0') return LineError(interp, "missing value", lineNum);
        char *value = dst = src;
        while (*src != '\n') {
            if (*src == '\0') return LineError(interp, "missing newline", lineNum);
            if (src[0] == '\\' && src[1] == '\n') {
                src += 2;
                lineNum++;
            } else {
                *dst++ = *src++;
            }
        }
        *dst = '\0';
        src++;
        if (PatternFields(name) > MAX_PATTERN_FIELDS) return LineError(interp, TOO_MANY_FIELDS, lineNum);
        Qv_AddOption(win, name, value, priority);
        lineNum++;
    }
}

/* Sets the result to a file error: the prefix, the name, the separator and
 * the system's message. */
static int FileError(LangInterp *interp, const char *prefix, const char *name, const char *separator,
                     const char *message) {
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, prefix, name, separator, message, NULL);
    return ZEL_ERROR;
}

/*
 * Reads a whole open file into a new buffer, NUL-terminated at the bytes
 * actually read (a size learnt by seeking is only the first guess).
 * Returns the buffer (the caller frees it), or NULL with the result set.
 */
static char *ReadWholeFile(LangInterp *interp, Zel_Channel channel, const char *name) {
    long size = Zel_ChannelSeek(channel, 0L, SEEK_END);
    if (size < 0 || Zel_ChannelSeek(channel, 0L, SEEK_SET) < 0) {
        FileError(interp, "error seeking to end of file \"", name, "\":", Zel_ErrnoMessage(interp));
        return NULL;
    }
    long capacity = size < READ_CHUNK ? READ_CHUNK : (size < (1L << 24) ? size + 1 : (1L << 24));
    char *buffer = (char *)Zel_MemAlloc(capacity + 1);
    long used = 0;
    for (;;) {
        if (used == capacity) {
            capacity *= 2;
            buffer = (char *)Zel_MemRealloc(buffer, capacity + 1);
        }
        long want = capacity - used;
        int got = Zel_ChannelRead(channel, buffer + used, want > (1L << 30) ? (1 << 30) : (int)want);
        if (got > 0) {
            used += got;
            continue;
        }
        if (!Zel_ChannelAtEnd(channel)) {
            Zel_MemFree(buffer);
            FileError(interp, "error reading file \"", name, "\":", Zel_ErrnoMessage(interp));
            return NULL;
        }
        buffer[used] = '\0';
        return buffer;
    }
}

/*
 * Adds the resource text of a file at the priority.  Returns 0, or 1 with
 * the message in the result: the file cannot be opened, seeked or read, or
 * its text is bad (the lines before stay added).  The file is always
 * closed.
 */
static int ReadOptionFile(LangInterp *interp, QvWindow *win, const char *fileName, int priority) {
    if (Zel_InterpIsSafe(interp)) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "can't read options from a file in a safe interpreter", NULL);
        return ZEL_ERROR;
    }
    ZelDynString translated;
    const char *realName = LangTranslateFileName(interp, fileName, &translated);
    if (realName == NULL) return ZEL_ERROR;
    Zel_Channel channel = Zel_ChannelOpen(NULL, realName, "r", 0); /* no message: errno stays */
    const char *why = channel == NULL ? Zel_ErrnoMessage(interp) : NULL;
    Zel_DynStringFree(&translated);
    if (channel == NULL) return FileError(interp, "couldn't open \"", fileName, "\": ", why);
    char *buffer = ReadWholeFile(interp, channel, fileName);
    Zel_ChannelClose(NULL, channel);
    if (buffer == NULL) return ZEL_ERROR;
    int status = AddOptionsFromString(interp, win, buffer, priority);
    Zel_MemFree(buffer);
    return status;
}

/* Loads the user's defaults at priority 60: the root window's resource
 * property when it holds text (never on this platform), else the file
 * "~/.Xdefaults".  Errors stay in the interpreter. */
static void LoadDefaultOptions(LangInterp *interp, QvWindow *win) {
    Atom actualType;
    int actualFormat;
    unsigned long count, bytesAfter;
    unsigned char *data = NULL;
    const Atom resourceManager = 23, stringAtom = 31;
    int status = XGetWindowProperty(win->display, RootWindow(win->display, win->screenNum), resourceManager, 0,
                                    100000, False, stringAtom, &actualType, &actualFormat, &count, &bytesAfter,
                                    &data);
    if (status == Success && actualType == stringAtom && actualFormat == 8 && data != NULL) {
        AddOptionsFromString(interp, win, (char *)data, QV_USER_DEFAULT_PRIO);
        XFree(data);
        return;
    }
    if (data != NULL) XFree(data);
    ReadOptionFile(interp, win, "~/.Xdefaults", QV_USER_DEFAULT_PRIO);
}

/* Gives the application a new, empty tree (the search state on first use
 * in the process) and loads the user's defaults into it, dropping errors. */
static void OptionDbInit(QvMainInfo *mainPtr) {
    if (levels == NULL) {
        numLevels = 5;
        levels = (QvOptionLevel *)Zel_MemAlloc((long)numLevels * (long)sizeof(QvOptionLevel));
        for (int i = 0; i < NUM_STACKS; i++) {
            stacks[i] = NewElementArray(10);
            Zel_InitHashTable(&nameIndex[i], ZEL_ONE_WORD_KEYS);
        }
        defaultMatch.precedence = -1;
    }
    mainPtr->optionRootPtr = NewElementArray(20);
    LangInterp *interp = LangNewInterp();
    LoadDefaultOptions(interp, mainPtr->winPtr);
    LangInterpRelease(interp);
}

/* ---- the option command ---- */

/* The priority a word names: a prefix of widgetDefault, startupFile,
 * userDefault or interactive, or a number 0 to 100 (0x hexadecimal, 0
 * octal).  -1 with the message in the result otherwise. */
static int ParsePriority(LangInterp *interp, const char *text) {
    static const struct {
        const char *name;
        int priority;
    } names[] = {{"widgetDefault", QV_WIDGET_DEFAULT_PRIO},
                 {"startupFile", QV_STARTUP_FILE_PRIO},
                 {"userDefault", QV_USER_DEFAULT_PRIO},
                 {"interactive", QV_INTERACTIVE_PRIO}};
    for (const auto &n : names)
        if (QvWordIsPrefix(text, n.name, 1)) return n.priority;
    if (isdigit((unsigned char)text[0])) {
        char *end;
        unsigned long number = strtoul(text, &end, 0);
        if (*end == '\0' && number <= 100) return (int)number;
    }
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "bad priority level \"", text, "\": must be widgetDefault, startupFile, userDefault, ",
                       "interactive, or a number between 0 and 100", NULL);
    return -1;
}

/* The priority of an optional argument (80 when absent), or -1. */
static int OptionalPriority(LangInterp *interp, int argc, Arg *argv, int index) {
    return argc > index ? ParsePriority(interp, LangValueToString(argv[index])) : QV_INTERACTIVE_PRIO;
}

/* Sets the "wrong # args" message for the command word and a usage. */
static int WrongArgs(LangInterp *interp, Arg *argv, const char *usage) {
    Zel_ResetResult(interp);
    Zel_WrongArgsMessage(interp, 1, argv, usage);
    return ZEL_ERROR;
}

/*
 * The option command: "option add pattern value ?priority?", "option
 * clear", "option get window name class", "option readfile fileName
 * ?priority?".  clientData is a window of the application (NULL: the
 * interpreter's main window).
 */
int Qv_OptionCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *win = clientData != NULL ? (QvWindow *)clientData : Lang_InterpMainWindow(interp);
    if (argc < 2) return WrongArgs(interp, argv, "cmd arg ?arg ...?");
    if (win == NULL || win->mainPtr == NULL) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "the option command needs an application", NULL);
        return ZEL_ERROR;
    }
    const char *word = LangValueToString(argv[1]);
    if (QvWordIsPrefix(word, "add", 1)) {
        if (argc != 4 && argc != 5) return WrongArgs(interp, argv, "add pattern value ?priority?");
        int priority = OptionalPriority(interp, argc, argv, 4);
        if (priority < 0) return ZEL_ERROR;
        if (PatternFields(LangValueToString(argv[2])) > MAX_PATTERN_FIELDS) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, TOO_MANY_FIELDS, NULL);
            return ZEL_ERROR;
        }
        Qv_AddOption(win, LangValueToString(argv[2]), LangValueToString(argv[3]), priority);
        Zel_ResetResult(interp);
        return ZEL_OK;
    }
    if (QvWordIsPrefix(word, "clear", 1)) {
        if (argc != 2) return WrongArgs(interp, argv, "clear");
        QvMainInfo *mainPtr = win->mainPtr;
        ForgetTree(mainPtr);
        if (mainPtr->optionRootPtr != NULL) {
            ClearOptionTree((QvOptionArray *)mainPtr->optionRootPtr);
            mainPtr->optionRootPtr = NULL;
        }
        Zel_ResetResult(interp);
        return ZEL_OK;
    }
    if (QvWordIsPrefix(word, "get", 1)) {
        if (argc != 5) return WrongArgs(interp, argv, "get window name class");
        QvWindow *target = Qv_NameToWindow(interp, LangValueToString(argv[2]), win);
        if (target == NULL) return ZEL_ERROR;
        Qv_Uid value = Qv_GetOption(target, LangValueToString(argv[3]), LangValueToString(argv[4]));
        Zel_ResetResult(interp);
        if (value != NULL) Zel_AppendToResult(interp, value, NULL);
        return ZEL_OK;
    }
    if (QvWordIsPrefix(word, "readfile", 1)) {
        if (argc != 3 && argc != 4) return WrongArgs(interp, argv, "readfile fileName ?priority?");
        int priority = OptionalPriority(interp, argc, argv, 3);
        if (priority < 0) return ZEL_ERROR;
        if (ReadOptionFile(interp, win, LangValueToString(argv[2]), priority) != ZEL_OK) return ZEL_ERROR;
        Zel_ResetResult(interp);
        return ZEL_OK;
    }
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "bad option \"", word, "\": must be add, clear, get, or readfile", NULL);
    return ZEL_ERROR;
}
