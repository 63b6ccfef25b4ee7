/*
 * The after command: scripts schedule a callback after a delay or at idle
 * time, cancel it and list what is pending.  Each interpreter keeps its
 * pending records in the association "zelAfter"; ids "after#N" come from one
 * process-wide counter.
 *
 * Running or cancelling one after costs the same however many are pending:
 * the pending records sit oldest first in an array of slots, where each
 * knows its slot and one that has gone leaves its slot empty (the array is
 * closed up when it fills); ids rise along the array, so an id is found by
 * halving; each record holds its timer or idle record; and a cancel by a
 * plain text looks through the callbacks only when one of them could equal
 * it.
 */
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <stdint.h>
#include <string.h>
#include "langInt.h"
#include "qvCallback.h"
#include "zelEvent.h"
#include "rt/zelEventInt.h"

typedef struct ZelAfterInfo ZelAfterInfo;

typedef struct ZelAfterSlot {
    ZelAfterInfo *after;          /* NULL once it has gone */
    long long id;
} ZelAfterSlot;

typedef struct ZelAfterAssoc {
    LangInterp *interp;
    ZelAfterSlot *slots;          /* oldest first, ids rising */
    int first;                    /* every slot before it is empty */
    int used;                     /* slots taken, empty ones included */
    int space;                    /* slots allocated */
    int pending;                  /* slots not empty */
    int commandTypes[SVt_LAST];   /* pending callbacks of each Perl type */
} ZelAfterAssoc;

struct ZelAfterInfo {
    ZelAfterAssoc *assocPtr;
    LangCallback command;
    int commandType;              /* the callback's Perl type when made */
    long long id;
    ZelTimerHandler *timer;       /* NULL for an idle after */
    ZelIdleHandler *idle;         /* NULL for a timer */
    uint32_t epoch;               /* the timer module's, when queued */
    int slot;                     /* its index in the association's slots */
};

/* The next id, shared by all interpreters: 64 bits, so that ids rise for
 * as long as a process can run. */
static long long afterId = 1;

static void ZelAfterRunScript(void *clientData);

/* Takes a pending record out of its association: its slot is emptied, and
 * the callback counts drop it. */
static void Unlink(ZelAfterInfo *after) {
    ZelAfterAssoc *assoc = after->assocPtr;
    assoc->slots[after->slot].after = NULL;
    assoc->pending--;
    assoc->commandTypes[after->commandType]--;
    if (assoc->pending == 0) {
        assoc->first = assoc->used = 0;
        return;
    }
    while (assoc->slots[assoc->first].after == NULL) assoc->first++;
}

/* Gives a new record the slot after every other: closes the array up when
 * at most half of it is pending, else doubles it. */
static void LinkLast(ZelAfterAssoc *assoc, ZelAfterInfo *after) {
    if (assoc->used == assoc->space) {
        if (assoc->pending > assoc->space / 2 || assoc->space == 0) {
            int space = assoc->space ? 2 * assoc->space : 8;
            ZelAfterSlot *slots = (ZelAfterSlot *)Zel_MemAlloc((long)space * (long)sizeof(ZelAfterSlot));
            if (assoc->used) memcpy(slots, assoc->slots, (size_t)assoc->used * sizeof(ZelAfterSlot));
            if (assoc->slots) Zel_MemFree(assoc->slots);
            assoc->slots = slots;
            assoc->space = space;
        } else {
            int kept = 0;
            for (int i = assoc->first; i < assoc->used; i++) {
                if (!assoc->slots[i].after) continue;
                assoc->slots[kept] = assoc->slots[i];
                assoc->slots[kept].after->slot = kept;
                kept++;
            }
            assoc->first = 0;
            assoc->used = kept;
        }
    }
    after->slot = assoc->used++;
    assoc->slots[after->slot].after = after;
    assoc->slots[after->slot].id = after->id;
    assoc->pending++;
}

/* Stops a pending record from running, unlinks it and frees it with its
 * callback.  After the timer module's exit handler its work is gone
 * already. */
static void ZelAfterFree(ZelAfterInfo *after) {
    if (after->epoch == ZelpTimerEpoch()) {
        if (after->timer)
            ZelpDeleteTimer(after->timer);
        else
            ZelpCancelIdle(after->idle);
    }
    Unlink(after);
    LangCallbackFree(after->command);
    Zel_MemFree(after);
}

static void ZelAfterAssocDelete(void *clientData, LangInterp *) {
    ZelAfterAssoc *assoc = (ZelAfterAssoc *)clientData;
    while (assoc->pending) ZelAfterFree(assoc->slots[assoc->first].after);
    if (assoc->slots) Zel_MemFree(assoc->slots);
    Zel_MemFree(assoc);
}

/* The timer or idle procedure of an after (its handler record is gone). */
static void ZelAfterRunScript(void *clientData) {
    ZelAfterInfo *after = (ZelAfterInfo *)clientData;
    LangInterp *interp = after->assocPtr->interp;
    Unlink(after);
    /* the script may drop the interpreter's last other reference */
    Zel_Preserve(interp);
    SvREFCNT_inc_simple_void_NN((SV *)interp);
    int status = LangInvokeCallback(interp, after->command, LANG_DISCARD, 0, "");
    if (status != ZEL_OK) {
        Zel_AddErrorInfo(interp, "\n    (\"after\" script)");
        Zel_BackgroundError(interp);
    }
    LangCallbackFree(after->command);
    Zel_MemFree(after);
    LangInterpRelease(interp);
    Zel_Release(interp);
}

/* The pending record named by "after#N", or NULL. */
static ZelAfterInfo *ZelAfterFindById(ZelAfterAssoc *assoc, const char *text) {
    if (strncmp(text, "after#", 6) != 0 || !isdigit((unsigned char)text[6])) return NULL;
    char *end;
    errno = 0;
    long long id = strtoll(text + 6, &end, 10);
    if (*end || errno == ERANGE) return NULL;
    int low = assoc->first, high = assoc->used; /* the id's slot is in [low, high) */
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (assoc->slots[middle].id < id)
            low = middle + 1;
        else
            high = middle;
    }
    return low < assoc->used && assoc->slots[low].id == id ? assoc->slots[low].after : NULL;
}

/* The callback of an after: made from the one word, or from all the words
 * as a list of them (never joined into a text). */
static LangCallback ScriptCallback(int argc, Arg *words) {
    dTHX;
    if (argc == 1) return LangMakeCallback(words[0]);
    AV *list = newAV();
    for (int i = 0; i < argc; i++) av_push(list, newSVsv(words[i]));
    LangCallback cb = LangMakeCallback((Arg)list);
    SvREFCNT_dec((SV *)list);
    return cb;
}

/* Writes "after#N" for the id into buffer (room for 27 bytes at least);
 * returns its length.  Every after makes one, so no printf. */
static int AfterIdText(long long id, char *buffer) {
    char digits[20];
    int n = 0;
    unsigned long long magnitude = (unsigned long long)id; /* ids are never negative */
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    memcpy(buffer, "after#", 6);
    int length = 6;
    while (n > 0) buffer[length++] = digits[--n];
    buffer[length] = '\0';
    return length;
}

/* Makes a pending record after every other, its timer or idle
 * callback to be queued by the caller; result "after#N", unless Perl called
 * the command in void context (its call words in argv), where no one sees
 * the text. */
static ZelAfterInfo *NewAfter(LangInterp *interp, ZelAfterAssoc *assoc, Arg *argv, int argc, Arg *words) {
    LangCallback command = ScriptCallback(argc, words); /* may croak */
    ZelAfterInfo *after = (ZelAfterInfo *)Zel_MemAlloc(sizeof(ZelAfterInfo));
    after->assocPtr = assoc;
    after->command = command;
    after->commandType = (int)SvTYPE((SV *)command);
    assoc->commandTypes[after->commandType]++;
    after->id = afterId++;
    after->timer = NULL;
    after->idle = NULL;
    after->epoch = ZelpTimerEpoch();
    LinkLast(assoc, after);
    if (LangResultDiscarded(argv)) {
        /* the result list is left in place, empty, as the text's way
         * leaves it once the dispatcher has taken the text: the look-ups
         * of the list that follow find it at once */
        (void)Zel_GetObjResult(interp);
        return after;
    }
    char id[32];
    int length = AfterIdText(after->id, id);
    Lang_SetBinaryResult(interp, id, length, ZEL_VOLATILE);
    return after;
}

/* First use in an interpreter: the association, and command information so
 * that later calls get it as client data. */
static ZelAfterAssoc *NewAssoc(LangInterp *interp, Arg word) {
    ZelAfterAssoc *assoc = (ZelAfterAssoc *)Zel_MemAlloc(sizeof(ZelAfterAssoc));
    assoc->interp = interp;
    assoc->slots = NULL;
    assoc->first = assoc->used = assoc->space = assoc->pending = 0;
    for (int &count : assoc->commandTypes) count = 0;
    Zel_SetAssocData(interp, "zelAfter", ZelAfterAssocDelete, assoc);
    ZelCommandInfo info = {};
    info.objProc = Zel_AfterCmd;
    info.objClientData = assoc;
    info.deleteData = assoc;
    Zel_SetCommandInfo(interp, LangValueToString(word), &info);
    return assoc;
}

static int AfterCancel(LangInterp *interp, ZelAfterAssoc *assoc, int argc, Arg *argv) {
    dTHX;
    if (argc < 3) {
        Zel_WrongArgsMessage(interp, 2, argv, "id|command");
        return ZEL_ERROR;
    }
    SV *arg = argc == 3 ? SvREFCNT_inc_simple_NN(argv[2]) : SvREFCNT_inc_simple_NN(ScriptCallback(argc - 2, argv + 2));
    /* a callback equals only a value of its own Perl type */
    ZelAfterInfo *after = NULL;
    if (assoc->commandTypes[SvTYPE(arg)]) {
        for (int i = assoc->used - 1; !after && i >= assoc->first; i--) {
            ZelAfterInfo *candidate = assoc->slots[i].after;
            if (candidate && LangDeepEqual(candidate->command, arg)) after = candidate;
        }
    }
    if (!after) after = ZelAfterFindById(assoc, LangValueToString(arg));
    SvREFCNT_dec(arg);
    if (after) ZelAfterFree(after);
    Zel_ResetResult(interp);
    return ZEL_OK;
}

static int AfterInfo(LangInterp *interp, ZelAfterAssoc *assoc, int argc, Arg *argv) {
    if (argc == 2) {
        Zel_ResetResult(interp);
        for (int i = assoc->used - 1; i >= assoc->first; i--) {
            if (!assoc->slots[i].after) continue;
            char id[32];
            AfterIdText(assoc->slots[i].id, id);
            Zel_AppendElement(interp, id);
        }
        return ZEL_OK;
    }
    if (argc != 3) {
        Zel_WrongArgsMessage(interp, 2, argv, "?id?");
        return ZEL_ERROR;
    }
    const char *text = LangValueToString(argv[2]);
    ZelAfterInfo *after = ZelAfterFindById(assoc, text);
    if (!after) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "event \"", text, "\" doesn't exist", NULL);
        return ZEL_ERROR;
    }
    Arg cb = LangCallbackArg(after->command);
    Zel_ResetResult(interp);
    Zel_AppendResultValue(interp, cb);
    Zel_ValueRefDecr(cb);
    Zel_AppendElement(interp, after->timer ? "timer" : "idle");
    return ZEL_OK;
}

int Zel_AfterCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 2) {
        Zel_WrongArgsMessage(interp, 1, argv, "option ?arg arg ...?");
        return ZEL_ERROR;
    }
    ZelAfterAssoc *assoc = clientData ? (ZelAfterAssoc *)clientData : NewAssoc(interp, argv[0]);
    const char *word = LangValueToString(argv[1]);
    if (isdigit((unsigned char)word[0])) {
        int ms;
        if (Zel_ValueGetInt(interp, argv[1], &ms) != ZEL_OK) return ZEL_ERROR;
        if (ms < 0) ms = 0;
        if (argc == 2) {
            Zel_Sleep(ms);
            Zel_ResetResult(interp);
            return ZEL_OK;
        }
        ZelAfterInfo *after = NewAfter(interp, assoc, argv, argc - 2, argv + 2);
        after->timer = ZelpCreateTimer(ms, ZelAfterRunScript, after);
        return ZEL_OK;
    }
    static const char *const options[] = {"cancel", "idle", "info", NULL};
    int index;
    if (Zel_LookupTableIndex(NULL, argv[1], options, "argument", 0, &index) != ZEL_OK) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad argument \"", word, "\": must be cancel, idle, info, or a number", NULL);
        return ZEL_ERROR;
    }
    if (index == 0) return AfterCancel(interp, assoc, argc, argv);
    if (index == 2) return AfterInfo(interp, assoc, argc, argv);
    if (argc < 3) {
        Zel_WrongArgsMessage(interp, 2, argv, "script script ...");
        return ZEL_ERROR;
    }
    ZelAfterInfo *after = NewAfter(interp, assoc, argv, argc - 2, argv + 2);
    after->idle = ZelpDoWhenIdle(ZelAfterRunScript, after);
    return ZEL_OK;
}
