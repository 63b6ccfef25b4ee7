/*
 * The classic widgets' shared skeleton (see classicWidget.h): creation, the
 * widget command frame, redraw scheduling, the display's frame, both
 * destruction orders, scroll-command notification and the pick event of
 * widgets with a current element.  Compiled into each classic widget
 * module; it reaches the core only through the tables.
 */
#include <string.h>
#include "classicWidget.h"

/* ---- commands ---- */

/* Leaves the usage message wrong # args: should be "<argv[0]> <usage>" and
 * returns ZEL_ERROR. */
int QvClassicWrongArgs(LangInterp *interp, Arg *argv, const char *usage) {
    Zel_ResetResult(interp);
    Zel_WrongArgsMessage(interp, 1, argv, usage);
    return ZEL_ERROR;
}

/* Leaves the option engine's message for a window that Perl run by a
 * configure destroyed, "the window was destroyed while it was configured",
 * and returns ZEL_ERROR. */
int QvClassicWindowGone(LangInterp *interp) {
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "the window was destroyed while it was configured", (char *)NULL);
    return ZEL_ERROR;
}

/* The creation command of a class: [command, pathName, options...].  A bad
 * path or option leaves no window and no widget and the message in interp;
 * the widget's value is the result on success.  The window and the record
 * are held across the first configure, whose Perl (a tied value, a trace
 * on a variable) may destroy the window or its parent; a widget gone by
 * then fails the creation, as the option engine's check of values does.  The class's cget is the
 * frame's plain read of its table on the record, so the command frame may
 * read plain options itself. */
int QvClassicCreate(const QvClassicClass *cls, void *clientData, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 2) return QvClassicWrongArgs(interp, argv, "pathName ?options?");
    QvWindow *win = Qv_CreateWindowFromPath(interp, (QvWindow *)clientData, LangValueToString(argv[1]), NULL);
    if (win == NULL) return ZEL_ERROR;
    if (cls->classFirst) Qv_SetClass(win, cls->className);
    void *record = cls->newRecord(win);
    QvWidgetHead *head = (QvWidgetHead *)record;
    head->window = win;
    head->display = win->display;
    head->interp = interp;
    head->widgetCmd = Lang_CreateWidget(interp, win, cls->widgetCmd, record, cls->cmdDeleted);
    LangSetOptionGetter(head->widgetCmd, cls->specs, 0, 0);
    if (!cls->classFirst) Qv_SetClass(win, cls->className);
    QvSetClassProcs(win, cls->classProcs, record);
    if (cls->eventProc != NULL) Qv_CreateEventHandler(win, QV_CLASSIC_EVENTS, cls->eventProc, record);
    if (cls->installHandlers != NULL) cls->installHandlers(record);
    Zel_Preserve(win); /* Perl the configure reaches may destroy the window */
    Zel_Preserve(record);
    int status = cls->configure(interp, record, argc - 2, argv + 2, 0);
    if (head->window == NULL) status = QvClassicWindowGone(interp); /* a value, a trace or a callback */
    Zel_Release(record);
    if (status != ZEL_OK) Qv_DestroyWindow(win);
    Zel_Release(win);
    if (status != ZEL_OK) return ZEL_ERROR;
    Zel_SetResultArg(interp, Lang_WidgetOfWindow(interp, win));
    return ZEL_OK;
}

/* The command frame's hold on its record ends, however the frame is left. */
static void ReleaseRecord(pTHX_ void *record) { Zel_Release(record); }

/* The frame of every widget command: [widget, subcommand, args...].  The
 * record is preserved for the whole call, so a subcommand that destroys
 * the widget (through Perl it reaches) still finds its record; the hold
 * is let go through Perl's save stack, so a die that unwinds the frame
 * (a tied variable's FETCH or STORE) does not keep the record for ever. */
int QvClassicWidgetCmd(const QvClassicClass *cls, void *record, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 2) return QvClassicWrongArgs(interp, argv, "option ?arg arg ...?");
    QvWidgetHead *head = (QvWidgetHead *)record;
    const char *word = LangValueToString(argv[1]);
    int index = QvLookupWord(word, cls->subCmds, -1, 0);
    int result;
    dTHX;
    Zel_Preserve(record);
    I32 base = PL_savestack_ix; /* the save stack below and above the release */
    SAVEDESTRUCTOR_X(ReleaseRecord, record);
    I32 top = PL_savestack_ix;
    if (index < 0) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad option \"", word, "\": must be ", cls->badOption, (char *)NULL);
        result = ZEL_ERROR;
    } else if (strcmp(cls->subCmds[index].name, "cget") == 0) {
        result = argc != 3 ? QvClassicWrongArgs(interp, argv, "cget option")
                           : Qv_ConfigureValue(interp, head->window, cls->specs, (char *)record,
                                               LangValueToString(argv[2]), 0);
    } else if (strcmp(cls->subCmds[index].name, "configure") == 0) {
        if (argc <= 3)
            result = Qv_ConfigureInfo(interp, head->window, cls->specs, (char *)record,
                                      argc == 3 ? LangValueToString(argv[2]) : NULL, 0);
        else
            result = cls->configure(interp, record, argc - 2, argv + 2, QV_OPTF_ARGV_ONLY);
    } else {
        result = cls->subCmd(record, interp, index, argc, argv);
    }
    if (PL_savestack_ix == top) { /* the release is the newest entry: taken off, run here */
        PL_savestack_ix = base;
        Zel_Release(record);
    } else {
        leave_scope(base);
    }
    return result;
}

/* For a subcommand, before it reads its words argv[2..]: each is read once,
 * a value with get-magic (a tied scalar) replaced by a plain copy of what it
 * gave, in a vector the save stack frees (argv itself when none has magic).
 * A subcommand reads its words as it goes, and a FETCH that destroyed the
 * widget half-way would leave it working on a window that is gone: NULL,
 * with the message, when reading them destroyed it.  The command frame
 * holds the record across. */
Arg *QvClassicReadArguments(QvWidgetHead *head, LangInterp *interp, int argc, Arg *argv) {
    int k = 2;
    while (k < argc && (argv[k] == NULL || !SvGMAGICAL(argv[k]))) k++;
    if (k == argc) return argv;
    dTHX;
    Arg *copy;
    Newx(copy, argc, Arg);
    SAVEFREEPV(copy);
    for (int i = 0; i < argc; i++)
        copy[i] = i >= 2 && argv[i] != NULL && SvGMAGICAL(argv[i]) ? sv_mortalcopy(argv[i]) : argv[i];
    if (head->window != NULL) return copy;
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "window destroyed while its command ran", (char *)NULL);
    return NULL;
}

/* ---- redraw, display and destruction ---- */

/* Queues one idle redraw: only for a live, mapped window, and never a
 * second one while pendingBit is set in *flags. */
void QvClassicScheduleRedraw(QvWidgetHead *head, int *flags, int pendingBit, Zel_IdleProc *display) {
    QvWindow *win = head->window;
    if (win == NULL || !(win->flags & QV_MAPPED) || (*flags & pendingBit)) return;
    *flags |= pendingBit;
    Zel_DoWhenIdle(display, head);
}

/* Where a redraw is drawn: a pixmap the size of the widget's window, or the
 * window itself when the window is larger than its screen (it can never
 * show whole, and a pixmap of its size would cost every pixel of it, while
 * drawing on the window costs only the pixels that show). */
Drawable QvClassicGetBuffer(QvWidgetHead *head) {
    QvWindow *win = head->window;
    Screen *screen = ScreenOfDisplay(win->display, win->screenNum);
    if (win->changes.width > WidthOfScreen(screen) || win->changes.height > HeightOfScreen(screen))
        return win->window;
    return Qv_GetPixmap(head->display, win->window, win->changes.width, win->changes.height, win->depth);
}

/* Copies the part (x, y, width, height) of a buffer from QvClassicGetBuffer
 * to the window with copyGC and frees it (nothing for the window itself). */
void QvClassicPutBuffer(QvWidgetHead *head, Drawable buffer, GC copyGC, int x, int y, int width, int height) {
    QvWindow *win = head->window;
    if (buffer == win->window) return;
    if (width > 0 && height > 0)
        XCopyArea(head->display, buffer, win->window, copyGC, x, y, (unsigned)width, (unsigned)height, x, y);
    Qv_FreePixmap(head->display, buffer);
}

/* A buffer pixmap with the size and depth it was made with. */
typedef struct KeptBuffer {
    Display *display;
    Pixmap pixmap; /* None for none */
    int width, height, depth;
} KeptBuffer;

/* The buffer of the display begun last, and the one a finished display
 * left for the next of the same size: a redraw is mostly of the widget
 * drawn before, and a fresh pixmap costs clearing every pixel that the
 * background fill paints again.  Only a display with a background takes
 * the spare, as the fill covers whatever the last one left in it. */
static KeptBuffer begun, spare;

/* The spare when it fits the widget's window, taken out; else None. */
static Pixmap TakeSpare(QvWidgetHead *head) {
    QvWindow *win = head->window;
    if (spare.pixmap == None || spare.display != head->display || spare.width != win->changes.width ||
        spare.height != win->changes.height || spare.depth != win->depth)
        return None;
    Pixmap pixmap = spare.pixmap;
    spare.pixmap = None;
    return pixmap;
}

/* A buffer for the widget's window (QvClassicGetBuffer), filled flat with
 * background (NULL: left as it comes, for a widget that paints every pixel
 * itself); the widget draws into it and hands it to QvClassicFinishDisplay. */
Pixmap QvClassicBeginDisplay(QvWidgetHead *head, Qv_3DBorder background) {
    QvWindow *win = head->window;
    Drawable buffer = background != NULL ? TakeSpare(head) : None;
    if (buffer == None) buffer = QvClassicGetBuffer(head);
    if (buffer != win->window)
        begun = {head->display, buffer, win->changes.width, win->changes.height, win->depth};
    if (background != NULL)
        Qv_Fill3DRectangle(win, buffer, background, 0, 0, win->changes.width, win->changes.height, 0, QV_RELIEF_FLAT);
    return buffer;
}

/* Draws the focus ring (highlight above 0) in ringColor, copies the buffer
 * to the window with copyGC and frees it, or keeps it as the spare when it
 * is the buffer of the display begun last. */
void QvClassicFinishDisplay(QvWidgetHead *head, Pixmap pixmap, int highlight, XColor *ringColor, GC copyGC) {
    QvWindow *win = head->window;
    if (highlight > 0) Qv_DrawFocusHighlight(win, Qv_GCForColor(ringColor, pixmap), highlight, pixmap);
    if (pixmap == None || pixmap == win->window || pixmap != begun.pixmap || begun.display != head->display) {
        QvClassicPutBuffer(head, pixmap, copyGC, 0, 0, win->changes.width, win->changes.height);
        return;
    }
    if (begun.width > 0 && begun.height > 0)
        XCopyArea(head->display, pixmap, win->window, copyGC, 0, 0, (unsigned)begun.width, (unsigned)begun.height, 0,
                  0);
    if (spare.pixmap != None) Qv_FreePixmap(spare.display, spare.pixmap);
    spare = begun;
    begun.pixmap = None;
}

/* DestroyNotify: the window goes first.  The command is deleted (its
 * delete procedure then finds no window), a queued redraw cancelled and
 * the record handed to freeProc once nobody preserves it. */
void QvClassicDestroyNotify(QvWidgetHead *head, Zel_IdleProc *display, Zel_FreeProc *freeProc) {
    /* a generated <Destroy> of a live window is no end */
    if (head->window != NULL && !(head->window->flags & QV_ALREADY_DEAD)) return;
    if (head->window != NULL) {
        head->window = NULL;
        Lang_DeleteWidget(head->interp, head->widgetCmd);
    }
    Zel_CancelIdleCall(display, head);
    Zel_EventuallyFree(head, freeProc);
}

/* The widget's command went first: its window follows, and the
 * DestroyNotify that brings releases the record. */
void QvClassicCmdDeleted(QvWidgetHead *head) {
    QvWindow *win = head->window;
    if (win == NULL) return;
    head->window = NULL;
    Qv_DestroyWindow(win);
}

/* Tells a scroll command the view's fractions.  It runs from idle time, so
 * a failure becomes a background error with context as its last line; the
 * command's result is cleared while the widget lives.  The caller preserves
 * its record and looks at head->window afterwards: the command may have
 * destroyed the widget, or the whole application with its interpreter. */
void QvClassicScrollNotify(QvWidgetHead *head, LangCallback command, double first, double last,
                           const char *context) {
    LangInterp *interp = head->interp;
    Zel_Preserve(interp);
    if (LangInvokeCallback(interp, command, 0, 2, " %g %g", first, last) != ZEL_OK) {
        Zel_AddErrorInfo(interp, context);
        Zel_BackgroundError(interp);
    }
    if (head->window != NULL) Zel_ResetResult(interp);
    Zel_Release(interp);
}

/* 1 when command is to hear the fractions first and last, which are then
 * remembered in *heard as told to it; 0 when it heard just these last
 * (and when command is NULL).  A command that reconfigures its widget
 * queues another redraw: told the same view again it would do the same
 * for ever, and the event loop would never empty. */
int QvClassicScrollNews(QvScrollHeard *heard, LangCallback command, double first, double last) {
    if (command == NULL) return 0;
    if (command == heard->command && first == heard->first && last == heard->last) return 0;
    if (command != heard->command) {
        Zel_ValueRefIncr((Arg)command);
        if (heard->command != NULL) Zel_ValueRefDecr((Arg)heard->command);
        heard->command = command;
    }
    heard->first = first;
    heard->last = last;
    return 1;
}

/* Lets the command *heard holds go (the widget is freed). */
void QvClassicScrollForget(QvScrollHeard *heard) {
    if (heard->command != NULL) Zel_ValueRefDecr((Arg)heard->command);
    heard->command = NULL;
}

/* The shared GC for values, then old released: an unchanged GC is kept. */
GC QvClassicReplaceGC(QvWidgetHead *head, GC old, unsigned long mask, XGCValues *values) {
    GC gc = Qv_GetGC(head->window, mask, values);
    if (old != NULL) Qv_FreeGC(head->display, old);
    return gc;
}

/* ---- the pick event ---- */

/* Stores eventPtr as the pick event at pick: a motion or a button release
 * becomes an EnterNotify at its place, time and state (normal mode,
 * nonlinear detail), so that a later repick sees the pointer entering
 * where it is; any other event is copied as it is.  The two source types
 * share their fields up to the state. */
void QvClassicRememberPick(XEvent *pick, const XEvent *eventPtr) {
    if (eventPtr->type != MotionNotify && eventPtr->type != ButtonRelease) {
        *pick = *eventPtr;
        return;
    }
    const XButtonEvent *b = &eventPtr->xbutton;
    XCrossingEvent *c = &pick->xcrossing;
    memset(pick, 0, sizeof *pick);
    c->type = EnterNotify;
    c->serial = b->serial;
    c->send_event = b->send_event;
    c->display = b->display;
    c->window = b->window;
    c->root = b->root;
    c->subwindow = None;
    c->time = b->time;
    c->x = b->x;
    c->y = b->y;
    c->x_root = b->x_root;
    c->y_root = b->y_root;
    c->mode = NotifyNormal;
    c->detail = NotifyNonlinear;
    c->same_screen = eventPtr->type == MotionNotify ? eventPtr->xmotion.same_screen : b->same_screen;
    c->focus = False;
    c->state = b->state;
}

/* The made-up crossing event of type (EnterNotify or LeaveNotify) that a
 * widget delivers to the elements its current element changes between:
 * the pick event with that type, entered from or left to the ancestor. */
void QvClassicPickCrossing(const XEvent *pick, int type, XEvent *out) {
    *out = *pick;
    out->type = type;
    out->xcrossing.detail = NotifyAncestor;
}
