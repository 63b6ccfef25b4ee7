/*
** pmView.cpp: the side of the live view that knows no X: the QV_PM_VIEW
** setting, when to compose, and what changed since the last push.  The X
** side (pmViewXcb.cpp) is built only where libxcb was found; without it a
** QV_PM_VIEW setting is reported once and the substitute stays headless.
*/
#include "pmView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pmCompose.h"
#include "pmViewXcb.h"
#include "pmWindow.h"

namespace qvpm {

bool gNoView = false;

namespace {

enum class ViewState { Unread, Off, On };
ViewState gState = ViewState::Unread;
bool gWhole = true;           /* the whole screen waits for a push */
RECTL gDirty{0, 0, 0, 0};     /* else the part that does (desktop coordinates) */
Surface gFrame;               /* the desktop as composed for the last push */

/* Enter state s; gNoView follows it. */
void setState(ViewState s) {
    gState = s;
    gNoView = s == ViewState::Off;
}

/* Read QV_PM_VIEW (once) and open the view it names. */
void openView() {
    const char *display = getenv("QV_PM_VIEW");
    setState(ViewState::Off);
    if (!display || !*display) return;
#ifdef QVPM_HAVE_XCB
    const QvpmConfig &c = world().cfg;
    if (xview::open(display, int(c.cxScreen), int(c.cyScreen))) setState(ViewState::On);
#else
    fprintf(stderr, "QV_PM_VIEW: this build has no X view (libxcb was missing when it was built)\n");
#endif
}

} // namespace

uint64_t gScreenSerial = 1;

void noteScreenChange() {
    gWhole = true;
    gScreenSerial++;
}

void noteWindowDrawn(const Window *w) {
    if (gWhole || gState == ViewState::Off) return;
    POINTL o = desktopOrigin(w);
    RECTL r{o.x, o.y, o.x + w->cx, o.y + w->cy};
    if (rectEmpty(gDirty))
        gDirty = r;
    else
        gDirty = RECTL{std::min(gDirty.xLeft, r.xLeft), std::min(gDirty.yBottom, r.yBottom),
                       std::max(gDirty.xRight, r.xRight), std::max(gDirty.yTop, r.yTop)};
}

QVPM_HOT int viewFd() {
    if (gState == ViewState::Unread) openView();
    if (gState != ViewState::On) return -1;
#ifdef QVPM_HAVE_XCB
    int fd = xview::fd();
    if (fd < 0) setState(ViewState::Off); /* the connection was lost (reported there) */
    return fd;
#else
    return -1;
#endif
}

QVPM_HOT bool viewTakeInput() {
#ifdef QVPM_HAVE_XCB
    return viewFd() >= 0 && guarded(false, [] { return xview::takeInput(); });
#else
    return false;
#endif
}

QVPM_HOT void viewFlush() {
    if (viewFd() < 0 || (!gWhole && rectEmpty(gDirty))) return;
#ifdef QVPM_HAVE_XCB
    const QvpmConfig &c = world().cfg;
    if (!xview::fitScreen(int(c.cxScreen), int(c.cyScreen))) return;
    RECTL all{0, 0, c.cxScreen, c.cyScreen};
    bool fresh = gFrame.width() != c.cxScreen || gFrame.height() != c.cyScreen;
    RECTL area = gWhole || fresh ? all : rectIntersect(gDirty, all);
    if (!composeDesktopArea(gFrame, area)) return;
    gWhole = false;
    gDirty = RECTL{0, 0, 0, 0};
    guarded(0, [&] {
        xview::push(gFrame, area);
        return 0;
    });
#endif
}

void diffIntoView(const Surface &desktop, const RECTL &area, uint32_t *shown, std::vector<ViewRect> &out) {
    int w = desktop.width(), h = desktop.height();
    int x0 = int(area.xLeft), x1 = int(area.xRight);
    int runTop = -1, runLeft = x1, runRight = x0;
    auto endRun = [&](int y) {
        if (runTop >= 0) out.push_back(ViewRect{runLeft, runTop, runRight - runLeft, y - runTop});
        runTop = -1, runLeft = x1, runRight = x0;
    };
    if (x0 >= x1) return;
    for (int y = h - int(area.yTop); y < h - int(area.yBottom); y++) {
        const uint32_t *src = desktop.at32(0, h - 1 - y);
        uint32_t *dst = shown + size_t(y) * size_t(w);
        if (std::memcmp(src + x0, dst + x0, size_t(x1 - x0) * 4) == 0) {
            endRun(y);
            continue;
        }
        int l = x0, r = x1;
        while (src[l] == dst[l]) l++;
        while (src[r - 1] == dst[r - 1]) r--;
        std::memcpy(dst + l, src + l, size_t(r - l) * 4);
        if (runTop < 0) runTop = y;
        runLeft = std::min(runLeft, l);
        runRight = std::max(runRight, r);
    }
    endRun(h - int(area.yBottom));
}

} // namespace qvpm
