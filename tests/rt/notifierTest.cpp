/*
 * The notifier: queue positions and the mark, deferral, flags, event sources
 * and the block time, the service mode, asynchronous handlers, and the
 * re-entrancy of servicing (nested passes, events deleted while serviced).
 * Freeing is checked by running these under ASan: an event freed twice or
 * never shows there.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "panicThrows.h"
#include "zelEvent.h"

namespace {

std::string serviced; // names of serviced events, plus what actions add

struct TestEvent;
typedef void TestAction(TestEvent *ev);

struct TestEvent {
    Zel_Event header;
    char name;
    int accept;         // serviced only when the flags share a bit with this
    int result;         // what the procedure returns when it accepts
    int seenFlags;      // the flags of the last offer
    TestAction *action; // run while serviced, after the name is logged
};

int TestEventProc(Zel_Event *evPtr, int flags) {
    TestEvent *ev = (TestEvent *)evPtr;
    ev->seenFlags = flags;
    if (!(flags & ev->accept)) return 0;
    serviced += ev->name;
    if (ev->action) ev->action(ev);
    return ev->result;
}

TestEvent *Queue(char name, int position, int accept = ZEL_ALL_EVENTS, TestAction *action = NULL) {
    TestEvent *ev = (TestEvent *)Zel_MemAlloc(sizeof(TestEvent));
    ev->header.proc = TestEventProc;
    ev->name = name;
    ev->accept = accept;
    ev->result = 1;
    ev->action = action;
    Zel_QueueEvent(&ev->header, position);
    return ev;
}

int CountOne(Zel_Event *, void *clientData) {
    ++*(int *)clientData;
    return 0;
}

int QueueLength() {
    int n = 0;
    Zel_DeleteEvents(CountOne, &n);
    return n;
}

int DeleteAll(Zel_Event *, void *) { return 1; }

// Services queued events until none is left that accepts the flags.
std::string Drain(int flags = ZEL_ALL_EVENTS) {
    while (Zel_ServiceEvent(flags)) {
    }
    return serviced;
}

class NotifierTest : public ::testing::Test {
  protected:
    void SetUp() override {
        serviced.clear();
        ASSERT_EQ(QueueLength(), 0) << "an earlier test left events queued";
    }
    void TearDown() override {
        Zel_DeleteEvents(DeleteAll, NULL);
        ZelWaitHook = NULL;
        Zel_SetServiceMode(ZEL_SERVICE_NONE);
    }
};

const int T = ZEL_QUEUE_TAIL, H = ZEL_QUEUE_HEAD, M = ZEL_QUEUE_MARK;

struct QueueCase {
    std::vector<std::pair<char, int>> ops; // name and position
    const char *order;
};

TEST_F(NotifierTest, PositionsGiveTheServiceOrder) {
    const QueueCase cases[] = {
        {{{'a', T}, {'b', T}, {'c', T}}, "abc"},
        {{{'a', T}, {'b', H}, {'c', H}}, "cba"},
        {{{'h', H}, {'t', T}}, "ht"},                       // head into an empty queue is also the tail
        {{{'m', M}, {'t', T}}, "mt"},                       // so is the mark
        {{{'t', T}, {'u', T}, {'m', M}, {'n', M}}, "mntu"}, // mark events ahead of older tail events, in order
        {{{'t', T}, {'m', M}, {'u', T}, {'n', M}}, "mntu"},
        {{{'m', M}, {'h', H}, {'n', M}}, "hmn"},            // a head event does not move the mark
        {{{'a', T}, {'x', 7}, {'b', T}, {'y', -1}}, "ab"},  // bad positions free the event
    };
    for (const QueueCase &c : cases) {
        serviced.clear();
        for (auto [name, position] : c.ops) Queue(name, position);
        EXPECT_EQ(Drain(), c.order) << "case " << c.order;
        EXPECT_EQ(QueueLength(), 0);
    }
}

TEST_F(NotifierTest, ServicedMarkFallsBackToItsPredecessor) {
    Queue('a', M, ZEL_FILE_EVENTS); // deferred below
    Queue('b', M);
    Queue('t', T);
    EXPECT_EQ(Zel_ServiceEvent(ZEL_TIMER_EVENTS), 1); // b, the mark, goes; a stays
    EXPECT_EQ(serviced, "b");
    Queue('c', M); // right after a
    EXPECT_EQ(Drain(ZEL_ALL_EVENTS), "bact");
}

TEST_F(NotifierTest, ServicedMarkAtTheHeadLeavesNoMark) {
    Queue('m', M);
    Queue('t', T);
    EXPECT_EQ(Zel_ServiceEvent(0), 1);
    Queue('n', M); // no mark: to the head
    Queue('u', T);
    EXPECT_EQ(Drain(), "mntu");
}

TEST_F(NotifierTest, DeferredEventStaysAndTheOneBehindIsServiced) {
    Queue('a', T, ZEL_FILE_EVENTS);
    Queue('b', T);
    EXPECT_EQ(Zel_DoOneEvent(ZEL_TIMER_EVENTS | ZEL_DONT_WAIT), 1);
    EXPECT_EQ(serviced, "b");
    EXPECT_EQ(QueueLength(), 1);
    Queue('c', T);
    EXPECT_EQ(Zel_DoOneEvent(ZEL_FILE_EVENTS | ZEL_DONT_WAIT), 1); // the deferred one first
    EXPECT_EQ(serviced, "ba");
    EXPECT_EQ(Drain(), "bac");
}

TEST_F(NotifierTest, FlagsNamingNoEventTypeMeanAllTypes) {
    const struct {
        int given, seen;
    } cases[] = {
        {0, ZEL_ALL_EVENTS},
        {ZEL_DONT_WAIT, ZEL_ALL_EVENTS | ZEL_DONT_WAIT},
        {ZEL_FILE_EVENTS, ZEL_FILE_EVENTS},
        {ZEL_WINDOW_EVENTS | ZEL_DONT_WAIT, ZEL_WINDOW_EVENTS | ZEL_DONT_WAIT},
    };
    for (auto c : cases) {
        TestEvent *ev = Queue('a', T);
        ev->result = 0; // stays, so its seen flags can be read
        EXPECT_EQ(Zel_ServiceEvent(c.given), 0);
        EXPECT_EQ(ev->seenFlags, c.seen) << "Zel_ServiceEvent flags " << c.given;
        ev->seenFlags = 0;
        EXPECT_EQ(Zel_DoOneEvent(c.given | ZEL_DONT_WAIT), 0);
        EXPECT_EQ(ev->seenFlags, c.seen | ZEL_DONT_WAIT) << "Zel_DoOneEvent flags " << c.given;
        Zel_DeleteEvents(DeleteAll, NULL);
    }
}

TEST_F(NotifierTest, NothingAtAllReturnsZeroAtOnce) {
    EXPECT_EQ(Zel_DoOneEvent(ZEL_ALL_EVENTS), 0); // nothing to wait for: no blocking
    EXPECT_EQ(Zel_DoOneEvent(0), 0);
    EXPECT_EQ(Zel_DoOneEvent(ZEL_DONT_WAIT), 0);
    EXPECT_EQ(Zel_ServiceEvent(0), 0);
}

// ---- re-entrancy ----

int nestedResults[2];

void RunTwoNestedPasses(TestEvent *) {
    serviced += '(';
    nestedResults[0] = Zel_DoOneEvent(ZEL_DONT_WAIT);
    nestedResults[1] = Zel_DoOneEvent(ZEL_DONT_WAIT);
    serviced += ')';
}

TEST_F(NotifierTest, NestedPassSkipsTheEventInServiceWhichIsFreedOnce) {
    nestedResults[0] = nestedResults[1] = -1;
    Queue('a', T, ZEL_ALL_EVENTS, RunTwoNestedPasses);
    Queue('b', T);
    EXPECT_EQ(Zel_DoOneEvent(ZEL_DONT_WAIT), 1);
    EXPECT_EQ(serviced, "a(b)");
    EXPECT_EQ(nestedResults[0], 1);
    EXPECT_EQ(nestedResults[1], 0); // a is not offered again
    EXPECT_EQ(QueueLength(), 0);
}

void RunNestedPassThatDefersMe(TestEvent *ev) {
    ev->result = 0;
    nestedResults[0] = Zel_DoOneEvent(ZEL_DONT_WAIT);
}

TEST_F(NotifierTest, DeferringEventKeepsItsPlaceAfterANestedPass) {
    TestEvent *a = Queue('a', T, ZEL_ALL_EVENTS, RunNestedPassThatDefersMe);
    Queue('b', T);
    EXPECT_EQ(Zel_ServiceEvent(0), 0); // a defers; b, serviced inside it, is not this pass's
    EXPECT_EQ(nestedResults[0], 1);
    EXPECT_EQ(serviced, "ab");
    EXPECT_EQ(QueueLength(), 1);
    a->action = NULL;
    a->result = 1;
    Queue('c', T);
    EXPECT_EQ(Drain(), "abac"); // a back in service, ahead of c
}

char namesToDelete[8];
int deleteAnswer = 1;

int DeleteNamed(Zel_Event *evPtr, void *) {
    if (evPtr->proc != NULL && evPtr->proc != TestEventProc) return 0;
    return strchr(namesToDelete, ((TestEvent *)evPtr)->name) ? deleteAnswer : 0;
}

void DeleteNamedEvents(TestEvent *) { Zel_DeleteEvents(DeleteNamed, NULL); }

TEST_F(NotifierTest, EventDeletedWhileServicedIsFreedOnceByTheServicer) {
    for (int result : {1, 0}) {
        serviced.clear();
        strcpy(namesToDelete, "ac"); // itself and the one at the tail
        Queue('b', T);
        TestEvent *a = Queue('a', M, ZEL_ALL_EVENTS, DeleteNamedEvents); // head and mark
        a->result = result;
        Queue('c', T);
        EXPECT_EQ(Zel_ServiceEvent(0), 1) << "result " << result;
        EXPECT_EQ(QueueLength(), 1);
        Queue('m', M); // a was the mark and first: no mark, so to the head
        Queue('t', T); // the tail fell back from c to b
        EXPECT_EQ(Drain(), "ambt") << "result " << result;
    }
}

struct DeleteCase {
    const char *names;
    int answer;
    const char *order;
};

TEST_F(NotifierTest, DeleteEventsKeepsHeadTailAndMarkOnRemainingEvents) {
    const DeleteCase cases[] = {
        {"ce", 1, "abmdt"},    // the mark and the tail: both fall back
        {"a", 1, "bcmdet"},    // the head
        {"abcde", 1, "mt"},    // everything: no mark, no tail
        {"bd", 2, "abcmdet"},  // a predicate answer other than 1 deletes nothing
    };
    for (const DeleteCase &c : cases) {
        serviced.clear();
        for (char name : std::string("abc")) Queue(name, M);
        Queue('d', T);
        Queue('e', T);
        strcpy(namesToDelete, c.names);
        deleteAnswer = c.answer;
        Zel_DeleteEvents(DeleteNamed, NULL);
        Queue('m', M);
        Queue('t', T);
        EXPECT_EQ(Drain(), c.order) << "deleting " << c.names;
    }
    deleteAnswer = 1;
}

// ---- asynchronous handlers ----

int idleRuns = 0;
void CountIdle(void *) { idleRuns++; }

int asyncRuns = 0;

int CountAsync(void *, LangInterp *, int code) {
    asyncRuns++;
    return code;
}

TEST_F(NotifierTest, MarkedAsyncHandlerPreemptsTheQueue) {
    Zel_AsyncHandler handler = Zel_CreateAsyncHandler(CountAsync, NULL);
    Queue('a', T);
    idleRuns = 0;
    Zel_DoWhenIdle(CountIdle, NULL);
    const struct {
        int (*service)(int);
        int flags;
    } cases[] = {{Zel_DoOneEvent, ZEL_DONT_WAIT}, {Zel_DoOneEvent, ZEL_IDLE_EVENTS}, {Zel_ServiceEvent, 0}};
    for (auto c : cases) {
        asyncRuns = 0;
        Zel_MarkAsyncHandler(handler);
        EXPECT_EQ(c.service(c.flags), 1);
        EXPECT_EQ(asyncRuns, 1) << "flags " << c.flags;
        EXPECT_EQ(serviced, "");
        EXPECT_EQ(idleRuns, 0);
        EXPECT_EQ(QueueLength(), 1);
    }
    EXPECT_EQ(Zel_DoOneEvent(ZEL_DONT_WAIT), 1);
    EXPECT_EQ(serviced, "a");
    Zel_DeleteAsyncHandler(handler);
    Zel_CancelIdleCall(CountIdle, NULL);
}

// ---- event sources and the block time ----

struct TestSource {
    char name;
    int setups, checks;
    int queueOnCheck;                 // queue an event at this check (0: never)
    std::vector<Zel_Time> blockTimes; // each setup asks for these
};

void SourceSetup(void *clientData, int flags) {
    TestSource *s = (TestSource *)clientData;
    s->setups++;
    serviced += (char)toupper(s->name);
    (void)flags;
    for (const Zel_Time &t : s->blockTimes) Zel_SetMaxBlockTime(&t);
}

void SourceCheck(void *clientData, int) {
    TestSource *s = (TestSource *)clientData;
    s->checks++;
    serviced += s->name;
    if (s->checks == s->queueOnCheck) Queue('!', T);
}

TEST_F(NotifierTest, SourcesAreSetUpAndCheckedNewestFirst) {
    TestSource one = {'p', 0, 0, 0, {}}, two = {'q', 0, 0, 0, {}};
    Zel_CreateEventSource(SourceSetup, SourceCheck, &one);
    Zel_CreateEventSource(SourceSetup, SourceCheck, &two);
    EXPECT_EQ(Zel_DoOneEvent(ZEL_FILE_EVENTS | ZEL_DONT_WAIT), 0);
    EXPECT_EQ(serviced, "QPqp");

    serviced.clear();
    Zel_DeleteEventSource(SourceSetup, SourceCheck, &serviced); // no such source
    Zel_DeleteEventSource(SourceSetup, NULL, &two);             // nor this
    Zel_DeleteEventSource(SourceSetup, SourceCheck, &two);
    EXPECT_EQ(Zel_DoOneEvent(ZEL_DONT_WAIT), 0);
    EXPECT_EQ(serviced, "Pp");
    Zel_DeleteEventSource(SourceSetup, SourceCheck, &one);
}

TEST_F(NotifierTest, BlockingPassPreparesAndWaitsAgainUntilSomethingIsDone) {
    TestSource source = {'s', 0, 0, 3, {{0, 0}}}; // never block; an event at the third check
    Zel_CreateEventSource(SourceSetup, SourceCheck, &source);
    EXPECT_EQ(Zel_DoOneEvent(0), 1);
    EXPECT_EQ(source.setups, 3);
    EXPECT_EQ(serviced, "SsSsSs!");
    Zel_DeleteEventSource(SourceSetup, SourceCheck, &source);
}

int hookCalls = 0;
int hookHadTime = 0;
Zel_Time hookTime;

int RecordingWait(int, ZelFdMasks *, const Zel_Time *blockTime) {
    hookCalls++;
    hookHadTime = blockTime != NULL;
    if (blockTime) hookTime = *blockTime;
    return 0;
}

struct BlockCase {
    std::vector<Zel_Time> asked;
    int flags;
    int hasTime;
    Zel_Time expected;
};

TEST_F(NotifierTest, WaitGetsTheShortestBlockTimeAsked) {
    const BlockCase cases[] = {
        {{}, 0, 0, {0, 0}},                              // no limit
        {{}, ZEL_DONT_WAIT, 1, {0, 0}},                  // poll
        {{{1, 0}, {0, 500000}}, 0, 1, {0, 500000}},
        {{{0, 500000}, {2, 0}}, 0, 1, {0, 500000}},      // a longer time leaves the shorter
        {{{1, 10}, {1, 5}}, 0, 1, {1, 5}},               // seconds equal: microseconds decide
        {{{1, 5}, {1, 10}}, 0, 1, {1, 5}},
        {{{5, 0}}, ZEL_DONT_WAIT, 1, {0, 0}},
        {{{-3, 0}}, 0, 1, {0, 0}},                       // negative counts as zero
        {{{0, 2500000}}, 0, 1, {2, 500000}},             // whole seconds carried
    };
    ZelWaitHook = RecordingWait;
    for (const BlockCase &c : cases) {
        TestSource source = {'s', 0, 0, 1, c.asked};
        Zel_CreateEventSource(SourceSetup, SourceCheck, &source);
        hookCalls = 0;
        EXPECT_EQ(Zel_DoOneEvent(c.flags), 1);
        EXPECT_EQ(hookCalls, 1);
        EXPECT_EQ(hookHadTime, c.hasTime);
        if (c.hasTime && hookHadTime) {
            EXPECT_EQ(hookTime.sec, c.expected.sec);
            EXPECT_EQ(hookTime.usec, c.expected.usec);
        }
        Zel_DeleteEventSource(SourceSetup, SourceCheck, &source);
    }
}

TEST_F(NotifierTest, IdleOnlyPassNeverWaits) {
    ZelWaitHook = RecordingWait;
    hookCalls = 0;
    Queue('a', T);
    EXPECT_EQ(Zel_DoOneEvent(ZEL_IDLE_EVENTS), 0); // nothing idle; the queued event is not its business
    EXPECT_EQ(serviced, "");
    idleRuns = 0;
    Zel_DoWhenIdle(CountIdle, NULL);
    EXPECT_EQ(Zel_DoOneEvent(ZEL_IDLE_EVENTS), 1);
    EXPECT_EQ(idleRuns, 1);
    EXPECT_EQ(hookCalls, 0);
}

// ---- service mode ----

int modeInside = -1, serviceAllInside = -1;

void RecordServiceMode(TestEvent *) {
    modeInside = Zel_GetServiceMode();
    serviceAllInside = Zel_ServiceAll();
}

TEST_F(NotifierTest, ServiceModeIsOffDuringAPassAndRestoredAfter) {
    modeInside = serviceAllInside = -1;
    EXPECT_EQ(Zel_SetServiceMode(ZEL_SERVICE_ALL), ZEL_SERVICE_NONE);
    EXPECT_EQ(Zel_GetServiceMode(), ZEL_SERVICE_ALL);
    Queue('a', T, ZEL_ALL_EVENTS, RecordServiceMode);
    Queue('b', T);
    EXPECT_EQ(Zel_DoOneEvent(ZEL_DONT_WAIT), 1);
    EXPECT_EQ(modeInside, ZEL_SERVICE_NONE);
    EXPECT_EQ(serviceAllInside, 0); // b stays for later
    EXPECT_EQ(serviced, "a");
    EXPECT_EQ(Zel_GetServiceMode(), ZEL_SERVICE_ALL);
}

TEST_F(NotifierTest, ServiceAllServicesEverythingOnlyWhenTheModeAllows) {
    TestSource source = {'s', 0, 0, 0, {}};
    Zel_CreateEventSource(SourceSetup, SourceCheck, &source);
    Queue('a', T);
    Queue('b', T);
    idleRuns = 0;
    Zel_DoWhenIdle(CountIdle, NULL);
    EXPECT_EQ(Zel_ServiceAll(), 0); // mode none: nothing at all
    EXPECT_EQ(serviced, "");
    EXPECT_EQ(source.setups, 0);

    Zel_SetServiceMode(ZEL_SERVICE_ALL);
    EXPECT_EQ(Zel_ServiceAll(), 1);
    EXPECT_EQ(serviced, "Ssab");
    EXPECT_EQ(idleRuns, 1);
    EXPECT_EQ(Zel_GetServiceMode(), ZEL_SERVICE_ALL);
    EXPECT_EQ(Zel_ServiceAll(), 0); // nothing left
    Zel_DeleteEventSource(SourceSetup, SourceCheck, &source);
}

} // namespace
