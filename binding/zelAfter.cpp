/*
 * The after command: scripts schedule a callback after a delay or at idle
 * time, cancel it and list what is pending.  Each interpreter keeps its
 * pending records in the association "zelAfter"; ids "after#N" come from one
 * process-wide counter.
 */
#include "langInt.h"
#include "qvCallback.h"
#include "zelEvent.h"

typedef struct ZelAfterInfo ZelAfterInfo;

typedef struct ZelAfterAssoc {
    LangInterp *interp;
    ZelAfterInfo *firstAfterPtr; /* newest first */
} ZelAfterAssoc;

struct ZelAfterInfo {
    ZelAfterAssoc *assocPtr;
    LangCallback command;
    int id;
    Zel_TimerToken token; /* 0 for an idle after */
    ZelAfterInfo *nextPtr;
};

static int afterId = 1; /* the next id, shared by all interpreters */

static void ZelAfterRunScript(void *clientData);

/* Unlinks a record from its association's list (when it is still there). */
static void Unlink(ZelAfterInfo *after) {
    ZelAfterInfo **pp = &after->assocPtr->firstAfterPtr;
    while (*pp && *pp != after) pp = &(*pp)->nextPtr;
    if (*pp) *pp = after->nextPtr;
}

/* Stops a pending record from running and frees it with its callback. */
static void ZelAfterFree(ZelAfterInfo *after) {
    if (after->token)
        Zel_DeleteTimerHandler(after->token);
    else
        Zel_CancelIdleCall(ZelAfterRunScript, after);
    LangCallbackFree(after->command);
    Zel_MemFree(after);
}

static void ZelAfterAssocDelete(void *clientData, LangInterp *) {
    ZelAfterAssoc *assoc = (ZelAfterAssoc *)clientData;
    while (assoc->firstAfterPtr) {
        ZelAfterInfo *after = assoc->firstAfterPtr;
        assoc->firstAfterPtr = after->nextPtr;
        ZelAfterFree(after);
    }
    Zel_MemFree(assoc);
}

/* The timer or idle procedure of an after. */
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
    long id = strtol(text + 6, &end, 10);
    if (*end) return NULL;
    for (ZelAfterInfo *after = assoc->firstAfterPtr; after; after = after->nextPtr)
        if (after->id == id) return after;
    return NULL;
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

/* Writes "after#N" for the id into buffer (room for 18 bytes at least);
 * returns its length.  Every after makes one, so no printf. */
static int AfterIdText(int id, char *buffer) {
    char digits[12];
    int n = 0;
    unsigned magnitude = id < 0 ? 0u - (unsigned)id : (unsigned)id;
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    memcpy(buffer, "after#", 6);
    int length = 6;
    if (id < 0) buffer[length++] = '-';
    while (n > 0) buffer[length++] = digits[--n];
    buffer[length] = '\0';
    return length;
}

/* Makes a pending record at the front of the list; result "after#N",
 * unless Perl called the command in void context (its call words in
 * argv), where no one sees the text. */
static ZelAfterInfo *NewAfter(LangInterp *interp, ZelAfterAssoc *assoc, Arg *argv, int argc, Arg *words) {
    ZelAfterInfo *after = (ZelAfterInfo *)Zel_MemAlloc(sizeof(ZelAfterInfo));
    after->assocPtr = assoc;
    after->command = ScriptCallback(argc, words);
    after->id = afterId++;
    after->nextPtr = assoc->firstAfterPtr;
    assoc->firstAfterPtr = after;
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
    ZelAfterInfo *after = assoc->firstAfterPtr;
    while (after && !LangDeepEqual(after->command, arg)) after = after->nextPtr;
    if (!after) after = ZelAfterFindById(assoc, LangValueToString(arg));
    SvREFCNT_dec(arg);
    if (after) {
        Unlink(after);
        ZelAfterFree(after);
    }
    Zel_ResetResult(interp);
    return ZEL_OK;
}

static int AfterInfo(LangInterp *interp, ZelAfterAssoc *assoc, int argc, Arg *argv) {
    if (argc == 2) {
        Zel_ResetResult(interp);
        for (ZelAfterInfo *after = assoc->firstAfterPtr; after; after = after->nextPtr) {
            char id[32];
            AfterIdText(after->id, id);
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
    Zel_AppendElement(interp, after->token ? "timer" : "idle");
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
        after->token = Zel_CreateTimerHandler(ms, ZelAfterRunScript, after);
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
    after->token = 0;
    Zel_DoWhenIdle(ZelAfterRunScript, after);
    return ZEL_OK;
}
