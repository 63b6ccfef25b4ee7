/*
 * The PM wait procedure and the selecter thread.  Once PM windows exist the
 * interpreter thread must keep taking messages from its PM queue, so the
 * notifier's wait becomes "take exactly one PM message" (OS2PMSelect), and
 * the watching of file descriptors moves to a second thread, the selecter,
 * which blocks in select() and reports ready descriptors by posting
 * WM_SELECTER_ANSWER to the interpreter thread's queue.
 *
 * The two threads share only the mask record below.  selecterAnswer, a
 * mutex, guards the request and result masks for a copy at a time.  The
 * hand-shake is a semaphore with one slot: the selecter takes it after each
 * post and the wait procedure gives it back once it has consumed the result,
 * so at most one result is outstanding and the result masks are never
 * overwritten unread.  (A mutex would not do: it cannot be released by the
 * thread that did not take it.)
 */
#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>
#include "os2Int.h"

typedef struct OS2SelecterShared {
    ZelFdMasks lastMasks;   /* interpreter thread: what was passed on last */
    int lastBound;
    unsigned lastChanges;   /* interpreter thread: ZelFileHandlerChanges then */
    ZelFdMasks request;     /* selecterAnswer: what the selecter watches */
    int selecterBound;
    ZelFdMasks result;      /* selecterAnswer: the ready sets of the last pass */
    int pipeRead, pipeWrite; /* the wake-up pipe */
    int running;            /* the thread has been started (at most once) */
    pthread_t thread;
    int pumping;            /* OS2PumpPendingEvents runs */
    int selectFailed;       /* a select() failure has been reported */
    int resultError;        /* selecterAnswer: errno of the failed pass the result reports, 0 when none */
    pthread_mutex_t answer;
    sem_t handshake;
} OS2SelecterShared;

static OS2SelecterShared sel = {};

/* Writes a message to the standard error stream unbuffered and ends the
 * process: the two threads cannot go on without their shared record. */
[[noreturn]] static void SelecterFatal(const char *what) {
    char text[256];
    snprintf(text, sizeof text, "selecter,%s: %s\n", what, strerror(errno));
    ssize_t ignored = write(2, text, strlen(text));
    (void)ignored;
    _exit(1);
}

static void LockAnswer(void) {
    if (pthread_mutex_lock(&sel.answer) != 0) SelecterFatal("mutex_lock");
}
static void UnlockAnswer(void) {
    if (pthread_mutex_unlock(&sel.answer) != 0) SelecterFatal("mutex_unlock");
}

static int MaskHas(const uint32_t *set, int fd) { return (set[fd / 32] >> (fd % 32)) & 1u; }
static void MaskSet(uint32_t *set, int fd) { set[fd / 32] |= 1u << (fd % 32); }
static void MaskClear(uint32_t *set, int fd) { set[fd / 32] &= ~(1u << (fd % 32)); }

/* Writes the wake-up byte, so the selecter restarts select() with the new
 * request masks. */
static void WakeSelecter(void) {
    if (write(sel.pipeWrite, ".", 1) != 1) SelecterFatal("write");
}

/* Makes the wake-up pipe.  Its read end must fit the masks; one that does
 * not is refused with a warning, and the selecter then watches without it. */
static void CreateSelecterPipe(void) {
    int fds[2];
    if (pipe(fds) != 0) SelecterFatal("pipe");
    sel.pipeRead = fds[0];
    sel.pipeWrite = fds[1];
    if (sel.pipeRead >= ZEL_FD_LIMIT) {
        fprintf(stderr, "selecter: wake-up descriptor %d is beyond the %d descriptors it can watch\n", sel.pipeRead,
                ZEL_FD_LIMIT);
        sel.pipeRead = -1;
    }
}

/* One select() over the working masks; on return they hold what is ready.
 * Interrupted calls are repeated; any other failure is written to the
 * error stream once and gives -1 with errno kept. */
static int SelectOnce(ZelFdMasks *work, int bound) {
    fd_set sets[3];
    for (;;) {
        for (int i = 0; i < 3; i++) {
            FD_ZERO(&sets[i]);
            for (int fd = 0; fd < bound; fd++)
                if (MaskHas(work->sets[i], fd)) FD_SET(fd, &sets[i]);
        }
        int count = select(bound, &sets[0], &sets[1], &sets[2], NULL);
        if (count >= 0) {
            memset(work, 0, sizeof *work);
            for (int i = 0; i < 3; i++)
                for (int fd = 0; fd < bound; fd++)
                    if (FD_ISSET(fd, &sets[i])) MaskSet(work->sets[i], fd);
            return count;
        }
        if (errno == EINTR) continue;
        int error = errno;
        if (!sel.selectFailed) {
            sel.selectFailed = 1;
            char text[160];
            snprintf(text, sizeof text, "selecter,select: %s\n", strerror(error));
            ssize_t ignored = write(2, text, strlen(text));
            (void)ignored;
        }
        errno = error;
        return -1;
    }
}

/* Posts a result to the interpreter thread (error: the errno of a failed
 * pass, 0 for ready masks) and waits until it has been consumed. */
static void PostResult(const ZelFdMasks *work, int error) {
    LockAnswer();
    sel.result = *work;
    sel.resultError = error;
    UnlockAnswer();
    if (!WinPostQueueMsg(OS2Screen.hmq, WM_SELECTER_ANSWER, MPVOID, MPVOID)) SelecterFatal("WinPostQueueMsg");
    while (sem_wait(&sel.handshake) != 0)
        if (errno != EINTR) SelecterFatal("sem_wait");
}

/* The selecter thread: watches the request masks, reports each pass that
 * found something, and waits for that report to be consumed.  A failed
 * pass is reported too, so that the notifier drops the handler of a
 * descriptor closed under it and the next request watches the others. */
static void *Selecter(void *) {
    ZelFdMasks work;
    int failures = 0; /* failed passes in a row */
    for (;;) {
        LockAnswer();
        work = sel.request;
        int bound = sel.selecterBound;
        UnlockAnswer();
        int count = SelectOnce(&work, bound);
        if (count < 0) {
            int error = errno;
            if (failures++ > 0) usleep(100000); /* do not spin on a descriptor nobody drops */
            memset(&work, 0, sizeof work);
            PostResult(&work, error);
            continue;
        }
        failures = 0;
        if (count == 0) continue;
        if (sel.pipeRead >= 0 && MaskHas(work.sets[0], sel.pipeRead)) {
            char byte;
            if (read(sel.pipeRead, &byte, 1) != 1) SelecterFatal("read");
            continue; /* new masks: other ready descriptors are reported by the next pass */
        }
        PostResult(&work, 0);
    }
    return NULL;
}

/* Starts the selecter with a normal stack; the interpreter thread owns the
 * hand-shake's one slot until it consumes the first result. */
static void StartSelecter(void) {
    if (pthread_mutex_init(&sel.answer, NULL) != 0) SelecterFatal("mutex_init");
    if (sem_init(&sel.handshake, 0, 0) != 0) SelecterFatal("sem_init");
    if (pthread_create(&sel.thread, NULL, Selecter, NULL) != 0) SelecterFatal("pthread_create");
    sel.running = 1;
}

/* Gives the selecter the caller's masks (and the pipe), when they changed
 * or a handler was deleted or made since: a descriptor closed under the
 * selecter's select() and opened again as another file keeps its masks,
 * yet the blocked select() would go on watching the closed file and never
 * see the new one. */
static void UpdateSelecter(int bound, const ZelFdMasks *masks) {
    if (sel.running && ZelFileHandlerChanges == sel.lastChanges && bound == sel.lastBound &&
        memcmp(masks, &sel.lastMasks, sizeof *masks) == 0)
        return;
    sel.lastMasks = *masks;
    sel.lastChanges = ZelFileHandlerChanges;
    if (!sel.running)
        CreateSelecterPipe();
    else
        LockAnswer();
    sel.request = *masks;
    int pipeBound = 0;
    if (sel.pipeRead >= 0) {
        MaskSet(sel.request.sets[0], sel.pipeRead);
        pipeBound = sel.pipeRead + 1;
    }
    sel.selecterBound = pipeBound > bound ? pipeBound : bound;
    if (sel.running) UnlockAnswer();
    sel.lastBound = bound;
    if (!sel.running)
        StartSelecter();
    else if (sel.pipeRead >= 0)
        WakeSelecter();
}

/* Takes one PM message: with a bounded wait a PM timer ends it at the
 * latest; a zero wait only peeks.  Returns 0 when a zero wait found none. */
static int TakeMessage(QMSG *qmsg, const Zel_Time *blockTime) {
    HAB hab = OS2Screen.hab;
    if (blockTime == NULL) return WinGetMsg(hab, qmsg, NULLHANDLE, 0, 0), 1;
    long ms = (long)blockTime->sec * 1000 + blockTime->usec / 1000;
    if (ms <= 0 && (blockTime->sec > 0 || blockTime->usec > 0)) ms = 1;
    if (ms <= 0) return WinPeekMsg(hab, qmsg, NULLHANDLE, 0, 0, PM_REMOVE) ? 1 : 0;
    ULONG timer = WinStartTimer(hab, NULLHANDLE, 1, (ULONG)ms);
    WinGetMsg(hab, qmsg, NULLHANDLE, 0, 0);
    WinStopTimer(hab, NULLHANDLE, timer);
    return 1;
}

/* The selecter looked at the descriptors a while ago, on its own thread; a
 * handler may have drained one since.  Keeps only what poll() still reports
 * ready now, so that no handler is told to read from an empty pipe. */
static void ConfirmReady(ZelFdMasks *masks, int bound) {
    static const short events[3] = {POLLIN, POLLOUT, POLLPRI};
    struct pollfd fds[ZEL_FD_LIMIT];
    int n = 0;
    for (int fd = 0; fd < bound && fd < ZEL_FD_LIMIT; fd++) {
        short want = 0;
        for (int set = 0; set < 3; set++)
            if (MaskHas(masks->sets[set], fd)) want |= events[set];
        if (want) fds[n++] = {fd, want, 0};
    }
    if (n == 0 || poll(fds, (nfds_t)n, 0) < 0) return;
    for (int i = 0; i < n; i++)
        for (int set = 0; set < 3; set++) {
            short done = (short)(events[set] | (set == 0 ? POLLHUP | POLLERR : set == 1 ? POLLERR : 0));
            if (MaskHas(masks->sets[set], fds[i].fd) && !(fds[i].revents & done)) MaskClear(masks->sets[set], fds[i].fd);
        }
}

/* Whether a wait without limit could never end: no descriptor is watched,
 * no message is queued and no application has a window a message could
 * come for. */
static bool NothingToWaitFor(int bound, const Zel_Time *blockTime) {
    if (blockTime != NULL || bound != 0 || sel.selecterBound != 0 || Qv_MainWindowListHead != NULL) return false;
    QMSG qmsg;
    return !WinPeekMsg(OS2Screen.hab, &qmsg, NULLHANDLE, 0, 0, PM_NOREMOVE);
}

/*
 * The notifier's wait over PM: takes at most one PM message and dispatches
 * it; a selecter result leaves its ready descriptors in masks.  Returns 1
 * (the notifier then queues at most one file event), 0 at once while the
 * nested pump runs, ZEL_WAIT_NOTHING when nothing could end the wait, or
 * -1 with errno set when the message reported a failed select.
 */
QV_HOT int OS2PMSelect(int bound, ZelFdMasks *masks, const Zel_Time *blockTime) {
    if (sel.pumping) {
        memset(masks, 0, sizeof *masks);
        return 0;
    }
    if (NothingToWaitFor(bound, blockTime)) {
        memset(masks, 0, sizeof *masks);
        return ZEL_WAIT_NOTHING;
    }
    if (bound != 0 || sel.selecterBound != 0) UpdateSelecter(bound, masks);
    memset(masks, 0, sizeof *masks);
    QMSG qmsg;
    memset(&qmsg, 0, sizeof qmsg);
    if (!TakeMessage(&qmsg, blockTime)) return 1;
    if (qmsg.msg == WM_QUIT) Zel_Exit(0);
    int error = 0; /* of a failed select the message reports */
    if (qmsg.msg == WM_SELECTER_ANSWER && qmsg.hwnd == NULLHANDLE) {
        LockAnswer();
        *masks = sel.result;
        error = sel.resultError;
        UnlockAnswer();
        if (sel.pipeRead >= 0) MaskClear(masks->sets[0], sel.pipeRead);
        if (sem_post(&sel.handshake) != 0) SelecterFatal("sem_post");
        ConfirmReady(masks, bound);
    }
    WinDispatchMsg(OS2Screen.hab, &qmsg);
    if (error == 0) return 1;
    errno = error;
    return -1;
}

/* Services the window events and idle work queued so far without waiting;
 * any wait inside returns at once. */
void OS2PumpPendingEvents(void) {
    sel.pumping = 1;
    while (Zel_DoOneEvent(ZEL_WINDOW_EVENTS | ZEL_IDLE_EVENTS | ZEL_DONT_WAIT) != 0) {
    }
    sel.pumping = 0;
}
