/*
 * Table-driven subcommand dispatch for the Jux widgets' commands.  A command
 * hands its argument vector (command word first, subcommand word second)
 * together with a static description and row table to Jux_DispatchSubCmd,
 * which checks the counts, picks the first row whose name the typed word
 * abbreviates (or the default row) and calls its procedure, or writes the
 * usage and unknown-option messages.
 */
#include <string.h>
#include "qvWords.h"
#include "juxInt.h"

/* The text of argv[i], or "" when the vector is shorter. */
static const char *WordAt(int argc, Arg *argv, int i) { return i < argc ? LangValueToString(argv[i]) : ""; }

/* Does the typed word abbreviate the row's name?  The name length is
 * computed on first use and kept in the static row. */
static int RowMatches(Jux_SubCmdRow *row, const char *word) {
    if (row->namelen == JUX_DEFAULT_LEN) row->namelen = (int)strlen(row->name);
    return QvWordIsPrefix(word, row->name, 1);
}

/* Is count outside [min, max], max JUX_VAR_ARGS meaning no upper bound? */
static int OutOfBounds(int count, int min, int max) { return count < min || (max != JUX_VAR_ARGS && count > max); }

/* Sets "unknown option" with the list of the named rows, the way a reader
 * says it: "a", "a or b", "a, b or c". */
static int UnknownSubCmd(const Jux_CmdInfo *cmdInfo, const Jux_SubCmdRow *rows, LangInterp *interp,
                         const char *word) {
    int named = 0; /* named rows in the table */
    for (int i = 0; i < cmdInfo->numSubCmds; i++)
        if (rows[i].name) named++;
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "unknown option \"", word, "\".", NULL);
    if (named == 0) {
        Zel_AppendToResult(interp, " This command does not take any options.", NULL);
        return ZEL_ERROR;
    }
    Zel_AppendToResult(interp, " Must be ", NULL);
    int listed = 0; /* names written so far */
    for (int i = 0; i < cmdInfo->numSubCmds; i++) {
        if (!rows[i].name) continue;
        listed++;
        const char *separator = listed == 1 ? "" : listed == named ? " or " : ", ";
        Zel_AppendToResult(interp, separator, rows[i].name, NULL);
    }
    Zel_AppendToResult(interp, ".", NULL);
    return ZEL_ERROR;
}

/* Calls a named row that matched, after checking its argument count. */
static int CallNamedRow(const Jux_SubCmdRow *row, void *clientData, LangInterp *interp, int argc, Arg *argv) {
    if (OutOfBounds(argc - 2, row->minargc, row->maxargc)) {
        Zel_ResetResult(interp);
        Zel_WrongArgsMessage(interp, 2, argv, row->info);
        return ZEL_ERROR;
    }
    return row->proc(clientData, interp, argc - 2, argv + 2);
}

/*
 * Runs the subcommand that argv names: argv[0] is the command word, argv[1]
 * the subcommand word.  The rows are tried in table order and the first
 * whose name the word abbreviates (same first character, word a prefix of
 * the name) wins, even over a later exact match; its procedure gets the
 * words after the subcommand word.  A default row met on the way gets the
 * subcommand word as its first argument, unless its check procedure
 * rejects, which ends the search.  Returns the procedure's code, or 1 with a
 * usage or unknown-option message in the result.  rows is written to: name
 * lengths are cached in it.
 */
int Jux_DispatchSubCmd(const Jux_CmdInfo *cmdInfo, Jux_SubCmdRow *rows, void *clientData, LangInterp *interp,
                       int argc, Arg *argv) {
    if (OutOfBounds(argc - 1, cmdInfo->minargc, cmdInfo->maxargc)) {
        Zel_ResetResult(interp);
        Zel_WrongArgsMessage(interp, argc > 0 ? 1 : 0, argv, cmdInfo->info);
        Zel_AppendToResult(interp, ".", NULL);
        return ZEL_ERROR;
    }
    const char *word = WordAt(argc, argv, 1); /* the subcommand as typed */
    for (int i = 0; i < cmdInfo->numSubCmds; i++) {
        Jux_SubCmdRow *row = &rows[i];
        if (row->name == NULL) {
            if (row->checkArgvProc && !row->checkArgvProc(clientData, interp, argc - 1, argv + 1)) break;
            return row->proc(clientData, interp, argc - 1, argv + 1);
        }
        if (RowMatches(row, word)) return CallNamedRow(row, clientData, interp, argc, argv);
    }
    return UnknownSubCmd(cmdInfo, rows, interp, word);
}

/*
 * Sets "wrong # of arguments, should be \"<words> <usage>\"." where <words>
 * are the first prefixCount words of argv (no more than argc), each followed
 * by a blank.  Returns 1, for use as a command's error return.
 */
int Jux_WrongArgsError(LangInterp *interp, int argc, Arg *argv, int prefixCount, const char *usage) {
    int n = prefixCount < argc ? prefixCount : argc;
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "wrong # of arguments, should be \"", NULL);
    for (int i = 0; i < n; i++) Zel_AppendToResult(interp, LangValueToString(argv[i]), " ", NULL);
    Zel_AppendToResult(interp, usage, "\".", NULL);
    return ZEL_ERROR;
}
