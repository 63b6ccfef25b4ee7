/*
 * The file notifier: file handlers for descriptors 0 to 255, and
 * Zel_WaitForEvent, the one place where the event loop waits.  The wait is
 * select over the handlers' interest sets, or the wait procedure a port put
 * in its place (ZelWaitHook); for each handler whose descriptor became ready
 * it queues one file event, which calls the handler's procedure when the
 * loop services it.
 *
 * A file event holds the descriptor, not the handler, so a handler deleted or
 * re-created meanwhile is never reached through a stale pointer.  A handler
 * on a terminal puts the terminal into character-at-a-time input and gives it
 * its settings back when it is deleted and at exit.  A descriptor closed
 * without deleting its handler is found when select fails, warned about and
 * dropped, so a blocking loop does not spin on it.
 */
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>
#include "zelEventInt.h"

typedef struct ZelFileHandler {
    int fd;
    int mask;                 /* conditions of interest */
    int readyMask;            /* found ready and not yet delivered; a file event is queued when not 0 */
    Zel_FileProc *proc;
    void *clientData;
    int ttySaved;             /* savedTty holds the terminal's settings before we changed them */
    struct termios savedTty;
    struct ZelFileHandler *nextPtr; /* newest first */
} ZelFileHandler;

typedef struct ZelFileEvent {
    Zel_Event header;
    int fd;
} ZelFileEvent;

typedef struct ZelFileNotifier {
    ZelFileHandler *firstHandlerPtr;
    ZelFdMasks interest; /* readable, writable, exception */
    ZelFdMasks ready;    /* what the last wait found */
    int bound;           /* one more than the highest watched descriptor, 0 when none */
} ZelFileNotifier;

/* A wait procedure of the port takes the three sets as one 96-byte block. */
static_assert(sizeof(ZelFdMasks) == 96, "ZelFdMasks must be three sets of 256 bits");

static ZelFileNotifier files;
static int filesInitialised = 0;

ZelWaitProc *ZelWaitHook = NULL;
unsigned ZelFileHandlerChanges = 0;
void (*ZelSignalCheckHook)(void) = NULL;

/* The conditions in the order of the three sets. */
static const int conditionMasks[3] = {ZEL_READABLE, ZEL_WRITABLE, ZEL_EXCEPTION};

/* Gives a terminal handler's terminal its saved settings back. */
static void RestoreTty(ZelFileHandler *h) {
    if (h->ttySaved) (void)tcsetattr(h->fd, TCSANOW, &h->savedTty);
    h->ttySaved = 0;
}

/* Exit handler: restores terminals, frees the handlers; a later use starts
 * afresh. */
static void FileExitProc(void *) {
    while (files.firstHandlerPtr != NULL) {
        ZelFileHandler *h = files.firstHandlerPtr;
        files.firstHandlerPtr = h->nextPtr;
        RestoreTty(h);
        Zel_MemFree(h);
        ZelFileHandlerChanges++;
    }
    filesInitialised = 0;
}

/* Clears the state on the first use after start or exit. */
static void InitFiles(void) {
    if (filesInitialised) return;
    filesInitialised = 1;
    memset(&files, 0, sizeof files);
    Zel_CreateExitHandler(FileExitProc, NULL);
}

static int MaskHas(const uint32_t *set, int fd) { return (set[fd / 32] >> (fd % 32)) & 1u; }
static void MaskSet(uint32_t *set, int fd) { set[fd / 32] |= 1u << (fd % 32); }
static void MaskClear(uint32_t *set, int fd) { set[fd / 32] &= ~(1u << (fd % 32)); }

/* The handler of fd, or NULL; *linkOut (when given) is the link that holds
 * it. */
static ZelFileHandler *FindHandler(int fd, ZelFileHandler ***linkOut) {
    for (ZelFileHandler **link = &files.firstHandlerPtr; *link; link = &(*link)->nextPtr) {
        if ((*link)->fd == fd) {
            if (linkOut) *linkOut = link;
            return *link;
        }
    }
    return NULL;
}

/* Character-at-a-time input for a terminal: canonical line editing and the
 * extended input processing go off.  The settings found first are kept for
 * restoring. */
static void MakeTtyRaw(ZelFileHandler *h) {
    struct termios tty;
    if (!isatty(h->fd) || tcgetattr(h->fd, &tty) != 0) return;
    if (!h->ttySaved) {
        h->savedTty = tty;
        h->ttySaved = 1;
    }
    tty.c_lflag &= ~(tcflag_t)(ICANON | IEXTEN);
    (void)tcsetattr(h->fd, TCSANOW, &tty);
}

/* Makes proc(clientData, ready mask) the handler of fd for the conditions in
 * mask (ZEL_READABLE, ZEL_WRITABLE, ZEL_EXCEPTION), replacing the procedure,
 * client data and mask of an earlier handler of fd, which keeps its place.
 * A descriptor outside 0..255 is a fatal error (nothing is changed). */
void Zel_CreateFileHandler(int fd, int mask, Zel_FileProc *proc, void *clientData) {
    if (fd < 0 || fd >= ZEL_FD_LIMIT)
        Zel_Panic("Zel_CreateFileHandler: descriptor %d is outside 0..%d", fd, ZEL_FD_LIMIT - 1);
    InitFiles();
    ZelFileHandler *h = FindHandler(fd, NULL);
    if (h == NULL) {
        h = (ZelFileHandler *)Zel_MemAlloc(sizeof(ZelFileHandler));
        h->fd = fd;
        h->nextPtr = files.firstHandlerPtr;
        files.firstHandlerPtr = h;
        ZelFileHandlerChanges++;
    }
    h->proc = proc;
    h->clientData = clientData;
    h->mask = mask;
    for (int i = 0; i < 3; i++) {
        if (mask & conditionMasks[i])
            MaskSet(files.interest.sets[i], fd);
        else
            MaskClear(files.interest.sets[i], fd);
    }
    if (files.bound <= fd) files.bound = fd + 1;
    MakeTtyRaw(h);
}

/* One more than the highest descriptor in any interest set at or below
 * word, 0 when there is none. */
static int BoundFrom(int word) {
    for (int w = word; w >= 0; w--) {
        uint32_t bits = files.interest.sets[0][w] | files.interest.sets[1][w] | files.interest.sets[2][w];
        if (bits == 0) continue;
        int high = 31;
        while (!((bits >> high) & 1u)) high--;
        return w * 32 + high + 1;
    }
    return 0;
}

/* Removes the handler of fd, giving a terminal its settings back; no handler
 * does nothing.  A file event already queued for fd is consumed without
 * effect. */
void Zel_DeleteFileHandler(int fd) {
    InitFiles();
    ZelFileHandler **link;
    ZelFileHandler *h = FindHandler(fd, &link);
    if (h == NULL) return;
    for (int i = 0; i < 3; i++)
        if (h->mask & conditionMasks[i]) MaskClear(files.interest.sets[i], fd);
    if (files.bound == fd + 1) files.bound = BoundFrom(fd / 32);
    *link = h->nextPtr;
    ZelFileHandlerChanges++;
    RestoreTty(h);
    Zel_MemFree(h);
}

/* File event: delivers the ready conditions still of interest to the
 * descriptor's handler, if it has one.  Without FILE_EVENTS it stays
 * queued. */
static int FileEventProc(Zel_Event *evPtr, int flags) {
    if (!(flags & ZEL_FILE_EVENTS)) return 0;
    ZelFileHandler *h = FindHandler(((ZelFileEvent *)evPtr)->fd, NULL);
    if (h != NULL) {
        int mask = h->readyMask & h->mask;
        h->readyMask = 0;
        if (mask != 0) h->proc(h->clientData, mask);
    }
    return 1;
}

/* A select timeout for a block time (its negative parts count as zero). */
static struct timeval ToTimeval(const Zel_Time *t) {
    long long usec = (long long)t->sec * 1000000 + t->usec;
    if (usec < 0) usec = 0;
    struct timeval tv;
    tv.tv_sec = (time_t)(usec / 1000000);
    tv.tv_usec = (suseconds_t)(usec % 1000000);
    return tv;
}

/* select over the ready sets (copies of the interest sets), leaving in them
 * what it found; its result, with errno kept. */
static int SelectOnce(const Zel_Time *timePtr) {
    fd_set sets[3];
    for (int i = 0; i < 3; i++) {
        FD_ZERO(&sets[i]);
        for (int fd = 0; fd < files.bound; fd++)
            if (MaskHas(files.ready.sets[i], fd)) FD_SET(fd, &sets[i]);
    }
    struct timeval tv;
    if (timePtr) tv = ToTimeval(timePtr);
    int count = select(files.bound, &sets[0], &sets[1], &sets[2], timePtr ? &tv : NULL);
    if (count < 0) return count;
    memset(&files.ready, 0, sizeof files.ready);
    for (int i = 0; i < 3; i++)
        for (int fd = 0; fd < files.bound; fd++)
            if (FD_ISSET(fd, &sets[i])) MaskSet(files.ready.sets[i], fd);
    return count;
}

/* After select failed with EBADF: deletes every handler whose descriptor is
 * no longer open, each before its warning (which may leave by a longjmp). */
static void DropClosedHandlers(void) {
    ZelFileHandler *h = files.firstHandlerPtr;
    while (h != NULL) {
        int fd = h->fd;
        h = h->nextPtr;
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            Zel_DeleteFileHandler(fd);
            LangFileClosedWarning(fd);
            h = files.firstHandlerPtr; /* the warning may have changed the list */
        }
    }
}

/* The ready conditions of fd in the ready sets. */
static int ReadyMask(int fd) {
    int mask = 0;
    for (int i = 0; i < 3; i++)
        if (MaskHas(files.ready.sets[i], fd)) mask |= conditionMasks[i];
    return mask;
}

/* Queues a file event for each handler that became ready and has none
 * queued, at most count handlers, and records their ready conditions. */
static void QueueFileEvents(int count) {
    for (ZelFileHandler *h = files.firstHandlerPtr; h && count > 0; h = h->nextPtr) {
        int mask = ReadyMask(h->fd);
        if (mask == 0) continue;
        count--;
        if (h->readyMask == 0) {
            ZelFileEvent *ev = (ZelFileEvent *)Zel_MemAlloc(sizeof(ZelFileEvent));
            ev->header.proc = FileEventProc;
            ev->fd = h->fd;
            Zel_QueueEvent(&ev->header, ZEL_QUEUE_TAIL);
        }
        h->readyMask = mask;
    }
}

/* Waits once, at most *timePtr (without limit when NULL), for a watched
 * descriptor to become ready, through ZelWaitHook when one is installed, and
 * queues file events for what became ready.  Returns 0, or -1 at once when
 * nothing could end the wait (no time, no descriptor, and no hook or one
 * that has nothing to wait for).  A failed
 * wait (select's, or the hook's, which sets errno) counts as nothing ready;
 * after an interrupted one the signal hook runs, after one that met a
 * closed descriptor that handler alone is dropped. */
QV_HOT int Zel_WaitForEvent(const Zel_Time *timePtr) {
    InitFiles();
    if (timePtr == NULL && files.bound == 0 && ZelWaitHook == NULL) return -1;
    files.ready = files.interest;
    int count;
    int error = 0; /* errno of a failed select */
    if (ZelWaitHook != NULL)
        count = ZelWaitHook(files.bound, &files.ready, timePtr);
    else
        count = SelectOnce(timePtr);
    if (count == ZEL_WAIT_NOTHING) return -1;
    if (count < 0) error = errno;
    if (count < 0) {
        memset(&files.ready, 0, sizeof files.ready);
        if (error == EBADF) DropClosedHandlers();
        if (error == EINTR) ZelNotifierSignalCheck();
        return 0;
    }
    QueueFileEvents(count);
    return 0;
}
