/*
 * The Jux hosts' shared skeleton (see juxHost.h): creation, the widget
 * command frame with cget and configure, the event procedure, the queueing
 * of layouts and redraws by each host's rules, both orders of destruction,
 * and the GCs and default item style derived from a host's colours.
 * Compiled into each host module; it reaches the core only through the
 * tables.
 */
#include <stddef.h>
#include <string.h>
#include "juxHost.h"

static Qv_EventProc JuxHostEventProc;
static Zel_FreeProc JuxHostCmdDeleted, JuxHostFree;
static Zel_IdleProc ResizeWhenIdle, DisplayWhenIdle, OneCallWhenIdle;
static int JuxHostConfigure(LangInterp *interp, void *record, int argc, Arg *argv, int flags);
static void ApplyViews(JuxHostHead *head);
static void DropViews(JuxHostHead *head);

/* With one idle call: the call is queued (JuxHostHead.idle). */
#define ONE_CALL_QUEUED 0x4
/* A layout runs (its callbacks may ask for positions). */
#define LAYOUT_RUNNING 0x8

/* The field of type T at offset in record. */
template <typename T> static T &Field(void *record, int offset) { return *(T *)((char *)record + offset); }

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
 * message in interp; the widget's value is the result on success.  The
 * command frame reads plain options itself, as JuxHostCgetCmd would. */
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
    LangSetOptionGetter(head->widgetCmd, cls->specs, 0, offsetof(JuxHostHead, dispData.qvWin)); /* JuxHostCgetCmd's plain read */
    if (JuxHostConfigure(interp, record, argc - 2, argv + 2, 0) != ZEL_OK ||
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
    return JuxHostConfigure(interp, clientData, argc, argv, QV_OPTF_ARGV_ONLY);
}

/* The usage failure of a mark's subcommand (anchor set, edit apply ...):
 * "wrong # of arguments, must be: " who, sub and form.  Returns 1. */
int JuxHostMarkUsage(LangInterp *interp, const char *who, const char *sub, const char *form) {
    Zel_AppendToResult(interp, "wrong # of arguments, must be: ", who, " ", sub, form, (char *)NULL);
    return ZEL_ERROR;
}

/* A mark's subcommand word that is none of its words: "wrong option
 * \"" word "\", must be " words.  Returns 1. */
int JuxHostMarkWordError(LangInterp *interp, const char *word, const char *words) {
    Zel_AppendToResult(interp, "wrong option \"", word, "\", must be ", words, (char *)NULL);
    return ZEL_ERROR;
}

/* ---- configure ---- */

/* -state: normal or disabled.  Anything else is put back to normal and
 * fails; its message goes in unless an earlier failure keeps its own. */
static int CheckState(LangInterp *interp, JuxHostHead *head, int result) {
    const JuxHostClass *cls = head->cls;
    if (cls->fields.state == JUX_HOST_NONE) return result;
    Qv_Uid &state = Field<Qv_Uid>(head, cls->fields.state);
    if (state == Jux_NormalUid || state == Jux_DisabledUid) return result;
    if (result == ZEL_OK || cls->stateRule == JUX_STATE_REPLACES) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad state value \"", state, "\":  must be normal or disabled", (char *)NULL);
    }
    state = Jux_NormalUid;
    return ZEL_ERROR;
}

/* The shared GC for values, then old released: an unchanged GC is kept. */
GC JuxHostReplaceGC(JuxHostHead *head, GC old, unsigned long mask, XGCValues *values) {
    GC gc = Qv_GetGC(head->dispData.qvWin, mask, values);
    if (old != NULL) Qv_FreeGC(head->dispData.display, old);
    return gc;
}

/* ---- off-screen buffers ---- */

/* Frees a kept buffer (nothing when there is none). */
void JuxHostFreeBuffer(JuxHostHead *head, JuxHostBuffer *buf) {
    if (buf->pixmap != None) Qv_FreePixmap(head->dispData.display, buf->pixmap);
    buf->pixmap = None;
}

/* The drawable for a redraw of width x height x depth that goes to d: the
 * pixmap buf kept from the last redraw when it has that size (a new one
 * costs clearing every pixel the background fill paints again), else a new
 * one; d itself when no pixmap can be had or the area is larger than the
 * screen (Jux_AllocRenderPixmap).  The redraw holds it alone until
 * JuxHostKeepBuffer: a nested redraw (a callback that updates) takes its
 * own and cannot free it under the outer one. */
Drawable JuxHostTakeBuffer(JuxHostHead *head, JuxHostBuffer *buf, Drawable d, int width, int height, int depth) {
    Pixmap kept = buf->pixmap;
    buf->pixmap = None;
    if (kept != None && buf->width == width && buf->height == height && buf->depth == depth) return kept;
    if (kept != None) Qv_FreePixmap(head->dispData.display, kept);
    return Jux_AllocRenderPixmap(head->dispData.display, d, width, height, depth);
}

/* Gives back what JuxHostTakeBuffer gave for d, for the next redraw: the
 * last drawn picture is kept (one a nested redraw kept meanwhile is
 * freed); nothing is kept once the window went. */
void JuxHostKeepBuffer(JuxHostHead *head, JuxHostBuffer *buf, Drawable taken, Drawable d, int width, int height,
                       int depth) {
    if (taken == d) return;
    JuxHostFreeBuffer(head, buf);
    if (head->dispData.qvWin == NULL) {
        Qv_FreePixmap(head->dispData.display, taken);
        return;
    }
    *buf = {taken, width, height, depth};
}

/* The template of the window's default item styles: the host's colours,
 * pads and font. */
static void SetStyleTemplate(JuxHostHead *head) {
    const JuxHostFields &f = head->cls->fields;
    Jux_StyleTemplate tmpl;
    memset(&tmpl, 0, sizeof tmpl);
    tmpl.colors[JUX_STATE_NORMAL].bg = Field<XColor *>(head, f.normalBg);
    tmpl.colors[JUX_STATE_NORMAL].fg = Field<XColor *>(head, f.normalFg);
    tmpl.colors[JUX_STATE_SELECTED].bg = Qv_3DBorderColor(Field<Qv_3DBorder>(head, f.selectBorder));
    tmpl.colors[JUX_STATE_SELECTED].fg = Field<XColor *>(head, f.selectFg);
    tmpl.pad[0] = Field<int>(head, f.padX);
    tmpl.pad[1] = Field<int>(head, f.padY);
    tmpl.font = Field<Qv_Font>(head, f.font);
    tmpl.flags = JUX_TMPL_BG(JUX_STATE_NORMAL) | JUX_TMPL_FG(JUX_STATE_NORMAL) | JUX_TMPL_BG(JUX_STATE_SELECTED) |
                 JUX_TMPL_FG(JUX_STATE_SELECTED) | JUX_TMPL_FONT | JUX_TMPL_PADX | JUX_TMPL_PADY;
    Jux_SetDefaultStyleTemplate(head->dispData.qvWin, &tmpl);
}

/* The four GCs every host draws with, from its colours: the background,
 * the selected entries' text, the anchor's dashed box and the focus ring;
 * then the default item style. */
static void MakeGCs(JuxHostHead *head) {
    const JuxHostClass *cls = head->cls;
    const JuxHostFields &f = cls->fields;
    XColor *normalBg = Field<XColor *>(head, f.normalBg), *normalFg = Field<XColor *>(head, f.normalFg);
    XColor *selectFg = Field<XColor *>(head, f.selectFg);
    XGCValues v;
    memset(&v, 0, sizeof v);
    v.graphics_exposures = False;
    v.foreground = normalBg->pixel;
    GC &background = Field<GC>(head, cls->gcs[JUX_GC_BACKGROUND]);
    background = JuxHostReplaceGC(head, background, GCForeground | GCGraphicsExposures, &v);
    v.foreground = selectFg->pixel;
    v.background = Qv_3DBorderColor(Field<Qv_3DBorder>(head, f.selectBorder))->pixel;
    v.font = Qv_FontId(Field<Qv_Font>(head, f.font));
    GC &select = Field<GC>(head, cls->gcs[JUX_GC_SELECT]);
    select = JuxHostReplaceGC(head, select, GCForeground | GCBackground | GCFont | GCGraphicsExposures, &v);
    v.foreground = normalFg->pixel;
    v.background = normalBg->pixel;
    v.line_style = LineDoubleDash;
    v.dashes = 2;
    v.subwindow_mode = IncludeInferiors;
    GC &anchor = Field<GC>(head, cls->gcs[JUX_GC_ANCHOR]);
    anchor = JuxHostReplaceGC(
        head, anchor, GCForeground | GCBackground | GCLineStyle | GCSubwindowMode | GCGraphicsExposures | GCDashList,
        &v);
    v.foreground = Field<XColor *>(head, f.highlightColor)->pixel;
    v.background = selectFg->pixel;
    GC &highlight = Field<GC>(head, cls->gcs[JUX_GC_HIGHLIGHT]);
    highlight = JuxHostReplaceGC(head, highlight, GCForeground | GCBackground | GCGraphicsExposures, &v);
    SetStyleTemplate(head);
}

/*
 * Applies option arguments (all options when flags is 0); returns ZEL_OK
 * or ZEL_ERROR with the message.  A configure that fails part-way has set
 * the options before the failing one: what derives from them (the host's
 * checks and measures, the background, the GCs, the style template, the
 * layout) is derived all the same, unless the record never had a whole set
 * (a failing creation, whose record goes at once).
 */
static int JuxHostConfigure(LangInterp *interp, void *record, int argc, Arg *argv, int flags) {
    JuxHostHead *head = (JuxHostHead *)record;
    const JuxHostClass *cls = head->cls;
    QvWindow *win = head->dispData.qvWin;
    int before[2] = {0, 0}; /* as many as JuxHostClass.keep holds */
    for (int i = 0; i < cls->numKeep; i++) before[i] = Field<int>(record, cls->keep[i]);
    Qv_Font oldFont = Field<Qv_Font>(record, cls->fields.font);
    int result = Qv_ConfigureWidget(interp, win, cls->specs, argc, argv, (char *)record, flags);
    if (result != ZEL_OK && !head->complete) return ZEL_ERROR;
    if (cls->check != NULL) result = cls->check(interp, record, result, before);
    result = CheckState(interp, head, result);
    if (cls->fontChanged != NULL && Field<Qv_Font>(record, cls->fields.font) != oldFont) cls->fontChanged(record);
    Qv_SetBackgroundFromBorder(win, Field<Qv_3DBorder>(record, cls->fields.border));
    MakeGCs(head);
    if (cls->derive != NULL) cls->derive(interp, record, before);
    head->complete = 1;
    JuxHostAskResize(head);
    return result;
}

/* ---- idle work ---- */

/* Runs one idle pass of kind (0 layout, 1 redraw), the record and the
 * interpreter preserved: a callback the pass runs may destroy the widget,
 * or its whole application, and fail after that. */
static void RunPass(JuxHostHead *head, int kind) {
    LangInterp *interp = head->dispData.interp;
    Zel_Preserve(interp);
    Zel_Preserve(head);
    head->passes[kind]++;
    int outer = kind == 0 && !(head->idle & LAYOUT_RUNNING);
    if (outer) head->idle |= LAYOUT_RUNNING;
    (kind == 0 ? head->cls->idle.resize : head->cls->idle.display)(head);
    if (outer) ApplyViews(head);
    if (outer) head->idle &= ~LAYOUT_RUNNING;
    Zel_Release(head);
    Zel_Release(interp);
}

/* Queues the one call of a host whose idle work is one call. */
static void QueueOneCall(JuxHostHead *head) {
    if (head->idle & ONE_CALL_QUEUED) return;
    head->idle |= ONE_CALL_QUEUED;
    Zel_DoWhenIdle(OneCallWhenIdle, head);
}

/* Drops a queued call of kind JUX_HOST_RESIZE or JUX_HOST_REDRAW; with
 * one call, the request (the call finds nothing, or the other, to do). */
static void CancelCall(JuxHostHead *head, int kind) {
    if (!(head->idle & kind)) return;
    head->idle &= ~kind;
    if (!(head->cls->idle.rules & JUX_IDLE_ONE_CALL))
        Zel_CancelIdleCall(kind == JUX_HOST_RESIZE ? ResizeWhenIdle : DisplayWhenIdle, head);
}

/* Asks for a new layout at idle time, which ends by asking for a redraw.
 * A host whose window is gone asks nothing: its record is on its way to
 * being freed (items freed with it may still report a size change). */
void JuxHostAskResize(JuxHostHead *head) {
    const JuxHostIdle &idle = head->cls->idle;
    if (idle.resizeAsked != NULL) idle.resizeAsked(head);
    if (head->dispData.qvWin == NULL) return;
    if (idle.rules & JUX_IDLE_ONE_CALL) {
        head->idle |= JUX_HOST_RESIZE;
        QueueOneCall(head);
        return;
    }
    CancelCall(head, JUX_HOST_REDRAW);
    if (head->idle & JUX_HOST_RESIZE) return;
    head->idle |= JUX_HOST_RESIZE;
    Zel_DoWhenIdle(ResizeWhenIdle, head);
}

/* Asks for one redraw at idle time, by the host's rules: repeated requests
 * merge into one; none for a window that is gone. */
void JuxHostAskRedraw(JuxHostHead *head) {
    QvWindow *win = head->dispData.qvWin;
    int rules = head->cls->idle.rules;
    if (win == NULL || ((rules & JUX_IDLE_MAPPED_ONLY) && !(win->flags & QV_MAPPED))) return;
    if (rules & JUX_IDLE_ONE_CALL) {
        head->idle |= JUX_HOST_REDRAW;
        QueueOneCall(head);
        return;
    }
    if ((head->idle & JUX_HOST_REDRAW) || ((rules & JUX_IDLE_REDRAW_WAITS) && (head->idle & JUX_HOST_RESIZE)))
        return;
    head->idle |= JUX_HOST_REDRAW;
    Zel_DoWhenIdle(DisplayWhenIdle, head);
}

/* Runs the layout at once, in place of any queued one, for positions read
 * before idle time.  Asked by a callback of a layout, it leaves the queued
 * one queued: a layout for each such question would run the callback
 * again, without end, when it changes what is laid out. */
void JuxHostResizeNow(JuxHostHead *head) {
    if (head->idle & LAYOUT_RUNNING) return;
    CancelCall(head, JUX_HOST_RESIZE);
    if (head->dispData.qvWin != NULL) RunPass(head, 0);
}

/* ---- view requests made before a pending layout ---- */

/* The moveto or scroll request in the view words (argv after the view
 * word, the command and view words readable in front of it), the result
 * reset first.  ZEL_ERROR with the message when the words are neither. */
int JuxHostScrollStep(LangInterp *interp, int argc, Arg *argv, JuxHostViewStep *step) {
    Zel_ResetResult(interp);
    double fraction = 0.0;
    int count = 0;
    int kind = Qv_GetScrollInfo(interp, argc + 2, argv - 2, &fraction, &count);
    if (kind == QV_SCROLL_ERROR) return ZEL_ERROR;
    *step = {kind, count, fraction, NULL};
    return ZEL_OK;
}

/* Whether a request on axis must wait: a layout is pending (the view it
 * moves is not the entries' yet), or earlier requests still wait (a
 * scroll command the applying runs asks for more). */
static int MustWait(const JuxHostHead *head, int axis) {
    const JuxHostViewQueue &q = head->views[axis];
    return head->cls->applyView != NULL && head->dispData.qvWin != NULL &&
           ((head->idle & JUX_HOST_RESIZE) || q.next < q.num);
}

/* Remembers a view request on axis (0 x, 1 y) when it must wait for the
 * pending layout, which applies it (JuxHostClass.applyView); returns 1
 * then, 0 when the caller applies it now.  A request that sets the view
 * outright drops those before it, so a run of them costs one step; a
 * scroll follows the requests before it. */
int JuxHostViewLater(JuxHostHead *head, int axis, const JuxHostViewStep *step) {
    if (!MustWait(head, axis)) return 0;
    JuxHostViewQueue &q = head->views[axis];
    if (step->kind == JUX_VIEW_MOVETO || step->kind == JUX_VIEW_OFFSET || step->kind == JUX_VIEW_ENTRY) {
        for (int i = q.next; i < q.num; i++) Zel_MemFree((char *)q.steps[i].path);
        q.next = q.num = 0;
    }
    if (q.num == q.alloc) {
        q.alloc = q.alloc == 0 ? 4 : 2 * q.alloc;
        q.steps = (JuxHostViewStep *)Zel_MemRealloc(q.steps, (long)q.alloc * (long)sizeof(JuxHostViewStep));
    }
    q.steps[q.num] = *step;
    if (step->path != NULL) q.steps[q.num].path = Jux_StrDup(step->path);
    q.num++;
    return 1;
}

/* Whether view requests wait for a layout. */
int JuxHostViewsPending(const JuxHostHead *head) {
    return head->views[0].next < head->views[0].num || head->views[1].next < head->views[1].num;
}

/* For a question about the view (its fractions, an entry's place): runs
 * a pending layout first, which applies the requests waiting for it, so
 * the answer is for the entries the host holds now.  0 when the layout's
 * callbacks destroyed the widget. */
int JuxHostViewNow(JuxHostHead *head) {
    if (head->idle & JUX_HOST_RESIZE) JuxHostResizeNow(head);
    return head->dispData.qvWin != NULL;
}

/* Applies the waiting view requests, x first, each in the order made,
 * once the layout they waited for has run.  The scroll commands each one
 * tells may destroy the widget (the pass preserves it: the rest is then
 * dropped), ask for more views, which queue behind those left, or change
 * the entries: the rest then waits for the layout that asks for. */
static void ApplyViews(JuxHostHead *head) {
    for (int axis = 0; axis < 2; axis++) {
        JuxHostViewQueue &q = head->views[axis];
        while (q.next < q.num && head->dispData.qvWin != NULL && !(head->idle & JUX_HOST_RESIZE)) {
            JuxHostViewStep step = q.steps[q.next++];
            head->cls->applyView(head, axis, &step);
            Zel_MemFree((char *)step.path);
        }
    }
    if (head->dispData.qvWin == NULL || !JuxHostViewsPending(head)) DropViews(head);
}

/* Forgets every waiting view request and frees their queues. */
static void DropViews(JuxHostHead *head) {
    for (int axis = 0; axis < 2; axis++) {
        JuxHostViewQueue &q = head->views[axis];
        for (int i = q.next; i < q.num; i++) Zel_MemFree((char *)q.steps[i].path);
        Zel_MemFree(q.steps);
        q = {NULL, 0, 0, 0};
    }
}

/* Drops every queued call and request. */
static void CancelIdle(JuxHostHead *head) {
    CancelCall(head, JUX_HOST_RESIZE);
    CancelCall(head, JUX_HOST_REDRAW);
    if (head->idle & ONE_CALL_QUEUED) Zel_CancelIdleCall(OneCallWhenIdle, head);
    head->idle = 0;
}

/* The queued layout of a host with two calls. */
static void ResizeWhenIdle(void *clientData) {
    JuxHostHead *head = (JuxHostHead *)clientData;
    head->idle &= ~JUX_HOST_RESIZE;
    if (head->dispData.qvWin != NULL) RunPass(head, 0);
}

/* The queued redraw of a host with two calls. */
static void DisplayWhenIdle(void *clientData) {
    JuxHostHead *head = (JuxHostHead *)clientData;
    head->idle &= ~JUX_HOST_REDRAW;
    if (head->dispData.qvWin != NULL) RunPass(head, 1);
}

/* The one call: a layout when one was asked for (its redraw request
 * queues the next call), else the redraw. */
static void OneCallWhenIdle(void *clientData) {
    JuxHostHead *head = (JuxHostHead *)clientData;
    if (!(head->idle & ONE_CALL_QUEUED)) return;
    head->idle &= ~ONE_CALL_QUEUED;
    if (head->dispData.qvWin == NULL) return;
    if (head->idle & JUX_HOST_RESIZE) {
        head->idle &= ~JUX_HOST_RESIZE;
        RunPass(head, 0);
    } else if (head->idle & JUX_HOST_REDRAW) {
        head->idle &= ~JUX_HOST_REDRAW;
        RunPass(head, 1);
    }
}

/* ---- events and destruction ---- */

/* The window is going: the class lets go of what needs it (its items look
 * at the host window), then the record forgets the window. */
static void ForgetWindow(JuxHostHead *head) {
    if (head->cls->windowGone != NULL) head->cls->windowGone(head);
    head->dispData.qvWin = NULL;
}

/* The window's events.  A focus change (once hasFocus follows it) and an
 * exposure ask for a redraw, a new size for what the class says; then the
 * class sees the event.  DestroyNotify of a window really being destroyed:
 * the window went first; the command is deleted (its delete procedure then
 * finds no window), the queued idle calls cancelled and the record freed
 * once nobody preserves it.  A generated <Destroy> changes nothing. */
static void JuxHostEventProc(void *clientData, XEvent *eventPtr) {
    JuxHostHead *head = (JuxHostHead *)clientData;
    switch (eventPtr->type) {
        case FocusIn:
        case FocusOut: head->hasFocus = eventPtr->type == FocusIn; [[fallthrough]];
        case Expose: JuxHostAskRedraw(head); break;
        case ConfigureNotify:
            if (head->cls->onConfigure == JUX_HOST_RESIZE)
                JuxHostAskResize(head);
            else
                JuxHostAskRedraw(head);
            break;
        case DestroyNotify:
            if (head->dispData.qvWin != NULL && !(head->dispData.qvWin->flags & QV_ALREADY_DEAD))
                return; /* a generated <Destroy> */
            if (head->dispData.qvWin != NULL) {
                ForgetWindow(head);
                Lang_DeleteWidget(head->dispData.interp, head->widgetCmd);
            }
            CancelIdle(head);
            Zel_EventuallyFree(clientData, JuxHostFree);
            return;
        default: return;
    }
    if (head->cls->event != NULL) head->cls->event(clientData, eventPtr);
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

/* Frees the record once nobody preserves it: what the class owns, then
 * the GCs, the options and the record. */
static void JuxHostFree(void *clientData) {
    JuxHostHead *head = (JuxHostHead *)clientData;
    const JuxHostClass *cls = head->cls;
    Display *display = head->dispData.display;
    cls->release(clientData);
    DropViews(head);
    for (int i = 0; i < cls->numGCs; i++) {
        GC gc = Field<GC>(clientData, cls->gcs[i]);
        if (gc != NULL) Qv_FreeGC(display, gc);
    }
    Qv_FreeOptions(cls->specs, (char *)clientData, display, 0);
    Zel_MemFree(clientData);
}
