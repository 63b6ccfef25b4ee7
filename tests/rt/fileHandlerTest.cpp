/*
 * File handlers and the wait: handlers on pipes and socket pairs through the
 * event loop, file events that outlive or narrow their handler, the interest
 * sets and bound that a wait procedure receives, descriptors closed under
 * their handler (found by select or by a failing wait procedure), an
 * interrupted select, and a terminal put into
 * character-at-a-time input and given its settings back.
 */
#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "panicThrows.h"
#include "zelEvent.h"

namespace {

struct Call {
    int fd;
    int mask;
};
std::vector<Call> calls; // every handler call, in order

// A handler's client data is its descriptor; readable input is consumed.
void RecordCall(void *clientData, int mask) {
    int fd = (int)(intptr_t)clientData;
    calls.push_back({fd, mask});
    char byte;
    if (mask & ZEL_READABLE) (void)read(fd, &byte, 1);
}

void Watch(int fd, int mask) { Zel_CreateFileHandler(fd, mask, RecordCall, (void *)(intptr_t)fd); }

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

const Zel_Time zero = {0, 0};

class FileHandlerTest : public ::testing::Test {
  protected:
    std::vector<int> watched; // descriptors whose handlers TearDown deletes
    std::vector<int> opened;  // descriptors TearDown closes
    int pipeFds[2] = {-1, -1};

    void SetUp() override {
        calls.clear();
        ASSERT_EQ(QueueLength(), 0) << "an earlier test left events queued";
    }
    void TearDown() override {
        for (int fd : watched) Zel_DeleteFileHandler(fd);
        for (int fd : opened) close(fd);
        Zel_DeleteEvents(DeleteAll, NULL);
        ZelWaitHook = NULL;
        ZelSignalCheckHook = NULL;
    }
    void MakePipe() {
        ASSERT_EQ(pipe(pipeFds), 0);
        opened.push_back(pipeFds[0]);
        opened.push_back(pipeFds[1]);
    }
    void WatchHere(int fd, int mask) {
        Watch(fd, mask);
        watched.push_back(fd);
    }
};

TEST_F(FileHandlerTest, ReadablePipeRunsItsHandlerFromABlockingPass) {
    MakePipe();
    WatchHere(pipeFds[0], ZEL_READABLE);
    ASSERT_EQ(write(pipeFds[1], "x", 1), 1);
    EXPECT_EQ(Zel_DoOneEvent(0), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].fd, pipeFds[0]);
    EXPECT_EQ(calls[0].mask, ZEL_READABLE);
    EXPECT_EQ(Zel_DoOneEvent(ZEL_DONT_WAIT), 0); // the byte was read: nothing more
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(FileHandlerTest, DescriptorReadableAndWritableGetsOneEventWithBoth) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    opened.push_back(sv[0]);
    opened.push_back(sv[1]);
    WatchHere(sv[0], ZEL_READABLE | ZEL_WRITABLE);
    ASSERT_EQ(write(sv[1], "x", 1), 1);
    EXPECT_EQ(Zel_DoOneEvent(ZEL_FILE_EVENTS | ZEL_DONT_WAIT), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mask, ZEL_READABLE | ZEL_WRITABLE);
}

TEST_F(FileHandlerTest, ReadyDescriptorWithAQueuedEventGetsNoSecondEvent) {
    MakePipe();
    WatchHere(pipeFds[0], ZEL_READABLE);
    ASSERT_EQ(write(pipeFds[1], "xy", 2), 2);
    EXPECT_EQ(Zel_WaitForEvent(&zero), 0);
    EXPECT_EQ(Zel_WaitForEvent(&zero), 0);
    EXPECT_EQ(QueueLength(), 1);
    EXPECT_EQ(Zel_ServiceEvent(ZEL_TIMER_EVENTS), 0); // a file event defers without FILE_EVENTS
    EXPECT_EQ(Zel_ServiceEvent(ZEL_FILE_EVENTS), 1);
    EXPECT_EQ(Zel_ServiceEvent(ZEL_FILE_EVENTS), 0);
    EXPECT_EQ(calls.size(), 1u);
}

struct NarrowCase {
    const char *what;
    int change;   // 0: delete the handler; else its new mask
    size_t calls; // handler calls when the queued event is serviced
};

TEST_F(FileHandlerTest, QueuedEventDeliversOnlyWhatIsStillOfInterest) {
    const NarrowCase cases[] = {
        {"unchanged", ZEL_READABLE, 1},
        {"narrowed to writable", ZEL_WRITABLE, 0},
        {"widened", ZEL_READABLE | ZEL_EXCEPTION, 1},
        {"deleted", 0, 0},
    };
    MakePipe();
    ASSERT_EQ(write(pipeFds[1], "xxxx", 4), 4);
    for (const NarrowCase &c : cases) {
        calls.clear();
        WatchHere(pipeFds[0], ZEL_READABLE);
        EXPECT_EQ(Zel_WaitForEvent(&zero), 0);
        if (c.change)
            Watch(pipeFds[0], c.change);
        else
            Zel_DeleteFileHandler(pipeFds[0]);
        EXPECT_EQ(Zel_ServiceEvent(ZEL_FILE_EVENTS), 1) << c.what; // consumed either way
        EXPECT_EQ(calls.size(), c.calls) << c.what;
        if (!calls.empty()) {
            EXPECT_EQ(calls[0].mask, ZEL_READABLE) << c.what;
        }
        EXPECT_EQ(QueueLength(), 0);
    }
}

TEST_F(FileHandlerTest, NothingToWaitForReturnsMinusOneAtOnce) {
    EXPECT_EQ(Zel_WaitForEvent(NULL), -1);
    EXPECT_EQ(Zel_WaitForEvent(&zero), 0);
    Zel_DeleteFileHandler(17); // unknown: nothing happens
    EXPECT_EQ(Zel_DoOneEvent(0), 0);
}

// ---- what a wait procedure receives ----

int hookBound = -1;
int hookCalls = 0;
int hookResult = 0; // returned with the sets left as they came: all "ready"
ZelFdMasks hookMasks;

int RecordingWait(int bound, ZelFdMasks *masks, const Zel_Time *) {
    hookCalls++;
    hookBound = bound;
    hookMasks = *masks;
    return hookResult;
}

// For descriptors the wait procedure only pretends are ready: never read.
void RecordOnly(void *clientData, int mask) { calls.push_back({(int)(intptr_t)clientData, mask}); }

void WatchFake(int fd, int mask) { Zel_CreateFileHandler(fd, mask, RecordOnly, (void *)(intptr_t)fd); }

int Bit(int set, int fd) { return (hookMasks.sets[set][fd / 32] >> (fd % 32)) & 1; }

struct HandlerOp {
    int fd;
    int mask; // 0: delete
};

struct BoundCase {
    std::vector<HandlerOp> ops;
    int bound;
    std::vector<std::pair<int, int>> bits; // set index and descriptor expected on
};

TEST_F(FileHandlerTest, WaitProcedureGetsTheInterestSetsAndTheBound) {
    const BoundCase cases[] = {
        {{{5, ZEL_READABLE}}, 6, {{0, 5}}},
        {{{5, ZEL_READABLE}, {40, ZEL_WRITABLE}, {40, 0}}, 6, {{0, 5}}},
        {{{3, ZEL_READABLE}, {5, ZEL_EXCEPTION}, {5, 0}}, 4, {{0, 3}}},
        {{{5, ZEL_READABLE}, {5, 0}}, 0, {}},                    // the hook is called all the same
        {{{5, ZEL_READABLE}, {5, ZEL_WRITABLE}}, 6, {{1, 5}}},   // re-created: readable bit gone
        {{{31, ZEL_READABLE}, {200, ZEL_READABLE}, {200, 0}}, 32, {{0, 31}}},
        {{{64, ZEL_EXCEPTION}, {63, ZEL_WRITABLE}, {64, 0}}, 64, {{1, 63}}},
        {{{255, ZEL_READABLE | ZEL_WRITABLE | ZEL_EXCEPTION}}, 256, {{0, 255}, {1, 255}, {2, 255}}},
        {{{7, ZEL_READABLE}, {9, ZEL_READABLE}, {7, 0}}, 10, {{0, 9}}}, // deleting below the top
    };
    ZelWaitHook = RecordingWait;
    hookResult = 0;
    for (const BoundCase &c : cases) {
        for (const HandlerOp &op : c.ops) {
            if (op.mask) {
                WatchFake(op.fd, op.mask);
                watched.push_back(op.fd);
            } else
                Zel_DeleteFileHandler(op.fd);
        }
        hookCalls = 0;
        EXPECT_EQ(Zel_WaitForEvent(NULL), 0);
        EXPECT_EQ(hookCalls, 1);
        EXPECT_EQ(hookBound, c.bound) << "case with bound " << c.bound;
        int expectedBits = 0, bits = 0;
        for (auto [set, fd] : c.bits) {
            EXPECT_EQ(Bit(set, fd), 1) << "set " << set << " fd " << fd;
            expectedBits++;
        }
        for (int set = 0; set < 3; set++)
            for (int w = 0; w < ZEL_FD_WORDS; w++) bits += __builtin_popcount(hookMasks.sets[set][w]);
        EXPECT_EQ(bits, expectedBits) << "case with bound " << c.bound;
        for (int fd : watched) Zel_DeleteFileHandler(fd);
        watched.clear();
    }
}

TEST_F(FileHandlerTest, WaitProcedureCountBoundsHowManyHandlersGetEvents) {
    ZelWaitHook = RecordingWait;
    WatchFake(10, ZEL_READABLE); // older: behind 11 in the list
    WatchFake(11, ZEL_READABLE);
    watched = {10, 11};
    const struct {
        int result;
        std::vector<int> served;
    } cases[] = {{1, {11}}, {2, {11, 10}}, {-1, {}}, {0, {}}};
    for (auto &c : cases) {
        calls.clear();
        hookResult = c.result;
        WatchFake(10, ZEL_READABLE); // re-creating keeps its place
        EXPECT_EQ(Zel_WaitForEvent(&zero), 0);
        while (Zel_ServiceEvent(ZEL_FILE_EVENTS)) {
        }
        ASSERT_EQ(calls.size(), c.served.size()) << "result " << c.result;
        for (size_t i = 0; i < calls.size(); i++) EXPECT_EQ(calls[i].fd, c.served[i]);
    }
}

TEST_F(FileHandlerTest, DescriptorOutsideTheSetsIsRefused) {
    ZelWaitHook = RecordingWait;
    hookResult = 0;
    for (int fd : {-1, 256, 1000}) {
        EXPECT_THROW(WatchFake(fd, ZEL_READABLE), PanicError) << fd;
        Zel_DeleteFileHandler(fd); // nothing there: nothing happens
    }
    EXPECT_EQ(Zel_WaitForEvent(NULL), 0);
    EXPECT_EQ(hookBound, 0); // nothing was registered
}

// ---- descriptors closed under their handler ----

// Counts passes; from the fiftieth on it ends the pass with an event, so a
// loop that spins shows as a large count instead of a hang.
int passes = 0;

int EscapeProc(Zel_Event *, int) { return 1; }

void CountPass(void *, int) {
    if (++passes >= 50) Zel_SetMaxBlockTime(&zero);
}

void EscapeAfterFifty(void *, int) {
    if (passes < 50) return;
    Zel_Event *ev = (Zel_Event *)Zel_MemAlloc(sizeof(Zel_Event));
    ev->proc = EscapeProc;
    Zel_QueueEvent(ev, ZEL_QUEUE_TAIL);
}

TEST_F(FileHandlerTest, ClosedDescriptorIsWarnedAboutAndDroppedInsteadOfSpinning) {
    const struct {
        int alsoReady; // another handler on a readable pipe
        int result;
    } cases[] = {{0, 0}, {1, 1}};
    Zel_CreateEventSource(CountPass, EscapeAfterFifty, NULL);
    for (auto c : cases) {
        int doomed[2];
        ASSERT_EQ(pipe(doomed), 0);
        Watch(doomed[0], ZEL_READABLE);
        if (c.alsoReady) {
            MakePipe();
            WatchHere(pipeFds[0], ZEL_READABLE);
            ASSERT_EQ(write(pipeFds[1], "x", 1), 1);
        }
        close(doomed[0]);
        lastClosedWarningFd = -1;
        passes = 0;
        calls.clear();
        EXPECT_EQ(Zel_DoOneEvent(0), c.result);
        EXPECT_LE(passes, 3);
        EXPECT_EQ(lastClosedWarningFd, doomed[0]);
        EXPECT_EQ(calls.size(), (size_t)c.alsoReady);
        close(doomed[1]);
        for (int fd : watched) Zel_DeleteFileHandler(fd);
        watched.clear();
        EXPECT_EQ(Zel_WaitForEvent(NULL), -1); // the closed one's handler is gone too
    }
    Zel_DeleteEventSource(CountPass, EscapeAfterFifty, NULL);
}

// A wait procedure that fails as select does on a closed descriptor.
int FailingWait(int, ZelFdMasks *, const Zel_Time *) {
    errno = EBADF;
    return -1;
}

TEST_F(FileHandlerTest, FailedWaitProcedureDropsOnlyTheClosedDescriptorsHandler) {
    int doomed[2];
    ASSERT_EQ(pipe(doomed), 0);
    Watch(doomed[0], ZEL_READABLE);
    MakePipe();
    WatchHere(pipeFds[0], ZEL_READABLE);
    close(doomed[0]);
    close(doomed[1]);
    lastClosedWarningFd = -1;
    ZelWaitHook = FailingWait;
    EXPECT_EQ(Zel_WaitForEvent(&zero), 0);
    EXPECT_EQ(lastClosedWarningFd, doomed[0]);
    ZelWaitHook = NULL;
    ASSERT_EQ(write(pipeFds[1], "x", 1), 1);
    while (Zel_DoOneEvent(ZEL_FILE_EVENTS | ZEL_DONT_WAIT) != 0) {
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].fd, pipeFds[0]); // the open one is still watched
}

// ---- an interrupted wait ----

int signalHookCalls = 0;
int modeInSignalHook = -1;
int wakeFd = -1;

void NoteSignal(int) {}

// Should the hook never run, this ends the wait so the test fails instead of
// hanging.
void WakeAfterAll(void *) { (void)!write(wakeFd, "t", 1); }

void SignalHook(void) {
    signalHookCalls++;
    modeInSignalHook = Zel_GetServiceMode();
    if (signalHookCalls == 1) (void)!write(wakeFd, "s", 1);
}

TEST_F(FileHandlerTest, InterruptedSelectRunsTheSignalHookWithTheCallersServiceMode) {
    MakePipe();
    WatchHere(pipeFds[0], ZEL_READABLE);
    wakeFd = pipeFds[1];
    signalHookCalls = 0;
    modeInSignalHook = -1;
    ZelSignalCheckHook = SignalHook;
    struct sigaction action = {}, previous;
    action.sa_handler = NoteSignal; // no SA_RESTART: select fails with EINTR
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    struct itimerval every20ms = {{0, 20000}, {0, 20000}}, off = {};
    setitimer(ITIMER_REAL, &every20ms, NULL); // repeats, in case one lands outside select
    Zel_TimerToken guard = Zel_CreateTimerHandler(3000, WakeAfterAll, NULL);
    Zel_SetServiceMode(ZEL_SERVICE_ALL);
    int result = Zel_DoOneEvent(0); // blocks in select until the hook writes
    Zel_DeleteTimerHandler(guard);
    setitimer(ITIMER_REAL, &off, NULL);
    sigaction(SIGALRM, &previous, NULL);
    EXPECT_EQ(result, 1);
    EXPECT_GE(signalHookCalls, 1);
    EXPECT_EQ(modeInSignalHook, ZEL_SERVICE_ALL);
    EXPECT_EQ(Zel_GetServiceMode(), ZEL_SERVICE_ALL);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].fd, pipeFds[0]);
    Zel_SetServiceMode(ZEL_SERVICE_NONE);
}

// ---- terminals ----

// The slave side of a new pseudo-terminal with canonical input and extended
// processing on, or -1; *master is the other side, to be closed after it.
int OpenTerminal(int *master) {
    *master = posix_openpt(O_RDWR | O_NOCTTY);
    if (*master < 0) return -1;
    int slave = -1;
    if (grantpt(*master) == 0 && unlockpt(*master) == 0) slave = open(ptsname(*master), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        close(*master);
        return -1;
    }
    struct termios tty;
    tcgetattr(slave, &tty);
    tty.c_lflag |= ICANON | IEXTEN;
    tcsetattr(slave, TCSANOW, &tty);
    return slave;
}

tcflag_t LocalModes(int fd) {
    struct termios tty;
    tcgetattr(fd, &tty);
    return tty.c_lflag & (ICANON | IEXTEN);
}

TEST_F(FileHandlerTest, TerminalGetsItsSettingsBackWhenItsHandlerGoes) {
    int master, tty = OpenTerminal(&master);
    if (tty < 0) GTEST_SKIP() << "no pseudo-terminal";
    opened.push_back(tty);
    opened.push_back(master);
    Watch(tty, ZEL_READABLE);
    EXPECT_EQ(LocalModes(tty), 0u);
    Watch(tty, ZEL_READABLE | ZEL_EXCEPTION); // re-created: the first settings are kept
    EXPECT_EQ(LocalModes(tty), 0u);
    Zel_DeleteFileHandler(tty);
    EXPECT_EQ(LocalModes(tty), (tcflag_t)(ICANON | IEXTEN));
}

// Running the exit handlers runs every module's, so this runs in a child.
TEST(FileHandlerDeathTest, TerminalGetsItsSettingsBackAtExit) {
    int master, tty = OpenTerminal(&master);
    if (tty < 0) GTEST_SKIP() << "no pseudo-terminal";
    EXPECT_EXIT(
        {
            Watch(tty, ZEL_READABLE);
            int raw = LocalModes(tty) == 0;
            Zel_RunExitHandlers();
            _exit(raw && LocalModes(tty) == (tcflag_t)(ICANON | IEXTEN) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    close(tty);
    close(master);
}

} // namespace
