/*
 * Exit handlers, asynchronous handlers, the time readers and the sleep.
 * Running the exit handlers runs every module's handler in this binary, so
 * those tests do it in a child process and leave this one's state alone.
 */
#include <gtest/gtest.h>
#include <stdint.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>
#include <string>
#include "panicThrows.h"
#include "qvLang.h"

namespace {

std::string exitLog; // one letter per exit handler run, '!' when Zel_InExit was 0

void LogExit(void *clientData) {
    exitLog += *(const char *)clientData;
    if (!Zel_InExit()) exitLog += '!';
}

const char A = 'A', B = 'B', C = 'C', D = 'D';

// Registers D from inside the exit run: it must run too.
void LogAndRegister(void *clientData) {
    LogExit(clientData);
    Zel_CreateExitHandler(LogExit, (void *)&D);
}

// Runs the body in a child process and expects it to exit 0, which it does
// when none of its expectations failed.
#define EXPECT_IN_CHILD(body)                                  \
    EXPECT_EXIT(                                               \
        {                                                      \
            body;                                              \
            _exit(::testing::Test::HasFailure() ? 1 : 0);      \
        },                                                     \
        ::testing::ExitedWithCode(0), "")

TEST(ExitHandlerDeathTest, RunNewestFirstAndDeleteFirstMatch) {
    EXPECT_IN_CHILD({
        Zel_RunExitHandlers(); // whatever other modules registered
        exitLog.clear();
        Zel_CreateExitHandler(LogExit, (void *)&A);
        Zel_CreateExitHandler(LogExit, (void *)&B);
        Zel_CreateExitHandler(LogExit, (void *)&C);
        Zel_CreateExitHandler(LogExit, (void *)&B);
        Zel_DeleteExitHandler(LogExit, (void *)&B);       // the newest B only
        Zel_DeleteExitHandler(LogExit, (void *)&D);       // never registered
        Zel_DeleteExitHandler(LogAndRegister, (void *)&A); // procedure differs
        EXPECT_EQ(Zel_InExit(), 0);
        Zel_RunExitHandlers();
        EXPECT_EQ(exitLog, "CBA");
        EXPECT_EQ(Zel_InExit(), 0);
        exitLog.clear();
        Zel_RunExitHandlers(); // all freed and gone
        EXPECT_EQ(exitLog, "");
    });
}

TEST(ExitHandlerDeathTest, HandlersRegisteredDuringTheRunRunToo) {
    EXPECT_IN_CHILD({
        Zel_RunExitHandlers();
        exitLog.clear();
        Zel_CreateExitHandler(LogExit, (void *)&A);
        Zel_CreateExitHandler(LogAndRegister, (void *)&B);
        Zel_RunExitHandlers();
        EXPECT_EQ(exitLog, "BDA");
    });
}

TEST(ExitHandlerDeathTest, ExitRunsHandlersThenLangExit) {
    EXPECT_IN_CHILD({
        Zel_RunExitHandlers();
        exitLog.clear();
        Zel_CreateExitHandler(LogExit, (void *)&A);
        Zel_CreateExitHandler(LogExit, (void *)&B);
        try {
            Zel_Exit(3);
            ADD_FAILURE() << "Zel_Exit returned";
        } catch (const ExitCalled &e) {
            EXPECT_EQ(e.status, 3);
        }
        EXPECT_EQ(exitLog, "BA");
    });
}

// Asynchronous handlers: each appends its letter and returns code * 10 + its
// digit, so the result shows both the order and the threading of the code.
struct AsyncRecord {
    char letter;
    int digit;
    Zel_AsyncHandler handler;
    Zel_AsyncHandler toMark;   // marked while this one runs
    Zel_AsyncHandler toDelete; // deleted while this one runs
};

std::string asyncLog;
LangInterp *seenInterp;

int AsyncProc(void *clientData, LangInterp *interp, int code) {
    AsyncRecord *record = (AsyncRecord *)clientData;
    asyncLog += record->letter;
    seenInterp = interp;
    if (record->toMark) Zel_MarkAsyncHandler(record->toMark);
    if (record->toDelete) {
        Zel_DeleteAsyncHandler(record->toDelete);
        record->toDelete = NULL;
    }
    return code * 10 + record->digit;
}

// Three handlers 1, 2, 3 in creation order; the ones still alive are deleted
// after each test.
class AsyncTest : public ::testing::Test {
  protected:
    AsyncRecord records[3] = {{'1', 1, NULL, NULL, NULL}, {'2', 2, NULL, NULL, NULL}, {'3', 3, NULL, NULL, NULL}};
    bool alive[3] = {true, true, true};

    void SetUp() override {
        asyncLog.clear();
        for (AsyncRecord &r : records) r.handler = Zel_CreateAsyncHandler(AsyncProc, &r);
    }
    void TearDown() override {
        for (int i = 0; i < 3; i++)
            if (alive[i]) Zel_DeleteAsyncHandler(records[i].handler);
        EXPECT_EQ(Zel_AsyncHandlersPending(), 0);
    }
    void Mark(int i) { Zel_MarkAsyncHandler(records[i].handler); }
};

TEST_F(AsyncTest, NothingPendingLeavesTheCode) {
    EXPECT_EQ(Zel_AsyncHandlersPending(), 0);
    EXPECT_EQ(Zel_InvokeAsyncHandlers(NULL, 7), 7);
    EXPECT_EQ(asyncLog, "");
}

TEST_F(AsyncTest, ReadyHandlersRunInListOrder) {
    Mark(2);
    Mark(1);
    Mark(0);
    EXPECT_EQ(Zel_AsyncHandlersPending(), 1);
    // Without an interpreter the code starts at 0.
    EXPECT_EQ(Zel_InvokeAsyncHandlers(NULL, 7), 123);
    EXPECT_EQ(asyncLog, "123");
    EXPECT_EQ(seenInterp, nullptr);
    EXPECT_EQ(Zel_AsyncHandlersPending(), 0);
    EXPECT_EQ(Zel_InvokeAsyncHandlers(NULL, 7), 7); // each ran once
}

TEST_F(AsyncTest, InterpreterAndCodeArePassedThrough) {
    LangInterp *interp = (LangInterp *)&records; // never dereferenced
    Mark(1);
    EXPECT_EQ(Zel_InvokeAsyncHandlers(interp, 4), 42);
    EXPECT_EQ(seenInterp, interp);
}

TEST_F(AsyncTest, HandlerMarkedDuringTheRunRunsFromTheHead) {
    records[1].toMark = records[0].handler;
    Mark(1);
    Mark(2);
    EXPECT_EQ(Zel_InvokeAsyncHandlers(NULL, 0), 213);
    EXPECT_EQ(asyncLog, "213");
    // Marking while the handlers run does not leave anything pending.
    EXPECT_EQ(Zel_AsyncHandlersPending(), 0);
}

TEST_F(AsyncTest, HandlerMayDeleteALaterHandler) {
    records[0].toDelete = records[2].handler;
    alive[2] = false;
    Mark(0);
    Mark(2);
    EXPECT_EQ(Zel_InvokeAsyncHandlers(NULL, 0), 1);
    EXPECT_EQ(asyncLog, "1");
}

TEST_F(AsyncTest, DeleteRepairsHeadAndTail) {
    Zel_DeleteAsyncHandler(records[2].handler); // the tail
    Zel_DeleteAsyncHandler(records[0].handler); // the head
    alive[0] = alive[2] = false;
    AsyncRecord late = {'4', 4, NULL, NULL, NULL};
    late.handler = Zel_CreateAsyncHandler(AsyncProc, &late); // appended after 2
    Mark(1);
    Zel_MarkAsyncHandler(late.handler);
    EXPECT_EQ(Zel_InvokeAsyncHandlers(NULL, 0), 24);
    Zel_DeleteAsyncHandler(records[1].handler);
    alive[1] = false;
    AsyncRecord last = {'5', 5, NULL, NULL, NULL};
    last.handler = Zel_CreateAsyncHandler(AsyncProc, &last);
    Zel_MarkAsyncHandler(last.handler);
    Zel_MarkAsyncHandler(late.handler);
    EXPECT_EQ(Zel_InvokeAsyncHandlers(NULL, 0), 45);
    Zel_DeleteAsyncHandler(late.handler);
    Zel_DeleteAsyncHandler(last.handler);
}

double Seconds(const struct timeval &t) { return t.tv_sec + t.tv_usec / 1e6; }

double Now() {
    struct timeval t;
    gettimeofday(&t, NULL);
    return Seconds(t);
}

double CpuSeconds() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

TEST(TimeTest, ReadersAgreeWithTheSystemClock) {
    double before = Now();
    long seconds = ZelpGetSeconds();
    Zel_Time t;
    Zel_GetTime(&t);
    double after = Now();
    EXPECT_GE(t.usec, 0);
    EXPECT_LT(t.usec, 1000000);
    EXPECT_GE(t.sec + t.usec / 1e6, before - 1e-6);
    EXPECT_LE(t.sec + t.usec / 1e6, after + 1e-6);
    EXPECT_LE(labs(seconds - (long)before), 1);

    Zel_GetTime(&t);
    uint32_t clicks = (uint32_t)ZelpGetClicks();
    uint32_t expected = (uint32_t)t.sec * 1000000u + (uint32_t)t.usec; // wraps
    EXPECT_LT(clicks - expected, 100000u) << "clicks are 32-bit microseconds";
}

// The coarse check may only answer "before" for times the precise clock
// has surely not reached: never for the past or the present, and not for
// a moment closer than the coarse clock's lag; well ahead it does.
TEST(TimeTest, SurelyBeforeOnlyWhatThePreciseClockHasNotReached) {
    struct Case {
        long long offsetUsec; // from the precise clock read just before
        int surely;
    };
    const Case cases[] = {{-3600LL * 1000000, 0}, {-1, 0}, {0, 0}, {500, 0}, {3600LL * 1000000, 1}};
    for (const Case &c : cases) {
        Zel_Time now;
        Zel_GetTime(&now);
        long long at = (long long)now.sec * 1000000 + now.usec + c.offsetUsec;
        Zel_Time t = {(int)(at / 1000000), (int)(at % 1000000)};
        EXPECT_EQ(ZelpTimeSurelyBefore(&t), c.surely) << "offset " << c.offsetUsec << " us";
    }
    // a timer due soon: the check gives up on "before" no sooner than its
    // lag ahead of the time
    Zel_Time start;
    Zel_GetTime(&start);
    long long due = (long long)start.sec * 1000000 + start.usec + 30000;
    Zel_Time dueTime = {(int)(due / 1000000), (int)(due % 1000000)};
    while (ZelpTimeSurelyBefore(&dueTime)) {
    }
    Zel_Time seen;
    Zel_GetTime(&seen);
    long long seenUsec = (long long)seen.sec * 1000000 + seen.usec;
    EXPECT_GE(seenUsec, due - 50000) << "the check gave up far too early";
}

TEST(TimeTest, SleepWaitsAtLeastTheTimeWithoutSpinning) {
    struct Case {
        int ms;
        double minSeconds, maxSeconds;
    };
    const Case cases[] = {{0, 0, 0.05}, {-20, 0, 0.05}, {30, 0.030, 0.3}, {1500, 1.5, 2.2}};
    for (const Case &c : cases) {
        double cpu = CpuSeconds(), start = Now();
        Zel_Sleep(c.ms);
        double waited = Now() - start;
        EXPECT_GE(waited, c.minSeconds - 1e-6) << c.ms << " ms";
        EXPECT_LE(waited, c.maxSeconds) << c.ms << " ms";
        // A timeout select refuses (a microsecond field of a whole second or
        // more) makes it return at once and the loop spin.
        EXPECT_LT(CpuSeconds() - cpu, 0.25) << c.ms << " ms";
    }
}

void Tick(int) {}

// Makes select return early every 5 ms (SIGALRM without SA_RESTART) while
// alive, so the sleep has to go round its loop many times.
class EarlyWakeups {
  public:
    EarlyWakeups() {
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = Tick;
        sigaction(SIGALRM, &action, &saved);
        struct itimerval every5ms = {{0, 5000}, {0, 5000}};
        setitimer(ITIMER_REAL, &every5ms, NULL);
    }
    ~EarlyWakeups() {
        struct itimerval off = {{0, 0}, {0, 0}};
        setitimer(ITIMER_REAL, &off, NULL);
        sigaction(SIGALRM, &saved, NULL);
    }

  private:
    struct sigaction saved;
};

TEST(TimeTest, SleepCarriesIntoTheSeconds) {
    // A sleep whose microseconds, added to the current ones, pass the next
    // whole second by about 50 ms.  Without the carry the remaining seconds
    // turn negative as soon as the clock passes that second, so a sleep woken
    // early just after it would stop about 50 ms short.
    Zel_Time now;
    Zel_GetTime(&now);
    if (now.usec < 100000) {
        usleep(150000);
        Zel_GetTime(&now);
    }
    int ms = (1000000 - now.usec) / 1000 + 50;
    ASSERT_LT(ms, 1000);
    EarlyWakeups wakeups;
    double start = Now();
    Zel_Sleep(ms);
    double waited = Now() - start;
    EXPECT_GE(waited, ms / 1000.0 - 1e-6);
    EXPECT_LE(waited, ms / 1000.0 + 0.3);
}

} // namespace
