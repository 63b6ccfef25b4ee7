/*
 * Window events and the dispatcher.  The port's window procedures and the
 * toolkit itself hand XEvent records to Qv_QueueWindowEvent, which puts
 * copies on the notifier's queue (keeping one delayed motion event per
 * display, so motion collapses to its latest position and exposures overtake
 * it).  When the loop services one, the restrict procedure may hold it back;
 * otherwise Qv_HandleEvent dispatches it: generic handlers first, then the
 * window's event handlers by mask, then the bindings of the window's binding
 * tags (qvBind.cpp); client messages other than the window
 * manager's protocol messages go to the Perl callbacks of the window.
 *
 * Handlers may run nested loops, delete handlers and destroy windows; the
 * chain of dispatch-in-progress records and the delete flag of generic
 * handlers keep every pointer the dispatcher holds valid.
 */
#include <string.h>
#include "qvWindowInt.h"
#include "qvAtom.h"
#include "qvEventObj.h"
#include "qvFocusGrab.h"
#include "qvBind.h"
#include "qvSelect.h"
#include "qvWm.h"

struct QvEventHandler {
    unsigned long mask;
    Qv_EventProc *proc;
    void *clientData;
    QvEventHandler *nextPtr;
};

typedef struct QvGenericHandler {
    Qv_GenericProc *proc;
    void *clientData;
    int deleteFlag;
    struct QvGenericHandler *nextPtr;
} QvGenericHandler;

/* One dispatch in progress, on the dispatcher's stack. */
typedef struct InProgress {
    XEvent *eventPtr;
    QvWindow *winPtr;           /* cleared when the window dies meanwhile */
    QvEventHandler *nextHandler; /* the next handler to call */
    struct InProgress *nextPtr;  /* the enclosing dispatch */
} InProgress;

struct QvWindowEvent {
    Zel_Event header;
    XEvent event;
};

static QvGenericHandler *genericList = NULL, *lastGenericPtr = NULL;
static int genericHandlersActive = 0; /* generic handlers running now */
static InProgress *pendingPtr = NULL;  /* the innermost dispatch */
static Qv_RestrictProc *restrictProc = NULL;
static void *restrictArg = NULL;

/* The handler mask of every event type. */
static const unsigned long eventMasks[QV_LASTEVENT] = {
    0, 0,                                         /* 0, 1: not event types */
    KeyPressMask, KeyReleaseMask,                 /* KeyPress, KeyRelease */
    ButtonPressMask, ButtonReleaseMask,           /* ButtonPress, ButtonRelease */
    PointerMotionMask | PointerMotionHintMask | Button1MotionMask | Button2MotionMask | Button3MotionMask |
        Button4MotionMask | Button5MotionMask | ButtonMotionMask, /* MotionNotify */
    EnterWindowMask, LeaveWindowMask,             /* EnterNotify, LeaveNotify */
    FocusChangeMask, FocusChangeMask,             /* FocusIn, FocusOut */
    KeymapStateMask,                              /* KeymapNotify */
    ExposureMask, ExposureMask, ExposureMask,     /* Expose, GraphicsExpose, NoExpose */
    VisibilityChangeMask,                         /* VisibilityNotify */
    SubstructureNotifyMask,                       /* CreateNotify */
    StructureNotifyMask, StructureNotifyMask, StructureNotifyMask, /* DestroyNotify, UnmapNotify, MapNotify */
    SubstructureRedirectMask,                     /* MapRequest */
    StructureNotifyMask,                          /* ReparentNotify */
    StructureNotifyMask,                          /* ConfigureNotify */
    SubstructureRedirectMask,                     /* ConfigureRequest */
    StructureNotifyMask,                          /* GravityNotify */
    ResizeRedirectMask,                           /* ResizeRequest */
    StructureNotifyMask,                          /* CirculateNotify */
    SubstructureRedirectMask,                     /* CirculateRequest */
    PropertyChangeMask,                           /* PropertyNotify */
    0, 0, 0,                                      /* the selection events */
    ColormapChangeMask,                           /* ColormapNotify */
    0, 0,                                         /* ClientMessage, MappingNotify */
    VirtualEventMask,                             /* VirtualEvent */
    ActivateMask, ActivateMask,                   /* ActivateNotify, DeactivateNotify */
};

/* ---- event handlers ---- */

/* Gives every handler of the window with this procedure and client data the
 * new mask, or appends a new handler when there is none. */
void Qv_CreateEventHandler(QvWindow *win, unsigned long mask, Qv_EventProc *proc, void *clientData) {
    QvEventHandler **link = &win->handlerList;
    int found = 0;
    for (; *link != NULL; link = &(*link)->nextPtr) {
        if ((*link)->proc == proc && (*link)->clientData == clientData) {
            (*link)->mask = mask;
            found = 1;
        }
    }
    if (found) return;
    QvEventHandler *h = (QvEventHandler *)Zel_MemAlloc(sizeof(QvEventHandler));
    h->mask = mask;
    h->proc = proc;
    h->clientData = clientData;
    *link = h;
}

/* Removes the first handler with this mask, procedure and client data;
 * dispatches about to call it move on to its successor. */
void Qv_DeleteEventHandler(QvWindow *win, unsigned long mask, Qv_EventProc *proc, void *clientData) {
    QvEventHandler **link = &win->handlerList;
    while (*link != NULL && !((*link)->mask == mask && (*link)->proc == proc && (*link)->clientData == clientData))
        link = &(*link)->nextPtr;
    QvEventHandler *h = *link;
    if (h == NULL) return;
    for (InProgress *ip = pendingPtr; ip != NULL; ip = ip->nextPtr)
        if (ip->nextHandler == h) ip->nextHandler = h->nextPtr;
    *link = h->nextPtr;
    Zel_MemFree(h);
}

/* Frees the handlers of a window being destroyed; dispatches in progress
 * forget the window and its handlers. */
void QvEventDeadWindow(QvWindow *win) {
    while (win->handlerList != NULL) {
        QvEventHandler *h = win->handlerList;
        win->handlerList = h->nextPtr;
        for (InProgress *ip = pendingPtr; ip != NULL; ip = ip->nextPtr)
            if (ip->nextHandler == h) ip->nextHandler = NULL;
        Zel_MemFree(h);
    }
    for (InProgress *ip = pendingPtr; ip != NULL; ip = ip->nextPtr)
        if (ip->winPtr == win) ip->winPtr = NULL;
}

/* ---- generic handlers ---- */

void Qv_CreateGenericHandler(Qv_GenericProc *proc, void *clientData) {
    QvGenericHandler *h = (QvGenericHandler *)Zel_MemAlloc(sizeof(QvGenericHandler));
    h->proc = proc;
    h->clientData = clientData;
    if (genericList == NULL)
        genericList = h;
    else
        lastGenericPtr->nextPtr = h;
    lastGenericPtr = h;
}

/* Marks every matching generic handler deleted; the dispatcher frees it
 * when no generic handler is running. */
void Qv_DeleteGenericHandler(Qv_GenericProc *proc, void *clientData) {
    for (QvGenericHandler *h = genericList; h != NULL; h = h->nextPtr)
        if (h->proc == proc && h->clientData == clientData) h->deleteFlag = 1;
}

/* Offers the event to the generic handlers in order; 1 when one of them
 * handled it completely. */
static int RunGenericHandlers(XEvent *eventPtr) {
    QvGenericHandler *prev = NULL;
    QvGenericHandler *h = genericList;
    while (h != NULL) {
        if (h->deleteFlag) {
            if (genericHandlersActive > 0) {
                prev = h;
                h = h->nextPtr;
                continue;
            }
            QvGenericHandler *next = h->nextPtr;
            if (prev == NULL)
                genericList = next;
            else
                prev->nextPtr = next;
            if (lastGenericPtr == h) lastGenericPtr = prev;
            Zel_MemFree(h);
            h = next;
            continue;
        }
        genericHandlersActive++;
        int done = h->proc(h->clientData, eventPtr);
        genericHandlersActive--;
        if (done) return 1;
        prev = h;
        h = h->nextPtr;
    }
    return 0;
}

/* ---- dispatch ---- */

/* The mask that decides which handlers see the event. */
static unsigned long HandlerMask(XEvent *eventPtr) {
    int type = eventPtr->type;
    if (type < 0 || type >= QV_LASTEVENT) return 0;
    unsigned long mask = eventMasks[type];
    if (mask == StructureNotifyMask && eventPtr->xmap.event != eventPtr->xmap.window) mask = SubstructureNotifyMask;
    return mask;
}

/* Records the event's time as its display's last event time. */
static void NoteEventTime(QvWindow *win, Time time) { win->dispPtr->lastEventTime = time; }

/* Calls the window's handlers whose mask shares a bit with the event's. */
static void CallHandlers(InProgress *ip, unsigned long mask) {
    QvEventHandler *h = ip->winPtr->handlerList;
    while (h != NULL) {
        ip->nextHandler = h->nextPtr;
        if (h->mask & mask) h->proc(h->clientData, ip->eventPtr);
        if (ip->winPtr == NULL) return; /* the window died in the handler */
        h = ip->nextHandler;
    }
}

/* Is the ClientMessage one of the window manager's protocol messages?
 * Those belong to the window manager, not to the Perl callbacks. */
static int IsProtocolMessage(QvWindow *win, XEvent *eventPtr) {
    Atom type = eventPtr->xclient.message_type;
    return type == Qv_InternAtom(win, "WM_PROTOCOLS") || type == Qv_InternAtom(win, "_MOTIF_WM_MESSAGES");
}

/* The focus and grab packages' say on an input event: the window that is
 * to receive it, or NULL when it goes no further. */
static QvWindow *FilterInputEvent(QvWindow *win, XEvent *eventPtr, unsigned long mask) {
    if ((mask & (FocusChangeMask | EnterWindowMask | LeaveWindowMask)) && !QvFocusFilterEvent(win, eventPtr))
        return NULL;
    if (mask & (KeyPressMask | KeyReleaseMask)) {
        NoteEventTime(win, eventPtr->xkey.time);
        return QvFocusKeyEvent(win, eventPtr);
    }
    if (mask & (ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask | eventMasks[MotionNotify])) {
        NoteEventTime(win, eventPtr->xkey.time);
        if (!QvGrabFilterPointerEvent(eventPtr, win)) return NULL;
    }
    return win;
}

/* What one Qv_HandleEvent call has taken, given back however it ends (a
 * die in a handler or binding unwinds past the dispatcher). */
typedef struct Dispatch {
    InProgress ip;
    int linked;          /* ip is on the chain of dispatches in progress */
    LangInterp *interp;  /* preserved for the dispatch, or NULL */
    int genericActive;   /* genericHandlersActive when the dispatch began */
} Dispatch;

/* Guard procedure: takes the dispatch off the chain and releases what it
 * held.  On the way out of a die, inner dispatches have gone first. */
QV_HOT static void EndDispatch(void *data) {
    Dispatch *d = (Dispatch *)data;
    genericHandlersActive = d->genericActive;
    if (d->linked) {
        for (InProgress **link = &pendingPtr; *link != NULL; link = &(*link)->nextPtr) {
            if (*link == &d->ip) {
                *link = d->ip.nextPtr;
                break;
            }
        }
        d->linked = 0;
    }
    if (d->interp != NULL) Zel_Release(d->interp);
    d->interp = NULL;
}

/* Is the event the DestroyNotify that Qv_DestroyWindow sends the window
 * itself?  A generated <Destroy> comes for a window that lives on. */
static int IsOwnDestroyNotify(QvWindow *win, XEvent *eventPtr, unsigned long mask) {
    return eventPtr->type == DestroyNotify && mask == StructureNotifyMask && (win->flags & QV_ALREADY_DEAD);
}

/* The body of Qv_HandleEvent, within its guard; known is the event's
 * window record when the caller has it, else NULL to find it by id. */
QV_HOT static void DispatchEvent(Dispatch *d, XEvent *eventPtr, QvWindow *known) {
    int claimed = RunGenericHandlers(eventPtr);
    if (claimed && eventPtr->type != DestroyNotify) return;
    if (eventPtr->type == MappingNotify) {
        QvDisplay *dispPtr = QvGetDisplay(eventPtr->xmapping.display);
        if (dispPtr != NULL) {
            XRefreshKeyboardMapping(&eventPtr->xmapping);
            dispPtr->bindInfoStale = 1;
        }
        return;
    }
    unsigned long mask = HandlerMask(eventPtr);
    Window handlerWindow = eventPtr->xany.window; /* for structure events, the event window */
    QvWindow *win = known != NULL ? known : Qv_IdToWindow(eventPtr->xany.display, handlerWindow);
    if (win == NULL && eventPtr->type == ClientMessage) {
        handlerWindow = FindClientWindow(eventPtr->xany.display, handlerWindow);
        win = Qv_IdToWindow(eventPtr->xany.display, handlerWindow);
    }
    if (win == NULL) return;
    if ((win->flags & QV_ALREADY_DEAD) && eventPtr->type != DestroyNotify) return;
    /* a generic handler may claim any event, but the widgets and managers
     * of a dying window must still hear of its end to let go of it */
    if (claimed && !IsOwnDestroyNotify(win, eventPtr, mask)) return;

    LangInterp *interp = win->mainPtr != NULL ? win->mainPtr->interp : NULL;
    if (interp != NULL) {
        Zel_Preserve(interp);
        d->interp = interp;
        win = FilterInputEvent(win, eventPtr, mask);
        if (win == NULL) return;
    }
    if (eventPtr->type == PropertyNotify) NoteEventTime(win, eventPtr->xproperty.time);

    d->ip.eventPtr = eventPtr;
    d->ip.winPtr = win;
    d->ip.nextHandler = NULL;
    d->ip.nextPtr = pendingPtr;
    pendingPtr = &d->ip;
    d->linked = 1;
    if (mask != 0) {
        CallHandlers(&d->ip, mask);
        /* then the bindings of the window's tags */
        if (d->ip.winPtr != NULL && mask != SubstructureNotifyMask && !claimed) QvBindEventProc(win, eventPtr);
    } else if (eventPtr->type >= SelectionClear && eventPtr->type <= SelectionNotify) {
        QvSelEventProc(win, eventPtr);
    } else if (eventPtr->type == ClientMessage && IsProtocolMessage(win, eventPtr)) {
        QvWmProtocolEventProc(win, eventPtr);
    } else if (eventPtr->type == ClientMessage && interp != NULL) {
        LangClientMessage(interp, win, eventPtr);
    }
}

/* Qv_HandleEvent's dispatch within its guard, for the window known (NULL:
 * the one the event's id names). */
static inline void HandleEvent(QvWindow *known, XEvent *eventPtr) {
    Dispatch d;
    memset(&d, 0, sizeof d);
    d.genericActive = genericHandlersActive;
    LangGuard guard = {EndDispatch, &d, 0, 0, NULL};
    LangOpenGuard(&guard);
    DispatchEvent(&d, eventPtr, known);
    LangCloseGuard(&guard);
}

/*
 * Dispatches one event now: generic handlers, then the handlers of the
 * event's window by mask, then its bindings.  Events for windows the
 * toolkit does not know are dropped, and a window under destruction sees
 * only its DestroyNotify.  The dispatch record is linked from this frame,
 * so a guard takes it off the chain however the dispatch ends.
 */
QV_HOT void Qv_HandleEvent(XEvent *eventPtr) { HandleEvent(NULL, eventPtr); }

/* Qv_HandleEvent for an event of the given window, found without its id:
 * the DestroyNotify of a window whose platform window could not be made
 * (a binding run while making it destroyed its parent) still reaches the
 * window's widgets. */
void QvHandleWindowEvent(QvWindow *win, XEvent *eventPtr) { HandleEvent(win, eventPtr); }

/* The window record of an event's display and window field, or NULL. */
QvWindow *Qv_EventWindow(XEvent *eventPtr) { return Qv_IdToWindow(eventPtr->xany.display, eventPtr->xany.window); }

/* The time of the event being dispatched (for input and property events),
 * else the display's last event time. */
Time QvCurrentTime(QvDisplay *dispPtr) {
    if (pendingPtr != NULL) {
        XEvent *e = pendingPtr->eventPtr;
        if (e->type >= KeyPress && e->type <= LeaveNotify) return e->xkey.time;
        if (e->type == PropertyNotify) return e->xproperty.time;
    }
    return dispPtr->lastEventTime;
}

/* Installs a restrict procedure; returns the previous one and its argument. */
Qv_RestrictProc *Qv_RestrictEvents(Qv_RestrictProc *proc, void *arg, void **prevArgPtr) {
    Qv_RestrictProc *prev = restrictProc;
    *prevArgPtr = restrictArg;
    restrictProc = proc;
    restrictArg = arg;
    return prev;
}

/* ---- the queue ---- */

/* Services a queued window event: deferred without window events or when
 * the restrict procedure says so, dropped when it says discard. */
QV_HOT static int WindowEventProc(Zel_Event *evPtr, int flags) {
    if (!(flags & ZEL_WINDOW_EVENTS)) return 0;
    QvWindowEvent *wevPtr = (QvWindowEvent *)evPtr;
    if (restrictProc != NULL) {
        int code = restrictProc(restrictArg, &wevPtr->event);
        if (code == QV_DEFER_EVENT) return 0;
        if (code == QV_DISCARD_EVENT) return 1;
        if (code != QV_PROCESS_EVENT) {
            LangDebugPrint("Bad restrict proc code %d\n", code);
            return 0;
        }
    }
    Qv_HandleEvent(&wevPtr->event);
    return 1;
}

/* Idle callback: the display's delayed motion event joins the queue. */
static void DelayedMotionProc(void *clientData) {
    QvDisplay *dispPtr = (QvDisplay *)clientData;
    if (dispPtr->delayedMotionPtr == NULL) Zel_Panic("DelayedMotionProc found no delayed mouse motion event");
    Zel_QueueEvent(&dispPtr->delayedMotionPtr->header, ZEL_QUEUE_TAIL);
    dispPtr->delayedMotionPtr = NULL;
}

/* Queues the display's delayed motion event now. */
static void FlushDelayedMotion(QvDisplay *dispPtr) {
    Zel_QueueEvent(&dispPtr->delayedMotionPtr->header, ZEL_QUEUE_TAIL);
    dispPtr->delayedMotionPtr = NULL;
    Zel_CancelIdleCall(DelayedMotionProc, dispPtr);
}

static int IsExposure(int type) { return type == Expose || type == GraphicsExpose || type == NoExpose; }

/*
 * Queues a copy of the event at the tail, the head or the mark.  Motion at
 * the tail is held back as the display's one delayed motion event: later
 * motion for the same window replaces it; it joins the queue when the loop
 * goes idle or before the next event that is not an exposure.  Events of a
 * display the core does not know are dropped.
 */
QV_HOT void Qv_QueueWindowEvent(XEvent *eventPtr, int position) {
    QvDisplay *dispPtr = QvGetDisplay(eventPtr->xany.display);
    if (dispPtr == NULL) return;
    if (dispPtr->delayedMotionPtr != NULL && position == ZEL_QUEUE_TAIL) {
        if (eventPtr->type == MotionNotify && eventPtr->xmotion.window == dispPtr->delayedMotionPtr->event.xmotion.window) {
            dispPtr->delayedMotionPtr->event = *eventPtr;
            return;
        }
        if (!IsExposure(eventPtr->type)) FlushDelayedMotion(dispPtr);
    }
    QvWindowEvent *wevPtr = (QvWindowEvent *)Zel_MemAlloc(sizeof(QvWindowEvent));
    wevPtr->header.proc = WindowEventProc;
    wevPtr->event = *eventPtr;
    if (eventPtr->type == MotionNotify && position == ZEL_QUEUE_TAIL) {
        if (dispPtr->delayedMotionPtr != NULL) Zel_Panic("Qv_QueueWindowEvent found unexpected delayed motion event");
        dispPtr->delayedMotionPtr = wevPtr;
        Zel_DoWhenIdle(DelayedMotionProc, dispPtr);
        return;
    }
    Zel_QueueEvent(&wevPtr->header, position);
}

/* Queues a copy for the window and each descendant that is not a toplevel,
 * each with its own window id. */
void QvQueueEventForAllChildren(QvWindow *win, XEvent *eventPtr) {
    eventPtr->xany.window = win->window;
    Qv_QueueWindowEvent(eventPtr, ZEL_QUEUE_TAIL);
    for (QvWindow *child = win->childList; child != NULL; child = child->nextPtr)
        if (!(child->flags & QV_TOP_LEVEL)) QvQueueEventForAllChildren(child, eventPtr);
}

/* Runs the loop while any main window exists. */
void Qv_MainLoop(void) {
    while (Qv_GetNumMainWindows() > 0) Zel_DoOneEvent(0);
}
