/*
** pmWindow.cpp: window classes, creation and destruction, window words,
** the tree and its z-order, geometry with WM_WINDOWPOSCHANGED, visibility,
** text, hit-testing and point mapping.
**
** WM_CREATE is sent during WinCreateWindow (mp1 = control data, mp2 =
** CREATESTRUCT*); a non-zero answer cancels the creation.  WinDestroyWindow
** sends WM_DESTROY to the window and then to each descendant, parents
** before children, each exactly once, before any handle is freed.  Any
** size change invalidates the whole window: pixels stay anchored
** bottom-left, which would show stale content after an X-style flip.
*/
#include "pmWindow.h"

#include <algorithm>
#include <cstring>

#include "pmClipboard.h"
#include "pmFrame.h"
#include "pmInput.h"
#include "pmPaint.h"
#include "pmQueue.h"
#include "pmShell.h"
#include "pmView.h"

namespace qvpm {

namespace {
// Raised before each use, so the first window gets 1. Only the order of the values matters:
// WinWindowFromID takes the lowest among children with the same id, and restacking leaves the
// number alone.
uint64_t gAdoptSerial = 0; /* order in which windows joined their parent */
constexpr ULONG kMaxWindowWords = 65536; /* bytes of window words a class may ask for */
}

Window::~Window() = default;

// The procedure may destroy w before it returns, so a caller that goes on with the window keeps
// its handle and looks it up again.
MRESULT sendTo(Window *w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (!w || !w->proc) return 0;
    return w->proc(w->hwnd(), msg, mp1, mp2);
}

// Climbs the parent links and succeeds only on reaching the desktop, whose own style is tested
// first. A null w, or a chain that ends elsewhere, counts as not showing.
bool isShowing(const Window *w) {
    for (; w; w = w->parent) {
        if (!(w->style & WS_VISIBLE) || w->minimized) return false;
        if (w == world().desktop) return true;
    }
    return false;
}

// Recurses through desktopOrigin, so the climb stops at the first ancestor whose origin is
// current. A child at (10, 20) in a parent whose origin is (100, 50) gets (110, 70). The cache
// fields are mutable, which is why a const window can be written here.
POINTL walkOrigin(const Window *w) {
    POINTL p = desktopOrigin(w->parent);
    p.x += w->x;
    p.y += w->y;
    w->origin = p;
    w->originSerial = screenSerial();
    return p;
}

namespace {

/* Add delta to the damage count of w's ancestors, w excluded; new damage
** sends their paint search back to the top. */
void countDamageAbove(Window *w, long delta) {
    if (!delta) return;
    for (Window *a = w->parent; a; a = a->parent) {
        a->damagedBelow = size_t(long(a->damagedBelow) + delta);
        // Only added damage can break the promise that no child above scanFrom holds any. A
        // falling count leaves that promise true, so the search position stays.
        if (delta > 0) a->scanFrom = nullptr;
    }
}

bool isOversized(const Window *w) {
    return w->cx > world().cfg.cxScreen || w->cy > world().cfg.cyScreen;
}

/* One axis of the kept part: whole when it fits the screen, else the part
** of [0, len) that lies on the screen at desktop offset org. */
void keptAxis(int64_t org, LONG len, LONG screen, LONG &lo, LONG &hi) {
    if (len <= screen) {
        lo = 0;
        hi = len;
        return;
    }
    // With len 2000, screen 1024 and org -500 the kept part is 500 to 1524. At org 1100 both ends
    // clamp to 0 and nothing is kept. The 64-bit arithmetic keeps the negation and the subtraction
    // from overflowing a LONG.
    lo = LONG(std::clamp<int64_t>(-org, 0, len));
    hi = LONG(std::clamp<int64_t>(int64_t(screen) - org, 0, len));
}

// Sums the positions afresh in 64 bits instead of using the cached LONG origin. Only the screen
// clips the result; the bounds of ancestors are not considered. The size and the parent links must
// be set before the call.
RECTL keptPart(const Window *w) {
    int64_t ox = 0, oy = 0;
    for (const Window *a = w; a && a != world().desktop; a = a->parent) {
        ox += a->x;
        oy += a->y;
    }
    RECTL r{0, 0, 0, 0};
    keptAxis(ox, w->cx, world().cfg.cxScreen, r.xLeft, r.xRight);
    keptAxis(oy, w->cy, world().cfg.cyScreen, r.yBottom, r.yTop);
    return r;
}

} // namespace

void noteUpdate(Window *w) {
    bool now = !w->update.empty() && w != world().desktop;
    // Only a change between clean and damaged may touch the counts. A repeated call for the same
    // state would otherwise count one window twice.
    if (now == w->damaged) return;
    w->damaged = now;
    // Adding size_t(-1) wraps round and so subtracts one. The window counts itself here, and the
    // ancestors get the same step from countDamageAbove.
    w->damagedBelow += now ? 1 : size_t(-1);
    countDamageAbove(w, now ? 1 : -1);
}

bool setWindowSize(Window *w, LONG cx, LONG cy) {
    cx = std::max<LONG>(cx, 0);
    cy = std::max<LONG>(cy, 0);
    LONG ocx = w->cx, ocy = w->cy;
    // Taken before the size is overwritten, because the oversized total below moves only when the
    // window crosses the limit.
    bool was = isOversized(w);
    noteScreenChange();
    w->cx = cx;
    w->cy = cy;
    // keptPart and isOversized read the size from the window, so the new one is stored before the
    // surface is shaped and put back if that fails.
    if (!w->surface.reshape(cx, cy, keptPart(w), surfaceFill(w))) {
        w->cx = ocx;
        w->cy = ocy;
        return false;
    }
    bool now = isOversized(w);
    if (was != now) world().oversized += now ? 1 : size_t(-1);
    return true;
}

void refreshKeptParts(Window *w) {
    // With no oversized window anywhere every surface is kept whole, so a move needs no walk
    // through the tree.
    if (!world().oversized) return;
    if (isOversized(w)) {
        RECTL k = keptPart(w), old = w->surface.bounds();
        if (std::memcmp(&k, &old, sizeof k) != 0) {
            w->surface.reshape(w->cx, w->cy, k, surfaceFill(w));
            // Damages only what was not kept before. If the kept columns go from 0..1024 to
            // 200..1224 at unchanged height, just 1024..1224 is added to the update region.
            Region fresh(w->surface.bounds());
            if (!rectEmpty(old)) fresh.combine(Region(old), Region::Diff);
            w->update.combine(fresh, Region::Or);
            noteUpdate(w);
        }
    }
    // Goes on even when w itself fits the screen, since a descendant may be larger than the screen
    // and has moved with it.
    for (Window *c : w->children) refreshKeptParts(c);
}

// Expects w to be in no list. Each of the two assignments through a conditional sets either the
// neighbour's link or the list's own end, so an empty list gets w as both first and last.
void ChildList::insertBelow(Window *w, Window *at) {
    w->above = at ? at : last_;
    w->below = at ? at->below : nullptr;
    (w->above ? w->above->below : first_) = w;
    (w->below ? w->below->above : last_) = w;
}

void ChildList::insertTop(Window *w) {
    w->above = nullptr;
    w->below = first_;
    (first_ ? first_->above : last_) = w;
    first_ = w;
}

void ChildList::erase(Window *w) {
    (w->above ? w->above->below : first_) = w->below;
    (w->below ? w->below->above : last_) = w->above;
    // Cleared last, because both neighbours are found through these links.
    w->above = w->below = nullptr;
}

// Takes w out of the sibling list but leaves w->parent set. applyPos relies on that when it passes
// w->parent to linkChild straight afterwards.
void unlinkChild(Window *w) {
    if (!w->parent) return;
    noteScreenChange();
    // The whole subtree's damage leaves the ancestors' counts with it; linkChild adds the same
    // number to the new ancestors.
    countDamageAbove(w, -long(w->damagedBelow));
    // Must come before the erase, which clears w->below. The search position would otherwise point
    // at a window that is no longer a child.
    if (w->parent->scanFrom == w) w->parent->scanFrom = w->below;
    w->parent->children.erase(w);
}

// Expects w to be unlinked already. The parent is set first because countDamageAbove climbs from
// it.
void linkChild(Window *parent, Window *w, HWND behind) {
    w->parent = parent;
    noteScreenChange();
    countDamageAbove(w, long(w->damagedBelow));
    ChildList &c = parent->children;
    if (behind == HWND_BOTTOM) {
        c.insertBelow(w, nullptr);
        return;
    }
    // A handle that names no window, a window with another parent or w itself does not fail: w
    // then goes to the top.
    Window *sib = behind == HWND_TOP ? nullptr : findWindow(behind);
    if (sib && sib->parent == parent && sib != w)
        c.insertBelow(w, sib);
    else
        c.insertTop(w);
}

Window *frameOf(Window *w) {
    for (; w && w != world().desktop; w = w->parent)
        if (w->frame) return w;
    return nullptr;
}

bool isAncestor(const Window *anc, const Window *w) {
    // Starts at the parent, so a window is not its own ancestor; WinSetParent tests that case
    // separately.
    for (w = w ? w->parent : nullptr; w; w = w->parent)
        if (w == anc) return true;
    return false;
}

uint32_t surfaceFill(const Window *w) {
    return w->frame ? uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0))
                    : 0xffffffu;
}

void forgetWindowEverywhere(Window *w) {
    forgetQueueWindow(w->hwnd());
    forgetInputWindow(w->hwnd());
    forgetClipboardWindow(w->hwnd());
    forgetShellWindow(w->hwnd());
}

namespace {

const WindowClass *findClass(PCSZ name) {
    auto &cl = world().classes;
    // WC_FRAME is compared as a pointer value, not as text, and this must happen before name is
    // read as a string.
    std::string key = name == WC_FRAME ? std::string(kFrameClassName) : std::string(name);
    auto it = cl.find(key);
    return it == cl.end() ? nullptr : &it->second;
}

void sendDestroy(HWND h) {
    Window *w = findWindow(h);
    if (!w) return;
    sendTo(w, WM_DESTROY, 0, 0);
    if (!(w = findWindow(h))) return;
    std::vector<HWND> kids;
    // Handles are collected rather than pointers, because a WM_DESTROY handler may itself destroy
    // or restack windows. Each handle is looked up again when its turn comes.
    for (Window *c : w->children) kids.push_back(c->hwnd());
    for (HWND k : kids) sendDestroy(k);
}

// Marks the whole tree before the first WM_DESTROY goes out. A handler that calls WinDestroyWindow
// on a window of this tree then gets TRUE at once and frees nothing under the running walk.
void markDestroying(Window *w) {
    w->destroying = true;
    for (Window *c : w->children) markDestroying(c);
}

// Frees children first. Each call unlinks its window from the parent's list, which is what ends
// the loop. Removing the handle destroys the record, so it has to be the last step.
void freeTree(Window *w) {
    while (!w->children.empty()) freeTree(w->children.front());
    forgetWindowEverywhere(w);
    unlinkChild(w);
    if (isOversized(w)) world().oversized--;
    handles().remove(w->hwnd());
}

/* Resolve negative word indexes; returns the byte slot or null. */
uint8_t *wordSlot(Window *w, LONG index, size_t size) {
    // Negative indexes are refused here; callers deal with the special ones they support
    // beforehand. With 8 bytes of words, index 4 and size 8 would end at 12, so the answer is
    // null. The slot may be unaligned, hence the memcpy in the callers.
    if (!w || index < 0 || size_t(index) + size > w->words.size()) return nullptr;
    return w->words.data() + index;
}

/* Fills *s field by field: a record built on the stack and copied whole is
** read back in wider pieces than it was written, which stalls the copy. */
static void fillSwp(const Window *w, SWP *s) {
    // Minimised wins over maximised, so a maximised frame that was then minimised reports
    // SWP_MINIMIZE.
    s->fl = w->minimized ? SWP_MINIMIZE : (w->frame && w->frame->maximized ? SWP_MAXIMIZE : 0);
    s->cy = w->cy;
    s->cx = w->cx;
    s->y = w->y;
    s->x = w->x;
    s->hwndInsertBehind = 0;
    s->hwnd = w->hwnd();
    s->ulReserved1 = 0;
    s->ulReserved2 = 0;
}

SWP currentSwp(const Window *w) {
    SWP s;
    fillSwp(w, &s);
    return s;
}

bool resizeWindow(Window *w, LONG cx, LONG cy) {
    if (cx == w->cx && cy == w->cy) return true;
    if (!setWindowSize(w, cx, cy)) return false;
    // The old region was measured in the old size. It is dropped and the counts settled before the
    // whole window is invalidated afresh.
    w->update.clear();
    noteUpdate(w);
    invalidateWindow(w, nullptr, false);
    if (w->frame) frameLayout(w);
    return true;
}

void setMinimized(Window *w, bool on) {
    if (w->minimized == on) return;
    noteScreenChange();
    w->minimized = on;
    w->style = on ? (w->style | WS_MINIMIZED) : (w->style & ~WS_MINIMIZED);
    // Only a restored window needs painting again; a minimised one is skipped by isShowing and
    // hitTest.
    if (!on) invalidateShowingTree(w);
}

void setMaximized(Window *w, bool on) {
    if (!w->frame || w->frame->maximized == on) return;
    FrameInfo &f = *w->frame;
    noteScreenChange(); /* the place changes even where the size does not */
    if (on) {
        // Saved before the position is overwritten, as this record is the only source for the way
        // back.
        f.restore = currentSwp(w);
        // The position is set before the resize, because setWindowSize works out the kept part
        // from where the window lies.
        w->x = w->y = 0;
        resizeWindow(w, world().cfg.cxScreen, world().cfg.cyScreen);
    } else {
        w->x = f.restore.x;
        w->y = f.restore.y;
        resizeWindow(w, f.restore.cx, f.restore.cy);
    }
    refreshKeptParts(w);
    f.maximized = on;
}

constexpr ULONG kPosFailed = ~ULONG(0);

/* The window under (x, y), in p's coordinates: p's deepest showing
** descendant there when deep, else its child there; p itself over none of
** them, 0 outside p. */
HWND hitTest(Window *p, LONG x, LONG y, bool deep) {
    // The right and top edges lie outside: a window 100 wide holds x from 0 to 99.
    if (x < 0 || y < 0 || x >= p->cx || y >= p->cy) return 0;
    for (;;) {
        Window *hit = nullptr;
        // Children come topmost first, so the first match is the one seen at that point. Hidden
        // and minimised children let the point through to those below.
        for (Window *c : p->children) {
            if (!(c->style & WS_VISIBLE) || c->minimized) continue;
            if (x >= c->x && y >= c->y && x < c->x + c->cx && y < c->y + c->cy) {
                hit = c;
                break;
            }
        }
        if (!hit) return p->hwnd();
        // Moves the point into the child's coordinates for the next round: (25, 15) over a child
        // at (20, 10) becomes (5, 5).
        x -= hit->x;
        y -= hit->y;
        p = hit;
        if (!deep) return p->hwnd();
    }
}

/* The last hit test and its answer: an injected press and the port's look
** at the same point after it ask the same question while nothing on the
** screen moved, so the answer stands until the screen serial moves on. */
struct HitTest {
    uint64_t serial = 0; /* screen serial it was made under; 0 none */
    HWND parent = 0;
    POINTL at{0, 0};
    bool deep = false;
    HWND found = 0;
};
// Stays right only because whatever hitTest reads, that is position, size, visibility, minimised
// state and z-order, is changed together with a call to noteScreenChange. A new way to change one
// of them must do the same, or WinWindowFromPoint gives a stale answer.
HitTest gLastHit;

/* Hit-test (at in hwndParent's coordinates) and keep the answer in gLastHit;
** 0 for a parent that does not exist (not kept). */
[[gnu::noinline]] HWND hitTestAndKeep(HWND hwndParent, POINTL at, bool deep) {
    Window *p = findWindow(hwndParent);
    if (!p) return 0;
    // Keeps the parent handle as the caller gave it, because WinWindowFromPoint compares that
    // value without looking the window up.
    gLastHit = HitTest{screenSerial(), hwndParent, at, deep, hitTest(p, at.x, at.y, deep)};
    return gLastHit.found;
}

/* The state part of WinSetWindowPos; returns the flags that took effect,
** kPosFailed when the new size cannot be had (nothing else is done then). */
ULONG applyPos(Window *w, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    // Placing a window behind itself has no meaning and leaves the order as it is.
    if ((fl & SWP_ZORDER) && w->parent && behind != w->hwnd()) {
        unlinkChild(w);
        linkChild(w->parent, w, behind);
    }
    LONG ox = w->x, oy = w->y;
    // The move comes before the resize so that the new surface is shaped for the new place.
    if (fl & SWP_MOVE) {
        noteScreenChange();
        w->x = x;
        w->y = y;
    }
    if ((fl & SWP_SIZE) && !resizeWindow(w, cx, cy)) { /* no memory for the pixels */
        noteScreenChange();
        w->x = ox;
        w->y = oy;
        return kPosFailed;
    }
    // Covers a move without a size change, and also the descendants, which resizeWindow does not
    // reshape itself.
    if (w->x != ox || w->y != oy) refreshKeptParts(w);
    if (fl & SWP_MINIMIZE) setMinimized(w, true);
    if (fl & SWP_MAXIMIZE) setMaximized(w, true);
    if (fl & SWP_RESTORE) {
        // One restore undoes one state: a window minimised while maximised first comes back
        // maximised, and a second restore gives it its earlier geometry.
        if (w->minimized)
            setMinimized(w, false);
        else
            setMaximized(w, false);
    }
    if (fl & SWP_SHOW) WinShowWindow(w->hwnd(), TRUE);
    if (fl & SWP_HIDE) WinShowWindow(w->hwnd(), FALSE);
    return fl;
}

} // namespace
} // namespace qvpm

using namespace qvpm;

extern "C" {

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG cbWindowData) {
    if (!pszClassName || !*pszClassName || !pfnWndProc || cbWindowData > kMaxWindowWords) return FALSE;
    WindowClass c{pszClassName, pfnWndProc, flStyle, cbWindowData};
    // A name registered again replaces the earlier record. Existing windows hold their own copy of
    // the procedure, so the new one serves windows created later.
    world().classes[c.name] = c;
    return TRUE;
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x,
                     LONG y, LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams) {
    Window *parent = findWindow(hwndParent);
    const WindowClass *cls = pszClass ? findClass(pszClass) : nullptr;
    if (!parent || !cls) return 0;
    auto owned = std::make_unique<Window>();
    Window *w = owned.get();
    // The handle table owns the window from here on and w is only borrowed. The handle has to
    // exist before setup, since the steps below and the window procedure address the window by it.
    HWND h = handles().add(std::move(owned));
    w->cls = cls;
    w->proc = cls->proc;
    w->style = flStyle;
    w->id = id;
    w->owner = hwndOwner ? findWindow(hwndOwner) : nullptr;
    w->x = x;
    w->y = y;
    w->words.assign(cls->cbWords, 0);
    w->text = pszName ? pszName : "";
    w->adopted = ++gAdoptSerial;
    // Has to precede setWindowSize, because surfaceFill picks the colour by whether w->frame is
    // set.
    if (cls->name == kFrameClassName) frameSetup(w, static_cast<const FRAMECDATA *>(pCtlData));
    // Linked before it is sized, because the kept part depends on the chain of parents. A zero
    // hwndInsertBehind puts the window on top.
    linkChild(parent, w, hwndInsertBehind ? hwndInsertBehind : HWND_TOP);
    if (!setWindowSize(w, cx, cy)) { /* no memory for its pixels: no window */
        unlinkChild(w);
        handles().remove(h);
        return 0;
    }
    // The controls are made before WM_CREATE is sent, so the procedure can already find them then.
    if (w->frame) frameCreateControls(w);
    CREATESTRUCT cs{pPresParams, pCtlData, id, hwndInsertBehind, hwndOwner, cy, cx, y, x,
                    flStyle, pszName, cls->name.c_str(), hwndParent};
    if (sendTo(w, WM_CREATE, MPFROMP(pCtlData), MPFROMP(&cs)) != 0) {
        WinDestroyWindow(h);
        return 0;
    }
    // The procedure may have destroyed the window during WM_CREATE and still answered 0.
    if (!(w = findWindow(h))) return 0;
    if (isShowing(w)) invalidateShowingTree(w);
    if (w->frame) frameCreated(w);
    return h;
}

BOOL WinDestroyWindow(HWND hwnd) {
    Window *w = findWindow(hwnd);
    if (!w || w == world().desktop) return FALSE;
    // A destruction already under way finishes on its own, so a nested request has nothing to do.
    if (w->destroying) return TRUE;
    markDestroying(w);
    sendDestroy(hwnd);
    // Looked up again because a handler may have destroyed an ancestor, which frees this window
    // along with it.
    if ((w = findWindow(hwnd))) freeTree(w);
    return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd) { return findWindow(hwnd) != nullptr; }

PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
    Window *w = findWindow(hwnd);
    if (!w || !pfnwp || w == world().desktop) return nullptr;
    PFNWP old = w->proc;
    w->proc = pfnwp;
    return old;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
    Window *w = findWindow(hwnd);
    // Goes through WinSubclassWindow, so a null procedure and the desktop are refused here as
    // well.
    if (w && index == QWP_PFNWP) return WinSubclassWindow(hwnd, reinterpret_cast<PFNWP>(p)) != nullptr;
    uint8_t *slot = wordSlot(w, index, sizeof p);
    if (!slot) return FALSE;
    std::memcpy(slot, &p, sizeof p);
    return TRUE;
}

QVPM_HOT PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
    Window *w = findWindow(hwnd);
    if (w && index == QWP_PFNWP) return reinterpret_cast<PVOID>(w->proc);
    uint8_t *slot = wordSlot(w, index, sizeof(PVOID));
    // Stays null when the window or the slot does not exist, which a caller cannot tell from a
    // stored null.
    PVOID p = nullptr;
    if (slot) std::memcpy(&p, slot, sizeof p);
    return p;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
    Window *w = findWindow(hwnd);
    if (w && index == QWL_STYLE) {
        // Visibility is part of the style, so kept hit tests must lapse. Unlike WinShowWindow,
        // this sends no WM_SHOW and invalidates nothing.
        noteScreenChange();
        w->style = ul;
        return TRUE;
    }
    uint8_t *slot = wordSlot(w, index, sizeof ul);
    if (!slot) return FALSE;
    std::memcpy(slot, &ul, sizeof ul);
    return TRUE;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    Window *w = findWindow(hwnd);
    if (w && index == QWL_STYLE) return w->style;
    uint8_t *slot = wordSlot(w, index, sizeof(ULONG));
    ULONG v = 0;
    if (slot) std::memcpy(&v, slot, sizeof v);
    return v;
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
    Window *w = findWindow(hwnd);
    if (w && index == QWS_ID) {
        w->id = us;
        return TRUE;
    }
    uint8_t *slot = wordSlot(w, index, sizeof us);
    if (!slot) return FALSE;
    std::memcpy(slot, &us, sizeof us);
    return TRUE;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
    Window *w = findWindow(hwnd);
    // Only the low 16 bits fit the answer: an id of 0x10001 reads as 1.
    if (w && index == QWS_ID) return USHORT(w->id);
    uint8_t *slot = wordSlot(w, index, sizeof(USHORT));
    USHORT v = 0;
    if (slot) std::memcpy(&v, slot, sizeof v);
    return v;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
    Window *w = findWindow(hwnd);
    if (!w) return 0;
    auto sib = [](const Window *s) -> HWND { return s ? s->hwnd() : 0; };
    switch (cmd) {
    case QW_PARENT: return w->parent ? w->parent->hwnd() : 0;
    case QW_OWNER: return w->owner ? w->owner->hwnd() : 0;
    case QW_TOP: return w->children.empty() ? 0 : w->children.front()->hwnd();
    case QW_BOTTOM: return w->children.empty() ? 0 : w->children.back()->hwnd();
    case QW_NEXT: return w->parent ? sib(w->below) : 0;
    case QW_PREV: return w->parent ? sib(w->above) : 0;
    case QW_FRAMEOWNER: return w->owner ? w->owner->hwnd() : 0;
    default: return 0;
    }
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
    Window *p = findWindow(hwndParent);
    if (!p) return 0;
    Window *best = nullptr; /* the child that joined this parent first */
    for (Window *c : p->children)
        if (c->id == id && (!best || c->adopted < best->adopted)) best = c;
    return best ? best->hwnd() : 0;
}

BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw) {
    Window *w = findWindow(hwnd), *np = findWindow(hwndNewParent);
    // Refuses the window itself and its own descendants as the new parent; either would close the
    // tree into a loop that the parent walks never leave.
    if (!w || !np || w == world().desktop || w == np || isAncestor(w, np)) return FALSE;
    unlinkChild(w);
    linkChild(np, w, HWND_TOP);
    // A window that changes parent counts as the newest child, so an older sibling with the same
    // id is found before it.
    w->adopted = ++gAdoptSerial;
    refreshKeptParts(w);
    if (fRedraw && isShowing(w)) invalidateShowingTree(w);
    return TRUE;
}

BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
    Window *w = findWindow(hwnd);
    if (!w) return FALSE;
    w->owner = hwndNewOwner ? findWindow(hwndNewOwner) : nullptr;
    return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
    Window *w = findWindow(hwnd);
    if (!w || w == world().desktop) return FALSE;
    bool was = (w->style & WS_VISIBLE) != 0;
    // Asking for the state already in force succeeds without sending WM_SHOW.
    if (bool(fShow) == was) return TRUE;
    noteScreenChange();
    w->style = fShow ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
    sendTo(w, WM_SHOW, MPFROMSHORT(fShow ? TRUE : FALSE), 0);
    // Under a hidden ancestor nothing is invalidated yet; showing that ancestor later covers the
    // tree beneath it.
    if ((w = findWindow(hwnd)) && fShow && isShowing(w)) invalidateShowingTree(w);
    return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd) {
    Window *w = findWindow(hwnd);
    return w && isShowing(w);
}

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy,
                     ULONG fl) {
    Window *w = findWindow(hwnd);
    if (!w || w == world().desktop) return FALSE;
    // Element 0 holds the new geometry and element 1 the old. WM_WINDOWPOSCHANGED gets the array
    // as mp1, so the pointer is good only while that message is handled.
    SWP swp[2];
    swp[1] = currentSwp(w);
    ULONG done = applyPos(w, hwndInsertBehind, x, y, cx, cy, fl);
    if (done == kPosFailed) return FALSE;
    // Showing or hiding sends WM_SHOW, whose handler may have destroyed the window. The call still
    // succeeds, with no further message.
    if (!(w = findWindow(hwnd))) return TRUE;
    swp[0] = currentSwp(w);
    swp[0].fl = done;
    swp[0].hwndInsertBehind = hwndInsertBehind;
    if (done & SWP_ACTIVATE) {
        Window *f = frameOf(w);
        if (f) WinSetFocus(HWND_DESKTOP, f->hwnd());
    }
    // Looked up once more because the focus change may have run window procedures.
    if ((w = findWindow(hwnd))) sendTo(w, WM_WINDOWPOSCHANGED, MPFROMP(swp), MPFROMLONG(done));
    return TRUE;
}

QVPM_HOT BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
    Window *w = findWindow(hwnd);
    if (!w || !pswp) return FALSE;
    fillSwp(w, pswp);
    return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl) {
    Window *w = findWindow(hwnd);
    if (!w || !prcl) return FALSE;
    *prcl = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
    Window *w = findWindow(hwnd);
    if (!w) return FALSE;
    w->text = pszText ? pszText : "";
    if (w->frame) frameTitleChanged(w);
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBuf, PSZ pszBuf) {
    Window *w = findWindow(hwnd);
    if (!w || !pszBuf || cchBuf <= 0) return 0;
    // One byte is left for the terminator: the text Hello and a buffer of 4 give Hel plus the
    // zero, and the answer is 3.
    LONG n = std::min<LONG>(LONG(w->text.size()), cchBuf - 1);
    std::memcpy(pszBuf, w->text.data(), size_t(n));
    pszBuf[n] = 0;
    return n;
}

LONG WinQueryWindowTextLength(HWND hwnd) {
    Window *w = findWindow(hwnd);
    return w ? LONG(w->text.size()) : 0;
}

QVPM_HOT HWND WinWindowFromPoint(HWND hwndParent, PPOINTL pptl, BOOL fChildren) {
    if (!pptl) return 0;
    const HitTest &last = gLastHit;
    bool deep = fChildren != FALSE;
    if (last.serial == screenSerial() && last.parent == hwndParent && last.at.x == pptl->x &&
        last.at.y == pptl->y && last.deep == deep)
        return last.found;
    return hitTestAndKeep(hwndParent, *pptl, deep);
}

QVPM_HOT BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL aptl, LONG cptl) {
    Window *f = findWindow(hwndFrom ? hwndFrom : HWND_DESKTOP);
    Window *t = findWindow(hwndTo ? hwndTo : HWND_DESKTOP);
    // A null array is accepted only together with a count of zero.
    if (!f || !t || (!aptl && cptl)) return FALSE;
    // Both origins are read once and only their difference is applied. From a window at (100, 50)
    // to one at (30, 20), the point (5, 5) becomes (75, 35).
    POINTL of = desktopOrigin(f), ot = desktopOrigin(t);
    for (LONG i = 0; i < cptl; i++) {
        aptl[i].x += of.x - ot.x;
        aptl[i].y += of.y - ot.y;
    }
    return TRUE;
}

} // extern "C"
