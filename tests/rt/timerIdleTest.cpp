/*
 * Timers and idle callbacks through the event loop: tokens, the order of
 * timers, "no earlier than" delays, clamped delays, work created or deleted
 * by running work, nested passes, and the wrap-round of the token and
 * generation counters.  Delays are only ever checked as lower bounds.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>
#include "panicThrows.h"
#include "zelEvent.h"
#include "../../binding/rt/zelEventInt.h"

namespace {

std::string ran; // one letter per timer or idle procedure run

void Note(void *clientData) { ran += (char)(intptr_t)clientData; }

void *Letter(char c) { return (void *)(intptr_t)c; }

int DeleteAll(Zel_Event *, void *) { return 1; }

// Runs blocking passes until ran has n letters.
void RunUntil(size_t n) {
    while (ran.size() < n) ASSERT_EQ(Zel_DoOneEvent(0), 1);
}

class TimerTest : public ::testing::Test {
  protected:
    std::vector<Zel_TimerToken> tokens; // deleted at the end, run or not
    Zel_TimerToken After(int ms, Zel_TimerProc *proc, void *clientData) {
        Zel_TimerToken token = Zel_CreateTimerHandler(ms, proc, clientData);
        tokens.push_back(token);
        return token;
    }
    void SetUp() override { ran.clear(); }
    void TearDown() override {
        for (Zel_TimerToken t : tokens) Zel_DeleteTimerHandler(t);
        Zel_CancelIdleCall(Note, Letter('A'));
        Zel_CancelIdleCall(Note, Letter('B'));
        while (Zel_DoOneEvent(ZEL_DONT_WAIT)) {
        }
        Zel_DeleteEvents(DeleteAll, NULL);
        EXPECT_EQ(Zel_ServiceIdle(), 0) << "idle callbacks left behind";
    }
};

TEST_F(TimerTest, TokensRiseByOneAndSkipZeroWhenTheCounterWraps) {
    Zel_TimerToken a = After(1000, Note, NULL), b = After(1000, Note, NULL);
    EXPECT_NE(a, 0);
    EXPECT_EQ((uint32_t)b, (uint32_t)a + 1);
    ZelTimerSetCounters(0xfffffffeu, 0);
    EXPECT_EQ(After(1000, Note, NULL), -1); // 0xffffffff
    EXPECT_EQ(After(1000, Note, NULL), 1);
    Zel_DeleteTimerHandler(0); // unknown tokens do nothing
    Zel_DeleteTimerHandler(0x12345);
}

TEST_F(TimerTest, TimersRunByDueTimeThenCreationOrder) {
    const struct {
        int ms;
        char name;
    } timers[] = {{60, 'a'}, {0, 'b'}, {30, 'c'}, {0, 'd'}, {30, 'e'}, {-5, 'f'}};
    for (auto t : timers) After(t.ms, Note, Letter(t.name));
    RunUntil(6);
    EXPECT_EQ(ran, "bdfcea");
}

std::vector<int> order; // indices of IndexNote runs

void IndexNote(void *clientData) { order.push_back((int)(intptr_t)clientData); }

TEST_F(TimerTest, TimersDueAtTheSameMomentRunInCreationOrder) {
    // Made in a tight loop, many of these share one microsecond of due time.
    const int count = 300;
    order.clear();
    for (int i = 0; i < count; i++) After(0, IndexNote, (void *)(intptr_t)i);
    while (order.size() < (size_t)count) ASSERT_EQ(Zel_DoOneEvent(0), 1);
    for (int i = 0; i < count; i++) ASSERT_EQ(order[i], i);
}

TEST_F(TimerTest, TimerRunsNoEarlierThanItsDelay) {
    Zel_Time start, end;
    Zel_GetTime(&start);
    After(40, Note, Letter('a'));
    RunUntil(1);
    Zel_GetTime(&end);
    long long elapsedUs = ((long long)end.sec - start.sec) * 1000000 + (end.usec - start.usec);
    EXPECT_GE(elapsedUs, 40000);
}

TEST_F(TimerTest, ClampedDelays) {
    const struct {
        int ms;
        int runsAtOnce;
    } cases[] = {{-5, 1}, {INT_MIN, 1}, {0, 1}, {INT_MAX, 0}, {5000, 0}};
    for (auto c : cases) {
        ran.clear();
        Zel_TimerToken token = After(c.ms, Note, Letter('x'));
        EXPECT_EQ(Zel_DoOneEvent(ZEL_DONT_WAIT), c.runsAtOnce) << c.ms << " ms";
        EXPECT_EQ(ran.size(), (size_t)c.runsAtOnce) << c.ms << " ms";
        Zel_DeleteTimerHandler(token);
    }
}

void CreateZeroTimer(void *clientData) {
    Note(clientData);
    Zel_CreateTimerHandler(0, Note, Letter('B'));
}

TEST_F(TimerTest, TimerCreatedByARunningTimerWaitsForTheNextPass) {
    // Tokens issued around the wrap of the counter, as unsigned and as signed.
    for (uint32_t start : {5u, 0xfffffffeu, 0x7ffffffeu}) {
        ran.clear();
        ZelTimerSetCounters(start, 0);
        After(0, CreateZeroTimer, Letter('A'));
        EXPECT_EQ(Zel_DoOneEvent(ZEL_DONT_WAIT), 1);
        EXPECT_EQ(ran, "A") << "counter from " << start;
        EXPECT_EQ(Zel_DoOneEvent(ZEL_DONT_WAIT), 1);
        EXPECT_EQ(ran, "AB") << "counter from " << start;
    }
}

Zel_TimerToken victims[2];

void DeleteVictims(void *clientData) {
    Note(clientData);
    for (Zel_TimerToken t : victims) Zel_DeleteTimerHandler(t);
}

TEST_F(TimerTest, RunningTimerMayDeleteAnotherDueTimerAndItself) {
    Zel_TimerToken self = After(0, DeleteVictims, Letter('A'));
    victims[0] = After(0, Note, Letter('B'));
    victims[1] = self;
    After(0, Note, Letter('C'));
    EXPECT_EQ(Zel_DoOneEvent(ZEL_DONT_WAIT), 1);
    EXPECT_EQ(ran, "AC");
    EXPECT_EQ(Zel_DoOneEvent(ZEL_DONT_WAIT), 0);
}

int nestedResult = -1;

void RunNestedPass(void *clientData) {
    Note(clientData);
    ran += '(';
    nestedResult = Zel_DoOneEvent(ZEL_DONT_WAIT);
    ran += ')';
}

TEST_F(TimerTest, NestedPassInsideATimerRunsTheOtherDueTimerOnce) {
    After(0, RunNestedPass, Letter('A'));
    After(0, Note, Letter('B'));
    EXPECT_EQ(Zel_DoOneEvent(ZEL_DONT_WAIT), 1);
    EXPECT_EQ(ran, "A(B)");
    EXPECT_EQ(nestedResult, 1);
    EXPECT_EQ(Zel_DoOneEvent(ZEL_DONT_WAIT), 0);
}

// A source, made after the timer source, whose check runs before the timer
// source's and puts a plain event at the head: the pass services that one
// and leaves the timer event queued.
int PlainEventProc(Zel_Event *, int) { return 1; }

void QueuePlainEvent(void *, int) {
    Zel_Event *ev = (Zel_Event *)Zel_MemAlloc(sizeof(Zel_Event));
    ev->proc = PlainEventProc;
    Zel_QueueEvent(ev, ZEL_QUEUE_HEAD);
}

TEST_F(TimerTest, QueuedTimerEventWaitsForAPassWithTimerEvents) {
    After(0, Note, Letter('A')); // the timer source exists from here
    Zel_CreateEventSource(NULL, QueuePlainEvent, NULL);
    EXPECT_EQ(Zel_DoOneEvent(ZEL_TIMER_EVENTS | ZEL_DONT_WAIT), 1);
    Zel_DeleteEventSource(NULL, QueuePlainEvent, NULL);
    EXPECT_EQ(ran, ""); // the plain event was serviced; the timer event is queued
    EXPECT_EQ(Zel_DoOneEvent(ZEL_FILE_EVENTS | ZEL_DONT_WAIT), 0);
    EXPECT_EQ(ran, "");
    EXPECT_EQ(Zel_DoOneEvent(ZEL_TIMER_EVENTS | ZEL_DONT_WAIT), 1);
    EXPECT_EQ(ran, "A");
}

// ---- idle callbacks ----

using IdleTest = TimerTest;

int requeues = 0; // how often Requeue may queue itself again

void Requeue(void *clientData) {
    Note(clientData);
    if (requeues-- > 0) Zel_DoWhenIdle(Requeue, clientData);
}

TEST_F(IdleTest, CallbackQueuedByACallbackRunsOnTheNextPass) {
    // Generations from an ordinary start and around both wraps.
    for (uint32_t generation : {0u, 0xfffffffeu, 0x7ffffffeu}) {
        ran.clear();
        ZelTimerSetCounters(100, generation);
        requeues = 2;
        Zel_DoWhenIdle(Requeue, Letter('r'));
        Zel_DoWhenIdle(Note, Letter('A'));
        EXPECT_EQ(Zel_ServiceIdle(), 1);
        EXPECT_EQ(ran, "rA") << "generation " << generation;
        EXPECT_EQ(Zel_ServiceIdle(), 1);
        EXPECT_EQ(ran, "rAr");
        EXPECT_EQ(Zel_ServiceIdle(), 1);
        EXPECT_EQ(ran, "rArr");
        EXPECT_EQ(Zel_ServiceIdle(), 0);
    }
}

TEST_F(IdleTest, IdlePassRunsOnlyCallbacksQueuedBeforeIt) {
    EXPECT_EQ(Zel_DoOneEvent(ZEL_IDLE_EVENTS), 0);
    requeues = 1;
    Zel_DoWhenIdle(Requeue, Letter('r'));
    EXPECT_EQ(Zel_DoOneEvent(ZEL_IDLE_EVENTS), 1);
    EXPECT_EQ(ran, "r");
    EXPECT_EQ(Zel_DoOneEvent(ZEL_IDLE_EVENTS), 1);
    EXPECT_EQ(ran, "rr");
    EXPECT_EQ(Zel_DoOneEvent(ZEL_IDLE_EVENTS), 0);
}

TEST_F(IdleTest, BlockingPassWithOnlyAnIdleCallbackRunsIt) {
    Zel_DoWhenIdle(Note, Letter('A'));
    EXPECT_EQ(Zel_DoOneEvent(0), 1);
    EXPECT_EQ(ran, "A");
}

void Other(void *clientData) { ran += (char)((intptr_t)clientData - 'a' + 'A'); }

struct CancelCase {
    Zel_IdleProc *proc;
    char data;
    const char *left; // what runs after the cancel and one more callback 'z'
};

TEST_F(IdleTest, CancelRemovesEveryMatchAndKeepsTheTail) {
    // Queued: Note a, Other a (runs as 'A'), Note b, Note a.
    const CancelCase cases[] = {
        {Note, 'a', "Abz"},     // both ends and a middle one with the same pair
        {Other, 'a', "abaz"},   // same data, other procedure
        {Note, 'b', "aAaz"},
        {Note, 'q', "aAbaz"},   // nothing queued with it
    };
    for (const CancelCase &c : cases) {
        ran.clear();
        Zel_DoWhenIdle(Note, Letter('a'));
        Zel_DoWhenIdle(Other, Letter('a'));
        Zel_DoWhenIdle(Note, Letter('b'));
        Zel_DoWhenIdle(Note, Letter('a'));
        Zel_CancelIdleCall(c.proc, Letter(c.data));
        Zel_DoWhenIdle(Note, Letter('z'));
        Zel_ServiceIdle();
        EXPECT_EQ(ran, c.left) << "cancelling " << c.data;
    }
}

void CancelB(void *clientData) {
    Note(clientData);
    Zel_CancelIdleCall(Note, Letter('B'));
}

TEST_F(IdleTest, CallbackMayCancelALaterCallbackOfTheSamePass) {
    Zel_DoWhenIdle(CancelB, Letter('A'));
    Zel_DoWhenIdle(Note, Letter('B'));
    Zel_DoWhenIdle(Note, Letter('C'));
    EXPECT_EQ(Zel_ServiceIdle(), 1);
    EXPECT_EQ(ran, "AC");
    EXPECT_EQ(Zel_ServiceIdle(), 0);
}

// ---- records taken out by the after command ----

struct TakeOutCase {
    std::vector<int> out; // places, oldest first, of the ones taken out
    const char *left;     // what runs, one more 'z' queued after the rest
};

const TakeOutCase takeOutCases[] = {
    {{0}, "bcdez"},            // the head
    {{4}, "abcdz"},            // the tail: 'z' still joins the end
    {{2}, "abdez"},            // the middle
    {{0, 4}, "bcdz"},          // both ends
    {{0, 1, 2, 3, 4}, "z"},    // every one: the lists are empty, then one more
};

TEST_F(TimerTest, TimerRecordsComeOutFromAnyPlace) {
    for (const TakeOutCase &c : takeOutCases) {
        ran.clear();
        std::vector<ZelTimerHandler *> timers;
        for (char name = 'a'; name <= 'e'; name++) timers.push_back(ZelpCreateTimer(0, Note, Letter(name)));
        for (int i : c.out) ZelpDeleteTimer(timers[i]);
        ZelpCreateTimer(0, Note, Letter('z'));
        RunUntil(strlen(c.left));
        EXPECT_EQ(ran, c.left);
        EXPECT_EQ(Zel_DoOneEvent(ZEL_DONT_WAIT), 0) << "nothing else pending";
    }
}

TEST_F(IdleTest, IdleRecordsComeOutFromAnyPlace) {
    for (const TakeOutCase &c : takeOutCases) {
        ran.clear();
        std::vector<ZelIdleHandler *> idles;
        for (char name = 'a'; name <= 'e'; name++) idles.push_back(ZelpDoWhenIdle(Note, Letter(name)));
        for (int i : c.out) ZelpCancelIdle(idles[i]);
        ZelpDoWhenIdle(Note, Letter('z'));
        EXPECT_EQ(Zel_ServiceIdle(), 1);
        EXPECT_EQ(ran, c.left);
        EXPECT_EQ(Zel_ServiceIdle(), 0);
    }
}

TEST_F(TimerTest, ANewTimerFindsItsPlaceFromTheEnd) {
    // created out of due order: each is placed behind every timer due no
    // later than it, walking from the last
    const struct {
        int ms;
        char name;
    } timers[] = {{40, 'a'}, {0, 'b'}, {40, 'c'}, {20, 'd'}, {0, 'e'}, {60, 'f'}, {20, 'g'}};
    for (auto t : timers) ZelpCreateTimer(t.ms, Note, Letter(t.name));
    RunUntil(7);
    EXPECT_EQ(ran, "bedgacf");
}

} // namespace
