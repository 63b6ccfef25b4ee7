/*
** pmQueue.cpp: message retrieval, dispatch, sending, posting and timers.
**
** Retrieval order is PM's: posted messages, then input (WM_CHAR first goes
** through WM_TRANSLATEACCEL to the focus window, and is dropped when that
** translated it), then WM_PAINT for the first showing window in tree order
** with a non-empty update region, then WM_TIMER for the most overdue timer.
** Paints and timers are never queued, so a validated window or a stopped
** timer leaves nothing stale behind.
*/
#include "pmQueue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "pmInput.h"
#include "pmView.h"
#include "pmWindow.h"

namespace qvpm {

QueueState::QueueState() : owner(std::this_thread::get_id()) {
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

QueueState::~QueueState() {
    if (wakeFd >= 0) close(wakeFd);
}

void QueueState::wake() {
    if (std::this_thread::get_id() == owner) return; /* the owner looks before it waits */
    woken.store(true, std::memory_order_release);
    uint64_t one = 1;
    if (wakeFd >= 0 && write(wakeFd, &one, sizeof one) < 0) {
        /* the counter is saturated: a wake-up is already pending */
    }
}

void QueueState::drain(bool force) {
    /* the plain load first: most passes find no wake-up, and the exchange
    ** is a locked instruction that every pass would pay for */
    bool wasWoken = woken.load(std::memory_order_acquire) && woken.exchange(false, std::memory_order_acq_rel);
    if (!wasWoken && !force) return;
    uint64_t n;
    if (wakeFd >= 0 && read(wakeFd, &n, sizeof n) < 0) {
        /* nothing was written yet: the flag came first */
    }
}

void InputRing::grow() {
    std::vector<InputEvent> bigger(std::max<size_t>(16, buf_.size() * 2));
    for (size_t i = 0; i < count_; i++) bigger[i] = buf_[(head_ + i) & mask_];
    buf_.swap(bigger);
    mask_ = buf_.size() - 1;
    head_ = 0;
}

void forgetQueueWindow(HWND hwnd) {
    QueueState &q = queue();
    auto &t = q.timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer &x) { return x.hwnd == hwnd; }),
            t.end());
    q.input.eraseIf([&](const InputEvent &e) { return e.q.hwnd == hwnd; });
}

namespace {

struct Filter {
    HWND hwnd;
    ULONG first, last;
    bool accepts(HWND h, ULONG msg) const {
        if (first || last) {
            if (msg < first || msg > last) return false;
        }
        if (!hwnd) return true;
        Window *f = findWindow(hwnd), *w = findWindow(h);
        return f && w && (w == f || isAncestor(f, w));
    }
};

[[gnu::noinline]] bool takePosted(QMSG &out, const Filter &f, bool remove) {
    QueueState &q = queue();
    if (q.postedCount.load(std::memory_order_acquire) == 0) return false; /* no lock for nothing */
    std::lock_guard<std::mutex> g(q.lock);
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (it->hwnd && !findWindow(it->hwnd)) continue; /* window gone: skipped */
        if (!f.accepts(it->hwnd, it->msg)) continue;
        out = *it;
        if (remove) {
            q.posted.erase(it);
            q.postedCount.store(q.posted.size(), std::memory_order_release);
        }
        return true;
    }
    return false;
}

/* Offer a WM_CHAR to the focus window's accelerator translation. */
bool translatedAway(const QMSG &m) {
    if (m.msg != WM_CHAR) return false;
    Window *w = findWindow(m.hwnd);
    if (!w) return false;
    QMSG copy = m;
    return sendTo(w, WM_TRANSLATEACCEL, MPFROMP(&copy), 0) != 0;
}

[[gnu::noinline]] bool takeInput(QMSG &out, const Filter &f, bool remove) {
    QueueState &q = queue();
    while (!q.input.empty()) {
        const InputEvent &front = q.input.front();
        if (!f.accepts(front.q.hwnd, front.q.msg)) return false;
        if (!remove || front.q.msg != WM_CHAR) { /* nothing runs before it is taken */
            out = front.q;
            if (remove) {
                applyKeyState(front.vk, front.down);
                q.input.pop_front();
            }
            return true;
        }
        InputEvent e = front; /* the translation may queue more input */
        q.input.pop_front();
        applyKeyState(e.vk, e.down);
        if (translatedAway(e.q)) continue;
        out = e.q;
        return true;
    }
    return false;
}

/* The first damaged window in tree order under w, which is showing: only
** subtrees that hold damage are entered, and only through showing windows.
** Each search starts at the window's scanFrom and leaves it at the first
** child holding damage, so painting many siblings in turn stays linear. */
Window *firstDamaged(Window *w) {
    if (w->damaged) return w;
    bool first = true;
    for (Window *c = w->scanFrom ? w->scanFrom : w->children.front(); c; c = c->below) {
        if (!c->damagedBelow) continue;
        if (first) w->scanFrom = c;
        first = false;
        if ((c->style & WS_VISIBLE) && !c->minimized)
            if (Window *d = firstDamaged(c)) return d;
    }
    return nullptr;
}

[[gnu::noinline]] bool takePaint(QMSG &out, const Filter &f) {
    Window *desk = world().desktop;
    if (!desk->damagedBelow) return false;
    Window *w = firstDamaged(desk);
    if (!w || !f.accepts(w->hwnd(), WM_PAINT)) return false;
    out = QMSG{w->hwnd(), WM_PAINT, 0, 0, nowMs(), inputState().pointer, 0};
    return true;
}

[[gnu::noinline]] bool takeTimer(QMSG &out, const Filter &f, bool remove) {
    QueueState &q = queue();
    if (q.timers.empty()) return false; /* no clock to read for none */
    uint64_t now = monoMs();
    Timer *best = nullptr;
    for (Timer &t : q.timers)
        if (t.due <= now && f.accepts(t.hwnd, WM_TIMER) && (!best || t.due < best->due)) best = &t;
    if (!best) return false;
    out = QMSG{best->hwnd, WM_TIMER, MPFROMLONG(best->id), 0, nowMs(), inputState().pointer, 0};
    if (remove) best->due = now + std::max<ULONG>(best->interval, 1);
    return true;
}

/* The next message by PM's priorities into out (untouched when there is
** none).  Each source is looked at with one test first: an empty queue
** costs a handful of loads, not four calls. */
QVPM_HOT bool nextMessage(QMSG &out, const Filter &f, bool remove) {
    QueueState &q = queue();
    bool found = (q.postedCount.load(std::memory_order_acquire) != 0 && takePosted(out, f, remove)) ||
                 (!q.input.empty() && takeInput(out, f, remove)) ||
                 (world().desktop->damagedBelow && takePaint(out, f)) ||
                 (!q.timers.empty() && takeTimer(out, f, remove));
    if (found && remove) q.last = out;
    return found;
}

int waitTimeout() {
    QueueState &q = queue();
    if (q.timers.empty()) return -1;
    uint64_t now = monoMs(), due = UINT64_MAX;
    for (const Timer &t : q.timers) due = std::min(due, t.due);
    return due <= now ? 0 : int(std::min<uint64_t>(due - now, 60000));
}

/* Block until a post, a due timer or the person at the view (when there is
** one) has something for the queue.  Before blocking, the view is brought
** up to date and what its server sent already is taken. */
void waitForWork() {
    QueueState &q = queue();
    viewFlush();
    if (viewTakeInput()) return;
    pollfd p[2] = {{q.wakeFd, POLLIN, 0}, {viewFd(), POLLIN, 0}};
    poll(p, p[1].fd >= 0 ? 2 : 1, waitTimeout());
    q.drain(true);
    if (p[1].revents) viewTakeInput();
}

} // namespace
} // namespace qvpm

using namespace qvpm;

extern "C" {

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast) {
    Filter f{hwndFilter, msgFirst, msgLast};
    QMSG m{};
    while (!nextMessage(m, f, true)) waitForWork();
    *pqmsg = m;
    return m.msg != WM_QUIT;
}

QVPM_HOT BOOL WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast, ULONG fl) {
    Filter f{hwndFilter, msgFirst, msgLast};
    queue().drain();
    if (!noView()) viewTakeInput();
    if (!nextMessage(*pqmsg, f, (fl & PM_REMOVE) != 0)) {
        if (!noView()) viewFlush(); /* the program is idle for now: show what it drew */
        return FALSE;
    }
    return TRUE;
}

QVPM_HOT MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
    Window *w = findWindow(pqmsg->hwnd);
    if (!pqmsg->hwnd || !w) return 0;
    return sendTo(w, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window *w = findWindow(hwnd);
    return w ? sendTo(w, msg, mp1, mp2) : 0;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
    QueueState &q = queue();
    if (!hmq || hmq != q.hmq) return FALSE;
    {
        std::lock_guard<std::mutex> g(q.lock);
        q.posted.push_back(QMSG{0, msg, mp1, mp2, nowMs(), POINTL{0, 0}, 0});
        q.postedCount.store(q.posted.size(), std::memory_order_release);
    }
    q.wake();
    return TRUE;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    QueueState &q = queue();
    bool own = std::this_thread::get_id() == q.owner;
    if (own && hwnd && !findWindow(hwnd)) return FALSE;
    {
        std::lock_guard<std::mutex> g(q.lock);
        q.posted.push_back(QMSG{hwnd, msg, mp1, mp2, nowMs(), POINTL{0, 0}, 0});
        q.postedCount.store(q.posted.size(), std::memory_order_release);
    }
    q.wake();
    return TRUE;
}

QVPM_HOT BOOL WinQueryMsgPos(HAB, PPOINTL pptl) {
    if (!pptl) return FALSE;
    *pptl = queue().last.ptl;
    return TRUE;
}

ULONG WinQueryMsgTime(HAB) { return queue().last.time; }

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
    QueueState &q = queue();
    if (hwnd && !findWindow(hwnd)) return 0;
    if (!hwnd) idTimer = q.nextTimerId++;
    for (Timer &t : q.timers)
        if (t.hwnd == hwnd && t.id == idTimer) {
            t.interval = dtTimeout;
            t.due = monoMs() + dtTimeout;
            return hwnd ? TRUE : idTimer;
        }
    q.timers.push_back(Timer{hwnd, idTimer, dtTimeout, monoMs() + dtTimeout});
    return hwnd ? TRUE : idTimer;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
    auto &t = queue().timers;
    auto it = std::find_if(t.begin(), t.end(),
                           [&](const Timer &x) { return x.hwnd == hwnd && x.id == idTimer; });
    if (it == t.end()) return FALSE;
    t.erase(it);
    return TRUE;
}

} // extern "C"
