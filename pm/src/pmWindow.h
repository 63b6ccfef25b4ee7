/*
** pmWindow.h: the window record and the tree services other units share.
** Children are kept in z-order with the topmost first.  Each window owns a
** pixel surface of its own size; the desktop shows them composed (see
** pmCompose.cpp), so drawing into a window never touches its neighbours.
*/
#ifndef QVPM_WINDOW_H
#define QVPM_WINDOW_H

#include "pmCore.h"
#include "pmRegion.h"
#include "pmSurface.h"
#include "pmView.h"

namespace qvpm {

/* Frame state of a WC_FRAME window (see pmFrame.cpp). */
struct FrameInfo {
    ULONG fcf = 0;          /* FCF_ flags in force */
    HPOINTER icon = 0;      /* from WM_SETICON */
    HSWITCH sw = 0;         /* task-list entry, 0 without FCF_TASKLIST */
    bool maximized = false;
    SWP restore{};          /* geometry to return to from maximised */
};

/* The children of a window in z-order, topmost first, linked through the
** children themselves, so restacking and destruction unlink in O(1). */
class ChildList {
public:
    struct iterator {
        Window *w;
        Window *operator*() const { return w; }
        iterator &operator++();
        bool operator!=(const iterator &o) const { return w != o.w; }
    };
    iterator begin() const { return {first_}; }
    iterator end() const { return {nullptr}; }
    bool empty() const { return !first_; }
    Window *front() const { return first_; }
    Window *back() const { return last_; }
    /* Put w just below at (at the bottom when at is null). */
    void insertBelow(Window *w, Window *at);
    void insertTop(Window *w);
    void erase(Window *w);

private:
    Window *first_ = nullptr, *last_ = nullptr;
};

struct Window : Object {
    static constexpr Kind kKind = Kind::Window;
    Window() : Object(Kind::Window) {}
    ~Window() override;
    HWND hwnd() const { return handle; }

    Window *parent = nullptr;
    Window *owner = nullptr;
    ChildList children;
    Window *above = nullptr, *below = nullptr; /* siblings next in z-order */
    const WindowClass *cls = nullptr;
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG id = 0;
    LONG x = 0, y = 0, cx = 0, cy = 0; /* in the parent, bottom-left */
    std::vector<uint8_t> words;
    std::string text;
    Region update;   /* window coordinates */
    bool damaged = false;    /* update is not empty (never for the desktop) */
    size_t damagedBelow = 0; /* damaged windows in this subtree, itself included */
    Window *scanFrom = nullptr; /* no child above it holds damage; null: the top */
    Surface surface; /* cx by cy pixels, kept where they can be seen */
    uint64_t adopted = 0; /* when it joined its parent: WinWindowFromID order */
    mutable POINTL origin{0, 0};     /* desktop origin as of originSerial */
    mutable uint64_t originSerial = 0; /* screen serial origin was found under; 0 none */
    bool destroying = false;
    bool minimized = false;
    std::unique_ptr<FrameInfo> frame; /* set for WC_FRAME windows */
};

inline ChildList::iterator &ChildList::iterator::operator++() {
    w = w->below;
    return *this;
}

/* The window of h, null for none; also resolves HWND_DESKTOP. */
inline Window *findWindow(HWND h) {
    World &wd = world();
    return h == HWND_DESKTOP ? wd.desktop : wd.handles.get<Window>(h);
}
MRESULT sendTo(Window *w, ULONG msg, MPARAM mp1, MPARAM mp2);
/* Visible with every ancestor visible (and no minimised frame above). */
bool isShowing(const Window *w);
/* The walk behind desktopOrigin: finds w's origin and keeps it in w (and in
** the ancestors it passes) under the screen serial of now. */
[[gnu::noinline]] POINTL walkOrigin(const Window *w);
/* Window origin in desktop coordinates: walked once per screen serial and
** kept in the window until the screen changes. */
inline POINTL desktopOrigin(const Window *w) {
    if (!w || !w->parent) return POINTL{0, 0}; /* the desktop's own */
    if (w->originSerial == screenSerial()) return w->origin;
    return walkOrigin(w);
}
/* Bring damaged and damagedBelow up to date after w->update changed. */
void noteUpdate(Window *w);
/* Set the size, shaping the surface to the part kept; false (size
** unchanged) when the pixels cannot be allocated. */
bool setWindowSize(Window *w, LONG cx, LONG cy);
/* Reshape the surfaces of w and its descendants after w (or an ancestor)
** moved, for windows larger than the screen; newly kept parts are damaged. */
void refreshKeptParts(Window *w);
void unlinkChild(Window *w);
/* Insert into parent's children: behind is HWND_TOP, HWND_BOTTOM or a sibling. */
void linkChild(Window *parent, Window *w, HWND behind);
/* The frame that contains w (w itself for a frame), or null. */
Window *frameOf(Window *w);
bool isAncestor(const Window *anc, const Window *w);
/* The initial colour of a new window surface. */
uint32_t surfaceFill(const Window *w);
/* Called by window destruction so other units forget the window. */
void forgetWindowEverywhere(Window *w);

} // namespace qvpm

#endif
