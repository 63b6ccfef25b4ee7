/*
 * The selection command: clear, exists, get, handle and own, with their
 * options, and the records through which a script's callbacks answer for a
 * selection or hear that it was lost.
 */
#include <string.h>
#include "qvVtab.h"
#include "qvSelect.h"
#include "qvWords.h"

enum { ATOM_PRIMARY = 1, ATOM_STRING = 31 };

/* A script's callback with the interpreter it runs in (one reference held). */
typedef struct ScriptRecord {
    LangInterp *interp;
    LangCallback callback;
} ScriptRecord;

static int HandleSelectionCallback(void *clientData, int offset, char *buffer, int maxBytes);
static void LostSelectionCallback(void *clientData);

static ScriptRecord *NewScriptRecord(LangInterp *interp, Arg command) {
    ScriptRecord *rec = (ScriptRecord *)Zel_MemAlloc(sizeof(ScriptRecord));
    rec->interp = interp;
    Zel_Preserve(interp);
    rec->callback = LangMakeCallback(command);
    return rec;
}

static void DestroyScriptRecord(void *block) {
    ScriptRecord *rec = (ScriptRecord *)block;
    LangCallbackFree(rec->callback);
    Zel_Release(rec->interp);
    Zel_MemFree(rec);
}

/* The record goes once no call of its callback is running (a script may
 * replace its handler from inside it). */
static void FreeScriptRecord(ScriptRecord *rec) { Zel_EventuallyFree(rec, DestroyScriptRecord); }

void QvSelFreeLostData(Qv_LostSelProc *proc, void *clientData) {
    if (proc == LostSelectionCallback) FreeScriptRecord((ScriptRecord *)clientData);
}

void QvSelFreeHandlerData(Qv_SelectionProc *proc, void *clientData) {
    if (proc == HandleSelectionCallback) FreeScriptRecord((ScriptRecord *)clientData);
}

/*
 * Asks the script for a piece of the selection: the callback gets the
 * offset and the most bytes wanted and answers with the text.  Returns the
 * bytes placed (the answer cut to the maximum) or -1 when it failed.
 */
static int HandleSelectionCallback(void *clientData, int offset, char *buffer, int maxBytes) {
    ScriptRecord *rec = (ScriptRecord *)clientData;
    LangInterp *interp = rec->interp;
    Zel_Preserve(rec);
    Zel_Preserve(interp);
    Arg saved = LangSaveResult(&interp);
    int length = -1;
    if (LangInvokeCallback(interp, rec->callback, LANG_SCALAR, 2, "%d %d", offset, maxBytes) == ZEL_OK) {
        const char *text = Zel_GetResult(interp);
        length = (int)strlen(text);
        if (length > maxBytes) length = maxBytes;
        memcpy(buffer, text, (size_t)length);
        buffer[length] = '\0';
    }
    LangRestoreResult(&interp, saved);
    Zel_Release(interp);
    Zel_Release(rec);
    return length;
}

/* Tells the script that its selection was lost; an error is a background
 * error.  The record goes with the ownership. */
static void LostSelectionCallback(void *clientData) {
    ScriptRecord *rec = (ScriptRecord *)clientData;
    LangInterp *interp = rec->interp;
    Zel_Preserve(interp);
    Arg saved = LangSaveResult(&interp);
    if (LangInvokeCallback(interp, rec->callback, LANG_DISCARD, 0, "") != ZEL_OK) {
        Zel_AddErrorInfo(interp, "\n (Selection Lost proc)");
        Zel_BackgroundError(interp);
    }
    LangRestoreResult(&interp, saved);
    Zel_Release(interp);
    FreeScriptRecord(rec);
}

/* Appends each retrieved piece to the text being built. */
static int SelectionAppendProc(void *clientData, LangInterp *, const char *portion) {
    Zel_DynStringAppend((ZelDynString *)clientData, portion, -1);
    return ZEL_OK;
}

/* ---- options ---- */

enum { OPT_COMMAND, OPT_DISPLAYOF, OPT_FORMAT, OPT_SELECTION, OPT_TYPE, OPT_COUNT };
static const char *const optionNames[OPT_COUNT] = {"-command", "-displayof", "-format", "-selection", "-type"};

/* The options given to one subcommand, by OPT_ index (NULL when not given). */
typedef struct Options {
    Arg values[OPT_COUNT];
} Options;

/* An option's text, or NULL when it was not given. */
static const char *Text(const Options *opts, int option) {
    return opts->values[option] != NULL ? LangValueToString(opts->values[option]) : NULL;
}

/*
 * Reads the option/value pairs in front of the positional words, allowing
 * the options whose bits are in allowed.  Returns the index of the first
 * positional word, or -1 with the message.
 */
static int ReadOptions(LangInterp *interp, int argc, Arg *argv, int first, unsigned allowed, Options *opts) {
    memset(opts, 0, sizeof *opts);
    int i = first;
    for (; i < argc; i += 2) {
        const char *word = LangValueToString(argv[i]);
        if (word[0] != '-') break;
        int match = QvLookupUniqueWord(word, optionNames, OPT_COUNT, allowed);
        if (match < 0) {
            Zel_AppendToResult(interp, "unknown option \"", word, "\"", NULL);
            return -1;
        }
        if (i + 1 >= argc) {
            Zel_AppendToResult(interp, "value for \"", word, "\" missing", NULL);
            return -1;
        }
        opts->values[match] = argv[i + 1];
    }
    return i;
}

/* The window a -displayof option or a positional word names, else def;
 * NULL with a message when there is none. */
static QvWindow *NamedWindow(LangInterp *interp, const char *name, QvWindow *def) {
    if (name != NULL) return Qv_NameToWindow(interp, name, def);
    if (def == NULL) Zel_AppendToResult(interp, "no window given, and no application to take one from", NULL);
    return def;
}

static Atom SelectionAtom(QvWindow *win, const Options *opts) {
    const char *name = Text(opts, OPT_SELECTION);
    return name != NULL ? Qv_InternAtom(win, name) : (Atom)ATOM_PRIMARY;
}

static int Usage(LangInterp *interp, Arg command, const char *rest) {
    Zel_WrongArgsMessage(interp, 1, &command, rest);
    return ZEL_ERROR;
}

/* The widget of a window of this process, or its id as a number. */
static void OwnerResult(LangInterp *interp, QvWindow *owner, Window id) {
    Arg widget = owner != NULL ? LangWindowToWidget(owner, NULL) : NULL;
    if (widget != NULL && !LangValueIsUndef(widget) && owner != owner->dispPtr->clipWindow)
        Zel_SetResultValue(interp, widget);
    else
        Zel_FormatResult(interp, "%lu", (unsigned long)id);
}

/* ---- subcommands ---- */

static int ClearCmd(QvWindow *mainWin, LangInterp *interp, int argc, Arg *argv) {
    Options opts;
    int i = ReadOptions(interp, argc, argv, 2, 1u << OPT_DISPLAYOF | 1u << OPT_SELECTION, &opts);
    if (i < 0) return ZEL_ERROR;
    if (argc - i > 1) return Usage(interp, argv[0], "clear ?options?");
    QvWindow *win = NamedWindow(interp, i < argc ? LangValueToString(argv[i]) : Text(&opts, OPT_DISPLAYOF), mainWin);
    if (win == NULL) return ZEL_ERROR;
    Qv_ClearSelection(win, SelectionAtom(win, &opts));
    return ZEL_OK;
}

static int ExistsCmd(QvWindow *mainWin, LangInterp *interp, int argc, Arg *argv) {
    Options opts;
    int i = ReadOptions(interp, argc, argv, 2, 1u << OPT_DISPLAYOF | 1u << OPT_SELECTION, &opts);
    if (i < 0) return ZEL_ERROR;
    if (argc - i > 1) return Usage(interp, argv[0], "exists ?options? ?window?");
    QvWindow *win = NamedWindow(interp, i < argc ? LangValueToString(argv[i]) : Text(&opts, OPT_DISPLAYOF), mainWin);
    if (win == NULL) return ZEL_ERROR;
    Atom selection = SelectionAtom(win, &opts);
    QvSelInit(win);
    QvSelectionInfo *info = QvSelOwnerInfo(win->dispPtr, selection);
    if (info != NULL) {
        OwnerResult(interp, info->owner, info->owner->window);
        return ZEL_OK;
    }
    Window id = XGetSelectionOwner(win->display, selection);
    if (id != None) OwnerResult(interp, Qv_IdToWindow(win->display, id), id);
    return ZEL_OK;
}

static int GetCmd(QvWindow *mainWin, LangInterp *interp, int argc, Arg *argv) {
    Options opts;
    int i = ReadOptions(interp, argc, argv, 2, 1u << OPT_DISPLAYOF | 1u << OPT_SELECTION | 1u << OPT_TYPE, &opts);
    if (i < 0) return ZEL_ERROR;
    if (argc - i > 1) return Usage(interp, argv[0], "get ?options?");
    QvWindow *win = NamedWindow(interp, Text(&opts, OPT_DISPLAYOF), mainWin);
    if (win == NULL) return ZEL_ERROR;
    const char *type = i < argc ? LangValueToString(argv[i]) : Text(&opts, OPT_TYPE);
    Atom target = type != NULL ? Qv_InternAtom(win, type) : (Atom)ATOM_STRING;
    ZelDynString text;
    Zel_DynStringInit(&text);
    int result = Qv_GetSelection(interp, win, SelectionAtom(win, &opts), target, SelectionAppendProc, &text);
    if (result == ZEL_OK) Zel_DynStringToResult(interp, &text);
    Zel_DynStringFree(&text);
    return result;
}

static int HandleCmd(QvWindow *mainWin, LangInterp *interp, int argc, Arg *argv) {
    Options opts;
    int i = ReadOptions(interp, argc, argv, 2, 1u << OPT_SELECTION | 1u << OPT_TYPE | 1u << OPT_FORMAT, &opts);
    if (i < 0) return ZEL_ERROR;
    if (argc - i < 2 || argc - i > 4) return Usage(interp, argv[0], "handle ?options? window command");
    QvWindow *win = NamedWindow(interp, LangValueToString(argv[i]), mainWin);
    if (win == NULL) return ZEL_ERROR;
    Arg command = argv[i + 1];
    const char *type = argc - i > 2 ? LangValueToString(argv[i + 2]) : Text(&opts, OPT_TYPE);
    const char *format = argc - i > 3 ? LangValueToString(argv[i + 3]) : Text(&opts, OPT_FORMAT);
    Atom selection = SelectionAtom(win, &opts);
    Atom target = type != NULL ? Qv_InternAtom(win, type) : (Atom)ATOM_STRING;
    Atom formatAtom = format != NULL ? Qv_InternAtom(win, format) : (Atom)ATOM_STRING;
    if (LangValueToString(command)[0] == '\0') {
        Qv_DeleteSelHandler(win, selection, target);
        return ZEL_OK;
    }
    Qv_CreateSelHandler(win, selection, target, HandleSelectionCallback, NewScriptRecord(interp, command), formatAtom);
    return ZEL_OK;
}

static int OwnCmd(QvWindow *mainWin, LangInterp *interp, int argc, Arg *argv) {
    Options opts;
    int i = ReadOptions(interp, argc, argv, 2, 1u << OPT_COMMAND | 1u << OPT_DISPLAYOF | 1u << OPT_SELECTION, &opts);
    if (i < 0) return ZEL_ERROR;
    if (argc - i > 2) return Usage(interp, argv[0], "own ?options? ?window?");
    if (i == argc) {
        QvWindow *win = NamedWindow(interp, Text(&opts, OPT_DISPLAYOF), mainWin);
        if (win == NULL) return ZEL_ERROR;
        QvSelInit(win);
        QvSelectionInfo *info = QvSelOwnerInfo(win->dispPtr, SelectionAtom(win, &opts));
        if (info != NULL && info->owner != win->dispPtr->clipWindow)
            Zel_SetResultValue(interp, LangWindowToWidget(info->owner, NULL));
        return ZEL_OK;
    }
    QvWindow *win = NamedWindow(interp, LangValueToString(argv[i]), mainWin);
    if (win == NULL) return ZEL_ERROR;
    Arg command = argc - i > 1 ? argv[i + 1] : opts.values[OPT_COMMAND];
    Atom selection = SelectionAtom(win, &opts);
    if (command != NULL && LangValueToString(command)[0] != '\0')
        Qv_OwnSelection(win, selection, LostSelectionCallback, NewScriptRecord(interp, command));
    else
        Qv_OwnSelection(win, selection, NULL, NULL);
    return ZEL_OK;
}

typedef int(SubcommandProc)(QvWindow *mainWin, LangInterp *interp, int argc, Arg *argv);

static const char *const subcommandNames[] = {"clear", "exists", "get", "handle", "own", NULL};
static SubcommandProc *const subcommands[] = {ClearCmd, ExistsCmd, GetCmd, HandleCmd, OwnCmd};

/* selection clear|exists|get|handle|own ?options? ...: client data is the
 * application's main window. */
int Qv_SelectionCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *mainWin = (QvWindow *)clientData;
    if (argc < 2) return Usage(interp, argv[0], "option ?arg arg ...?");
    int index;
    if (Zel_LookupTableIndex(NULL, argv[1], subcommandNames, NULL, 0, &index) != ZEL_OK) {
        Zel_AppendToResult(interp, "bad option \"", LangValueToString(argv[1]),
                           "\": must be clear, get, handle, or own", NULL);
        return ZEL_ERROR;
    }
    return (*subcommands[index])(mainWin, interp, argc, argv);
}
