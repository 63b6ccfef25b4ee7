/*
** pmQueue.h: the one message queue of the process.  Posted messages sit
** behind a lock and an eventfd so another thread can post and wake a
** blocked WinGetMsg; input events, paints and timers are produced on the
** owning thread and synthesised at retrieval time in PM's priority order.
** Only a post from another thread writes the eventfd, and it raises an
** atomic flag with it, so a peek reads the eventfd only when there is
** something to read.
*/
#ifndef QVPM_QUEUE_H
#define QVPM_QUEUE_H

#include "pmCore.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace qvpm {

struct Timer {
    HWND hwnd;
    ULONG id;
    ULONG interval; /* milliseconds */
    uint64_t due;   /* monotonic milliseconds */
};

/* An input message and the synchronous key-state change it carries. */
struct InputEvent {
    QMSG q{};
    int vk = 0;        /* key whose state changes when retrieved; 0 none */
    bool down = false; /* new down state of vk */
};

/* The input messages waiting, oldest first, in a ring that doubles when
** full: a press and release pass through without the allocator. */
class InputRing {
public:
    bool empty() const { return count_ == 0; }
    const InputEvent &front() const { return buf_[head_]; }
    void pop_front() {
        head_ = (head_ + 1) & mask_;
        count_--;
    }
    /* Append e (the ring grows when full; bad_alloc when it cannot). */
    void push_back(const InputEvent &e) {
        if (count_ == buf_.size()) grow();
        buf_[(head_ + count_) & mask_] = e;
        count_++;
    }
    /* Drop the events drop accepts; the rest keep their order. */
    template <class P> void eraseIf(P drop) {
        size_t kept = 0;
        for (size_t i = 0; i < count_; i++) {
            const InputEvent &e = buf_[(head_ + i) & mask_];
            if (drop(e)) continue;
            if (kept != i) buf_[(head_ + kept) & mask_] = e;
            kept++;
        }
        count_ = kept;
    }

private:
    void grow();
    std::vector<InputEvent> buf_; /* a power of two in size, or empty */
    size_t mask_ = 0;             /* buf_'s size less one */
    size_t head_ = 0;             /* index of the oldest */
    size_t count_ = 0;
};

struct QueueState {
    QueueState();
    ~QueueState();
    std::mutex lock;          /* guards posted */
    std::deque<QMSG> posted;
    /* posted's size, kept with it under the lock: a look for posts reads it
     * without taking the lock, and a post it misses has woken the owner */
    std::atomic<size_t> postedCount{0};
    int wakeFd = -1;          /* eventfd written by posts from other threads */
    std::atomic<bool> woken{false}; /* set with every write of wakeFd */
    std::thread::id owner;    /* thread that owns windows and the queue */
    HMQ hmq = 0;
    InputRing input;
    std::vector<Timer> timers;
    ULONG nextTimerId = 0x7f00; /* ids handed out for window-less timers */
    QMSG last{};              /* the last message retrieved */
    /* After a post: wakes the owner when another thread posted. */
    void wake();
    /* Empty the eventfd if a wake-up is flagged (always when force is set). */
    void drain(bool force = false);
};

inline QueueState &queue() { return *world().queue; }
/* Queue an input message (driver side). */
inline void pushInput(const InputEvent &e) {
    QueueState &q = queue();
    q.input.push_back(e);
    q.wake();
}
/* Drop timers and queued input of a window being destroyed. */
void forgetQueueWindow(HWND hwnd);

} // namespace qvpm

#endif
