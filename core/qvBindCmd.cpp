/*
 * The bind command: creates, reads and deletes the bindings of a window or
 * a tag in the application's binding table.  A word beginning with "."
 * names a window, whose path name is the object; any other word is a tag,
 * whose uid is the object.
 */
#include "qvBind.h"

/* The usage text after the command's name. */
static const char bindUsage[] = "window ?pattern? ?command?";

/* The application's table, or NULL with the message of a dead application. */
static Qv_BindingTable TableOf(LangInterp *interp, QvWindow *mainWin, Arg word) {
    if (mainWin != NULL && mainWin->mainPtr != NULL && mainWin->mainPtr->bindingTable != NULL)
        return (Qv_BindingTable)mainWin->mainPtr->bindingTable;
    Zel_AppendToResult(interp, "can't invoke \"", LangValueToString(word),
                       "\" command:  application has been destroyed", NULL);
    return NULL;
}

/* The object a window-or-tag word stands for, or NULL with the error of an
 * unknown window. */
static void *ObjectOf(LangInterp *interp, QvWindow *mainWin, const char *name) {
    if (name[0] != '.') return (void *)Qv_InternString(name);
    QvWindow *win = Qv_NameToWindow(interp, name, mainWin);
    return win != NULL ? win->pathName : NULL;
}

/* bind object pattern command: an empty command deletes the binding; a
 * text beginning with "+" binds the rest of it. */
static int BindPattern(LangInterp *interp, Qv_BindingTable table, void *object, const char *pattern, Arg command) {
    const char *text = LangValueToString(command);
    if (text[0] == '\0') return Qv_DeleteBinding(interp, table, object, pattern);
    int append = text[0] == '+';
    Arg value = append ? Zel_ValueNewString(text + 1, -1) : command;
    unsigned long mask = Qv_CreateBinding(interp, table, object, pattern, value, append);
    if (append) Zel_ValueRefDecr(value);
    return mask != 0 ? ZEL_OK : ZEL_ERROR;
}

/* bind object pattern: the bound callback, or an empty result when there
 * is none (a bad pattern included). */
static int GetPattern(LangInterp *interp, Qv_BindingTable table, void *object, const char *pattern) {
    Arg callback = Qv_GetBinding(interp, table, object, pattern);
    Zel_ResetResult(interp);
    if (callback != NULL) {
        Zel_SetResultValue(interp, callback);
        Zel_ValueRefDecr(callback);
    }
    return ZEL_OK;
}

/*
 * bind window-or-tag ?pattern? ?command?: with a command, binds it (or
 * deletes the binding); with a pattern, the callback bound; alone, the
 * patterns of all bindings of the object.  Client data: the application's
 * main window.
 */
int Qv_BindCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *mainWin = (QvWindow *)clientData;
    if (argc < 2 || argc > 4) {
        Zel_WrongArgsMessage(interp, 1, argv, bindUsage);
        return ZEL_ERROR;
    }
    Qv_BindingTable table = TableOf(interp, mainWin, argv[0]);
    if (table == NULL) return ZEL_ERROR;
    void *object = ObjectOf(interp, mainWin, LangValueToString(argv[1]));
    if (object == NULL) return ZEL_ERROR;
    if (argc == 4) return BindPattern(interp, table, object, LangValueToString(argv[2]), argv[3]);
    if (argc == 3) return GetPattern(interp, table, object, LangValueToString(argv[2]));
    Qv_GetAllBindings(interp, table, object);
    return ZEL_OK;
}
