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

uint64_t screenChanges = 1;

namespace {

enum class ViewState { Unread, Off, On };
ViewState gState = ViewState::Unread;
uint64_t gPushed = 0; /* screenChanges as of the last push */
Surface gFrame;       /* the composed desktop, kept to reuse its storage */

/* Read QV_PM_VIEW (once) and open the view it names. */
void openView() {
    const char *display = getenv("QV_PM_VIEW");
    gState = ViewState::Off;
    if (!display || !*display) return;
#ifdef QVPM_HAVE_XCB
    const QvpmConfig &c = world().cfg;
    if (xview::open(display, int(c.cxScreen), int(c.cyScreen))) gState = ViewState::On;
#else
    fprintf(stderr, "QV_PM_VIEW: this build has no X view (libxcb was missing when it was built)\n");
#endif
}

} // namespace

int viewFd() {
    if (gState == ViewState::Unread) openView();
    if (gState != ViewState::On) return -1;
#ifdef QVPM_HAVE_XCB
    int fd = xview::fd();
    if (fd < 0) gState = ViewState::Off; /* the connection was lost (reported there) */
    return fd;
#else
    return -1;
#endif
}

bool viewTakeInput() {
#ifdef QVPM_HAVE_XCB
    return viewFd() >= 0 && guarded(false, [] { return xview::takeInput(); });
#else
    return false;
#endif
}

void viewFlush() {
    if (viewFd() < 0 || gPushed == screenChanges) return;
#ifdef QVPM_HAVE_XCB
    const QvpmConfig &c = world().cfg;
    if (!xview::fitScreen(int(c.cxScreen), int(c.cyScreen))) return;
    if (!composeDesktop(gFrame)) return;
    gPushed = screenChanges;
    guarded(0, [] {
        xview::push(gFrame);
        return 0;
    });
#endif
}

void diffIntoView(const Surface &desktop, uint32_t *shown, std::vector<ViewRect> &out) {
    int w = desktop.width(), h = desktop.height();
    size_t rowBytes = size_t(w) * 4;
    int runTop = -1, runLeft = w, runRight = 0;
    auto endRun = [&](int y) {
        if (runTop >= 0) out.push_back(ViewRect{runLeft, runTop, runRight - runLeft, y - runTop});
        runTop = -1, runLeft = w, runRight = 0;
    };
    for (int y = 0; y < h; y++) {
        const uint32_t *src = desktop.at32(0, h - 1 - y);
        uint32_t *dst = shown + size_t(y) * size_t(w);
        if (std::memcmp(src, dst, rowBytes) == 0) {
            endRun(y);
            continue;
        }
        int l = 0, r = w;
        while (src[l] == dst[l]) l++;
        while (src[r - 1] == dst[r - 1]) r--;
        std::memcpy(dst + l, src + l, size_t(r - l) * 4);
        if (runTop < 0) runTop = y;
        runLeft = std::min(runLeft, l);
        runRight = std::max(runRight, r);
    }
    endRun(h);
}

} // namespace qvpm
