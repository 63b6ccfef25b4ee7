/*
 * The Jux hosts' shared skeleton (see juxHost.h): creation, the widget
 * command frame with cget and configure, the event procedure, both orders
 * of destruction and the GCs and default item style derived from a host's
 * colours.  Compiled into each host module; it reaches the core only
 * through the tables.
 */
#include <string.h>
#include "juxHost.h"

static Qv_EventProc JuxHostEventProc;
static Zel_FreeProc JuxHostCmdDeleted;

/* ---- options ---- */

static int ItemTypeParse(void *cd, LangInterp *interp, QvWindow *win, Arg value, char *rec, int offset) {
    return Jux_ItemTypeOptionParse(cd, interp, win, value, rec, offset);
}

static Arg ItemTypePrint(void *cd, QvWindow *win, char *rec, int offset, Zel_FreeProc **freeProcPtr) {
    return Jux_ItemTypeOptionPrint(cd, win, rec, offset, freeProcPtr);
}

const Qv_CustomOption JuxHostItemTypeOption = {ItemTypeParse, ItemTypePrint, NULL};

/* ---- commands ---- */

/* The creation command of a host class: [command, pathName, options...].
 * A bad path, part or option leaves no window and no widget and the
 * message in interp; the widget's value is the result on success. */
int JuxHostCreate(const JuxHostClass *cls, void *clientData, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 2) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, cls->wrongArgs, LangValueToString(argv[0]), " pathName ?options?\"",
                           (char *)NULL);
        return ZEL_ERROR;
    }
    QvWindow *win = Qv_CreateWindowFromPath(interp, (QvWindow *)clientData, LangValueToString(argv[1]), NULL);
    if (win == NULL) return ZEL_ERROR;
    Qv_SetClass(win, cls->className);
    void *record = cls->newRecord(interp, win);
    if (record == NULL) {
        Qv_DestroyWindow(win);
        return ZEL_ERROR;
    }
    JuxHostHead *head = (JuxHostHead *)record;
    head->dispData.display = win->display;
    head->dispData.interp = interp;
    head->dispData.qvWin = win;
    head->cls = cls;
    Qv_CreateEventHandler(win, ExposureMask | StructureNotifyMask | FocusChangeMask, JuxHostEventProc, record);
    head->widgetCmd = Lang_CreateWidget(interp, win, JuxHostWidgetCmd, record, JuxHostCmdDeleted);
    if (cls->configure(interp, record, argc - 2, argv + 2, 0) != ZEL_OK ||
        (cls->finishCreate != NULL && cls->finishCreate(interp, record) != ZEL_OK)) {
        Qv_DestroyWindow(win);
        return ZEL_ERROR;
    }
    Zel_SetResultArg(interp, Lang_WidgetOfWindow(interp, win));
    return ZEL_OK;
}

/* The widget command: the class's subcommand rows, the record preserved
 * for the whole call, so a subcommand that destroys the widget (through
 * Perl it reaches) still finds its record. */
int JuxHostWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    const JuxHostClass *cls = ((JuxHostHead *)clientData)->cls;
    Zel_Preserve(clientData);
    int result = Jux_DispatchSubCmd(cls->cmdInfo, cls->subCmds, clientData, interp, argc, argv);
    Zel_Release(clientData);
    return result;
}

/* cget option: the option's value. */
int JuxHostCgetCmd(void *clientData, LangInterp *interp, int, Arg *argv) {
    JuxHostHead *head = (JuxHostHead *)clientData;
    return Qv_ConfigureValue(interp, head->dispData.qvWin, head->cls->specs, (char *)clientData,
                             LangValueToString(argv[0]), 0);
}

/* configure ?option? ?value option value ...?: lists, describes or applies. */
int JuxHostConfigureCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxHostHead *head = (JuxHostHead *)clientData;
    if (argc <= 1)
        return Qv_ConfigureInfo(interp, head->dispData.qvWin, head->cls->specs, (char *)clientData,
                                argc == 1 ? LangValueToString(argv[0]) : NULL, 0);
    return head->cls->configure(interp, clientData, argc, argv, QV_OPTF_ARGV_ONLY);
}

/* ---- events and destruction ---- */

/* The window is going: the class lets go of what needs it (its items look
 * at the host window), then the record forgets the window. */
static void ForgetWindow(JuxHostHead *head) {
    if (head->cls->windowGone != NULL) head->cls->windowGone(head);
    head->dispData.qvWin = NULL;
}

/* The window's events.  DestroyNotify of a window really being destroyed:
 * the window went first; the command is deleted (its delete procedure then
 * finds no window), the queued idle calls cancelled and the record freed
 * once nobody preserves it.  A generated <Destroy> changes nothing.  The
 * other events are the class's, a focus change once hasFocus follows it. */
static void JuxHostEventProc(void *clientData, XEvent *eventPtr) {
    JuxHostHead *head = (JuxHostHead *)clientData;
    if (eventPtr->type == FocusIn || eventPtr->type == FocusOut) head->hasFocus = eventPtr->type == FocusIn;
    if (eventPtr->type == DestroyNotify && head->dispData.qvWin != NULL &&
        !(head->dispData.qvWin->flags & QV_ALREADY_DEAD))
        return; /* a generated <Destroy> */
    if (eventPtr->type != DestroyNotify) {
        head->cls->event(clientData, eventPtr);
        return;
    }
    if (head->dispData.qvWin != NULL) {
        ForgetWindow(head);
        Lang_DeleteWidget(head->dispData.interp, head->widgetCmd);
    }
    head->cls->cancelIdle(clientData);
    Zel_EventuallyFree(clientData, head->cls->freeRecord);
}

/* The widget's command went first: its window follows, and the
 * DestroyNotify that brings frees the record. */
static void JuxHostCmdDeleted(void *clientData) {
    JuxHostHead *head = (JuxHostHead *)clientData;
    QvWindow *win = head->dispData.qvWin;
    if (win == NULL) return;
    ForgetWindow(head);
    Qv_DestroyWindow(win);
}

/* ---- derived state ---- */

/* The shared GC for values, then old released: an unchanged GC is kept. */
GC JuxHostReplaceGC(JuxHostHead *head, GC old, unsigned long mask, XGCValues *values) {
    GC gc = Qv_GetGC(head->dispData.qvWin, mask, values);
    if (old != NULL) Qv_FreeGC(head->dispData.display, old);
    return gc;
}

/* The template of the window's default item styles: the host's colours,
 * pads and font. */
static void SetStyleTemplate(JuxHostHead *head, const JuxHostLook *look) {
    Jux_StyleTemplate tmpl;
    memset(&tmpl, 0, sizeof tmpl);
    tmpl.colors[JUX_STATE_NORMAL].bg = look->normalBg;
    tmpl.colors[JUX_STATE_NORMAL].fg = look->normalFg;
    tmpl.colors[JUX_STATE_SELECTED].bg = Qv_3DBorderColor(look->selectBorder);
    tmpl.colors[JUX_STATE_SELECTED].fg = look->selectFg;
    tmpl.pad[0] = look->padX;
    tmpl.pad[1] = look->padY;
    tmpl.font = look->font;
    tmpl.flags = JUX_TMPL_BG(JUX_STATE_NORMAL) | JUX_TMPL_FG(JUX_STATE_NORMAL) | JUX_TMPL_BG(JUX_STATE_SELECTED) |
                 JUX_TMPL_FG(JUX_STATE_SELECTED) | JUX_TMPL_FONT | JUX_TMPL_PADX | JUX_TMPL_PADY;
    Jux_SetDefaultStyleTemplate(head->dispData.qvWin, &tmpl);
}

/* The four GCs every host draws with, from look: the background, the
 * selected entries' text, the anchor's dashed box and the focus ring; then
 * the default item style. */
void JuxHostMakeGCs(JuxHostHead *head, const JuxHostLook *look, const JuxHostGCs *gcs) {
    XGCValues v;
    memset(&v, 0, sizeof v);
    v.graphics_exposures = False;
    v.foreground = look->normalBg->pixel;
    *gcs->background = JuxHostReplaceGC(head, *gcs->background, GCForeground | GCGraphicsExposures, &v);
    v.foreground = look->selectFg->pixel;
    v.background = Qv_3DBorderColor(look->selectBorder)->pixel;
    v.font = Qv_FontId(look->font);
    *gcs->select =
        JuxHostReplaceGC(head, *gcs->select, GCForeground | GCBackground | GCFont | GCGraphicsExposures, &v);
    v.foreground = look->normalFg->pixel;
    v.background = look->normalBg->pixel;
    v.line_style = LineDoubleDash;
    v.dashes = 2;
    v.subwindow_mode = IncludeInferiors;
    *gcs->anchor = JuxHostReplaceGC(
        head, *gcs->anchor,
        GCForeground | GCBackground | GCLineStyle | GCSubwindowMode | GCGraphicsExposures | GCDashList, &v);
    v.foreground = look->highlightColor->pixel;
    v.background = look->selectFg->pixel;
    *gcs->highlight =
        JuxHostReplaceGC(head, *gcs->highlight, GCForeground | GCBackground | GCGraphicsExposures, &v);
    SetStyleTemplate(head, look);
}
