/*
 * Embedding records with both halves in one process, which scripts cannot
 * reach over PM (the emulation cannot look at another window, so -use
 * always fails there): the embedding unit alone, over stand-ins of the
 * core and Xlib calls it makes, with a window-attribute query that
 * answers.  Each half's death in either order leaves the other half no
 * pointer to it and the record gone with the last half; key events and
 * focus claims of the embedded toplevel go to the container's id.
 */
#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "os2Int.h"
#include "qvEmbed.h"
#include "qvFocusGrab.h"
#include "qvGC.h"
#include "panicThrows.h"

namespace {

// One registration as the unit made it. Nothing calls it until Deliver picks it by window and
// mask.
struct Handler {
    QvWindow *win;
    unsigned long mask;
    Qv_EventProc *proc;
    void *clientData;
};

std::vector<Handler> handlers;
std::vector<XEvent> sent;          /* XSendEvent: the events, with the target in xany.window */
std::vector<long> sentMasks;
std::vector<Window> moved;         /* XMoveResizeWindow targets */
std::string result;                /* the interpreter's result */
int attributesAnswer = 1;          /* what XGetWindowAttributes returns */
int raiseError = 0;                /* the query calls the error handler's procedure */
// Set only between the creation and the deletion of an error handler, so a query made outside that
// span raises nothing.
Qv_ErrorProc *errorProc = NULL;
void *errorData = NULL;
std::vector<QvWindow *> destroyed;

}  // namespace

/* ---- stand-ins of what the unit calls ---- */
extern "C" {
void Qv_MakeWindowExist(QvWindow *) {}
int QvMakeWindowExistAlive(QvWindow *) { return 1; }
int XSelectInput(Display *, Window, long) { return 0; }
// Registrations are kept in order, and Deliver calls them in that order.
void Qv_CreateEventHandler(QvWindow *win, unsigned long mask, Qv_EventProc *proc, void *clientData) {
    handlers.push_back({win, mask, proc, clientData});
}
int XMoveResizeWindow(Display *, Window w, int, int, unsigned, unsigned) {
    moved.push_back(w);
    return 0;
}
// Keeps a copy, because the caller may change its event again once the call returns, as the key
// redirection does when it restores the window. In a ConfigureNotify the overwritten slot is the
// event field, so xconfigure.window stays as the unit wrote it.
Status XSendEvent(Display *, Window w, Bool, long mask, XEvent *event) {
    XEvent copy = *event;
    copy.xany.window = w;
    sent.push_back(copy);
    sentMasks.push_back(mask);
    return 0;
}
void Qv_GeometryRequest(QvWindow *, int, int) {}
// There is one slot for the procedure, so a second handler would replace the first. The handle is
// merely a non-null address, and deletion ignores it.
Qv_ErrorHandler Qv_CreateErrorHandler(Display *, int, int, int, Qv_ErrorProc *proc, void *clientData) {
    errorProc = proc;
    errorData = clientData;
    return (Qv_ErrorHandler)&errorProc;
}
void Qv_DeleteErrorHandler(Qv_ErrorHandler) { errorProc = NULL; }
int XMapWindow(Display *, Window) { return 0; }
void Qv_DestroyWindow(QvWindow *win) { destroyed.push_back(win); }
int XSetInputFocus(Display *, Window, int, Time) { return 0; }
// Accepts decimal text only, and all of it must be used. "0x7777" stops at the x and "12x" after
// the 2, so both leave a message and return 1 without touching out. Empty text fails by the second
// condition.
int Zel_ArgToInt(LangInterp *, Arg value, int *out) {
    char *end;
    long n = strtol((const char *)value, &end, 10);
    if (*end != '\0' || end == (const char *)value) {
        result = std::string("'") + (const char *)value + "' isn't numeric";
        return 1;
    }
    *out = (int)n;
    return 0;
}
const char *LangValueToString(Arg value) { return (const char *)value; }
void Zel_ResetResult(LangInterp *) { result.clear(); }
// The arguments must end in a null pointer, which is what stops the loop.
int Zel_AppendToResult(LangInterp *interp, ...) {
    va_list ap;
    va_start(ap, interp);
    for (const char *s; (s = va_arg(ap, const char *)) != NULL;) result += s;
    va_end(ap);
    return 0;
}
// The root reported, 0x500, differs from the 0x400 of the fixture's screen, so a test can tell
// where the unit took its root from. The error procedure runs before the return, so a query can
// raise an error and still answer 1.
Status XGetWindowAttributes(Display *, Window, XWindowAttributes *atts) {
    memset(atts, 0, sizeof *atts);
    atts->root = 0x500;
    if (raiseError && errorProc != NULL) errorProc(errorData, NULL);
    return attributesAnswer;
}
int Qv_SetWindowVisual(QvWindow *, Visual *, int, Colormap) { return 1; }
// Hands back the parent as if it were the new window, so the result of QvMakeWindow shows which
// parent was chosen.
OS2Drawable *OS2CreateChildWindow(QvWindow *, OS2Drawable *parent) { return parent; }
}

namespace {

/* A display with one screen, a container frame, a toplevel to embed and
 * a child of it. */
struct EmbedFixture : ::testing::Test {
    Display display;
    Screen screen;
    QvWindow container, top, child;
    LangInterp *interp = (LangInterp *)&display; /* never looked into */
    char idText[32];

    // Also called in the middle of a test to start a second round, so it has to reset the recorded
    // calls as well as the windows.
    void SetUp() override {
        handlers.clear();
        sent.clear();
        sentMasks.clear();
        moved.clear();
        destroyed.clear();
        result.clear();
        attributesAnswer = 1;
        raiseError = 0;
        memset(&display, 0, sizeof display);
        memset(&screen, 0, sizeof screen);
        screen.root = 0x400;
        display.screens = &screen;
        display.nscreens = 1;
        // Zeroing leaves top without a window id. QvUseWindow needs that, since it panics on a
        // toplevel whose window exists.
        for (QvWindow *w : {&container, &top, &child}) {
            memset(w, 0, sizeof *w);
            w->display = &display;
        }
        container.window = 0x1000;
        container.changes.width = 100;
        container.changes.height = 80;
        top.flags = QV_TOP_LEVEL;
        // This link is how a key event on the child finds its way up to the embedded toplevel.
        child.parentPtr = &top;
        child.window = 0x3000;
        snprintf(idText, sizeof idText, "%lu", (unsigned long)container.window);
    }

    /* Both halves die (again: nothing), so that no record outlives the
     * test's windows. */
    void TearDown() override {
        Dies(&top);
        Dies(&container);
    }

    /* Delivers an event about win to the handlers whose mask takes it. */
    void Deliver(QvWindow *win, XEvent *event) {
        // Works on a copy, because a handler may register another one, and growing the vector
        // would invalidate the loop.
        std::vector<Handler> now = handlers;
        for (const Handler &h : now) {
            if (h.win != win) continue;
            int structure = event->type == DestroyNotify || event->type == ConfigureNotify;
            // A destroy or configure event that names the same window in both fields is the
            // window's own and needs StructureNotifyMask. If the fields differ it concerns a child
            // and goes to the substructure handlers, as do the other types apart from FocusIn.
            unsigned long want = event->type == FocusIn ? FocusChangeMask
                                 : structure && event->xmap.event == event->xmap.window
                                     ? StructureNotifyMask
                                     : SubstructureNotifyMask | SubstructureRedirectMask;
            if (h.mask & want) h.proc(h.clientData, event);
        }
    }
    void Dies(QvWindow *win) {
        win->flags |= QV_ALREADY_DEAD; /* as the window's destruction marks it first */
        XEvent e;
        memset(&e, 0, sizeof e);
        e.type = DestroyNotify;
        // Both fields name the dying window, so Deliver treats this as its own death and not as
        // that of a child.
        e.xdestroywindow.event = e.xdestroywindow.window = win->window;
        Deliver(win, &e);
        /* its handlers go with the window */
        std::erase_if(handlers, [win](const Handler &h) { return h.win == win; });
    }
    void EmbedLocally() {
        // The container comes first, so its record is there when QvUseWindow looks up the id and
        // the two halves can be joined.
        QvpMakeContainer(&container);
        ASSERT_EQ(QvUseWindow(interp, &top, (Arg)idText), 0) << result;
        // No real window is made, so the id is filled in by hand, and only after QvUseWindow has
        // accepted the toplevel.
        top.window = 0x2000;
    }
};

TEST_F(EmbedFixture, BothHalvesInOneProcessKnowEachOther) {
    EmbedLocally();
    // Comparing both bits together checks that the window has its role and also knows that its
    // partner is in this process.
    EXPECT_EQ(container.flags & (QV_CONTAINER | QV_BOTH_HALVES), QV_CONTAINER | QV_BOTH_HALVES);
    EXPECT_EQ(top.flags & (QV_EMBEDDED | QV_BOTH_HALVES), QV_EMBEDDED | QV_BOTH_HALVES);
    EXPECT_EQ(QvpGetOtherWindow(&container), &top);
    EXPECT_EQ(QvpGetOtherWindow(&top), &container);
    EXPECT_EQ(QvUnixContainerId(&top), container.window);
    // The parent passed in, 0x999, is ignored for an embedded toplevel.
    EXPECT_EQ(QvMakeWindow(&top, 0x999), screen.root) << "made at root level on the container's screen";
    EXPECT_EQ(QvMakeWindow(&child, 0x999), (Window)0x999) << "a window that is not embedded: under its parent";
}

/* Either half dying first leaves the other no pointer to it, and the
 * record goes with the second. */
TEST_F(EmbedFixture, EitherHalfDiesFirst) {
    for (int containerFirst = 0; containerFirst < 2; containerFirst++) {
        QvWindow *first = containerFirst ? &container : &top;
        QvWindow *second = containerFirst ? &top : &container;
        EmbedLocally();
        Dies(first);
        EXPECT_EQ(QvpGetOtherWindow(second), nullptr) << "first: " << (containerFirst ? "container" : "embedded");
        // A dead half has no record to be found by, even while the survivor still has one, so
        // asking for its partner panics.
        EXPECT_THROW(QvpGetOtherWindow(first), PanicError);
        Dies(second);
        EXPECT_THROW(QvpGetOtherWindow(second), PanicError) << "the record went with its last half";
        // The second round needs fresh windows, since the dead ones still carry QV_ALREADY_DEAD.
        TearDown();
        SetUp();
    }
}

TEST_F(EmbedFixture, ForeignContainerRecordGoesWithTheEmbeddedToplevel) {
    // The hexadecimal text fails the integer conversion, so the unit has to read it another way.
    // No container here has this id, so the record gets an embedded half only and QV_BOTH_HALVES
    // stays clear.
    snprintf(idText, sizeof idText, "0x%lx", 0x7777UL);
    ASSERT_EQ(QvUseWindow(interp, &top, (Arg)idText), 0) << "a number in another base";
    EXPECT_EQ(top.flags & (QV_EMBEDDED | QV_BOTH_HALVES), QV_EMBEDDED);
    EXPECT_EQ(QvUnixContainerId(&top), (Window)0x7777);
    EXPECT_EQ(QvMakeWindow(&top, 0x999), (Window)0x500) << "at the root the query reported";
    EXPECT_EQ(result, "") << "the integer conversion's message is dropped";
    Dies(&top);
    EXPECT_THROW(QvpGetOtherWindow(&top), PanicError);
}

TEST_F(EmbedFixture, KeysAndFocusClaimsGoToTheContainer) {
    EmbedLocally();
    XEvent key;
    memset(&key, 0, sizeof key);
    key.type = KeyPress;
    // The key arrives at a child, not at the toplevel, so the unit has to climb to the embedded
    // ancestor to find the container.
    key.xkey.window = child.window;
    QvpRedirectKeyEvent(&child, &key);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].xany.window, container.window);
    EXPECT_EQ(sent[0].xkey.window, container.window) << "the event names the container";
    EXPECT_EQ(sentMasks[0], KeyPressMask | KeyReleaseMask);
    EXPECT_EQ(key.xkey.window, child.window) << "and is given back its own window";

    QvpClaimFocus(&top, 1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].type, FocusIn);
    EXPECT_EQ(sent[1].xfocus.window, container.window);
    EXPECT_EQ(sent[1].xfocus.mode, QV_FOCUS_CLAIM_MODE);
    EXPECT_EQ(sent[1].xfocus.detail, 1) << "the force flag";

    // A window with no parent and no flags ends the climb without meeting an embedded toplevel.
    // The container is no use for a claim either, being the other half.
    QvWindow loose;
    memset(&loose, 0, sizeof loose);
    QvpRedirectKeyEvent(&loose, &key);
    QvpClaimFocus(&container, 1);
    EXPECT_EQ(sent.size(), 2u) << "windows of no embedded toplevel send nothing";
}

TEST_F(EmbedFixture, MoveRequestsOfALocalHalfGetOnlyTheNotice) {
    EmbedLocally();
    XEvent e;
    memset(&e, 0, sizeof e);
    // The container must hear of the new window before the requests below, as it would when the
    // toplevel is created inside it.
    e.type = CreateNotify;
    e.xcreatewindow.parent = container.window;
    e.xcreatewindow.window = top.window;
    Deliver(&container, &e);
    // Drops moves made while the creation was handled, so the final check covers the request
    // alone.
    moved.clear();
    memset(&e, 0, sizeof e);
    e.type = ConfigureRequest;
    e.xconfigurerequest.parent = container.window;
    e.xconfigurerequest.window = top.window;
    // The request asks for x = 5 at the container's own size of 100 by 80. The notice answers with
    // x = 0, the place the window keeps inside its container.
    e.xconfigurerequest.x = 5;
    e.xconfigurerequest.width = 100;
    e.xconfigurerequest.height = 80;
    Deliver(&container, &e);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, ConfigureNotify);
    EXPECT_EQ(sent[0].xconfigure.window, top.window);
    EXPECT_EQ(sent[0].xconfigure.x, 0);
    EXPECT_EQ(sent[0].xconfigure.width, 100);
    EXPECT_TRUE(moved.empty()) << "the toplevel in this process places itself";
    memset(&e, 0, sizeof e);
    e.type = DestroyNotify;
    // The two fields differ, so this reaches the container's substructure handler as the death of
    // a child.
    e.xdestroywindow.event = container.window;
    e.xdestroywindow.window = top.window;
    Deliver(&container, &e);
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0], &container) << "the wrapper's death destroys the container";
}

TEST_F(EmbedFixture, UseFailures) {
    struct Case {
        const char *value;
        int answer, error;
        const char *message;
    } cases[] = {
        {"4096", 0, 0, "couldn't create child of window \"4096\""},
        {"4096", 1, 1, "couldn't create child of window \"4096\""},
        {"12x", 1, 0, "'12x' isn't numeric"},
    };
    for (const Case &c : cases) {
        result.clear();
        attributesAnswer = c.answer;
        raiseError = c.error;
        EXPECT_EQ(QvUseWindow(interp, &top, (Arg)c.value), 1) << c.value;
        EXPECT_EQ(result, c.message);
        EXPECT_EQ(top.flags & QV_EMBEDDED, 0) << c.message;
    }
    EXPECT_THROW(QvpGetOtherWindow(&top), PanicError) << "no record is made";
    // Any id other than zero marks the toplevel as existing, which must be refused before the
    // value is used.
    top.window = 0x2000;
    EXPECT_THROW(QvUseWindow(interp, &top, (Arg)idText), PanicError) << "a window that exists already";
    // Sets the flag by hand to get the state that QvUseWindow never leaves behind: embedded, but
    // with no record.
    child.flags |= QV_EMBEDDED;
    EXPECT_THROW(QvMakeWindow(&child, 0), PanicError) << "an embedded window without its record";
}

}  // namespace
