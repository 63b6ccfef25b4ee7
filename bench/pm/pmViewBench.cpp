/*
** pmViewBench.cpp: the live view (QV_PM_VIEW) against the X server.
**
** Push: a 1024x768 desktop whose every pixel changed, from the damage to
** the pixels on the server (compose, compare, send, wait for the server),
** against xcb_put_image of the same bytes from a plain buffer with the same
** wait, in the same run.  Click: the time from an XTEST click on another
** connection to the PM window procedure seeing WM_BUTTON1DOWN.  Runs on the
** display QV_PM_VIEW names, else on an Xvfb it starts; never run as a test.
*/
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qvpm.h"
#include "qvpmDriver.h"

namespace {

constexpr LONG kW = 1024, kH = 768;
constexpr int kRounds = 100;

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/* An Xvfb on a display it picks (without MIT-SHM when plain is set);
** returns the display name. */
std::string startXvfb(pid_t &pid, bool plain) {
    int p[2];
    if (pipe(p) != 0) return "";
    pid = fork();
    if (pid == 0) {
        close(p[0]);
        std::string fd = std::to_string(p[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               plain ? "-extension" : static_cast<char *>(nullptr), "MIT-SHM", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(p[1]);
    char buf[32] = {};
    ssize_t n = read(p[0], buf, sizeof buf - 1);
    close(p[0]);
    return n > 0 ? ":" + std::to_string(atoi(buf)) : "";
}

void sync(xcb_connection_t *c) { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

HWND gWindow;
double gClickAt = 0, gClickSeen = 0;

MRESULT EXPENTRY benchProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_BUTTON1DOWN) gClickSeen = nowMs();
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

/* Damage every pixel of the screen, then let the queue find nothing to do,
** which pushes the damage to the view. */
double viewPush(HPS hps, int round) {
    RECTL all{0, 0, kW, kH};
    WinFillRect(hps, &all, (round & 1) ? CLR_WHITE : CLR_BLACK);
    WinValidateRect(gWindow, nullptr, FALSE);
    QMSG q;
    double t = nowMs();
    while (WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &q);
    return nowMs() - t;
}

/* The floor: the same bytes put from a plain buffer, and the same wait. */
double plainPut(xcb_connection_t *c, xcb_window_t w, xcb_gcontext_t gc, std::vector<uint32_t> &buf, int round) {
    std::fill(buf.begin(), buf.end(), (round & 1) ? 0xffffffu : 0u);
    size_t maxBytes = size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
    int rows = int(maxBytes / (size_t(kW) * 4));
    double t = nowMs();
    for (int y = 0; y < kH; y += rows) {
        int n = std::min<int>(rows, int(kH) - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, gc, uint16_t(kW), uint16_t(n), 0, int16_t(y), 0, 24,
                      uint32_t(size_t(n) * size_t(kW) * 4),
                      reinterpret_cast<const uint8_t *>(buf.data() + size_t(y) * size_t(kW)));
    }
    sync(c);
    return nowMs() - t;
}

xcb_window_t plainWindow(xcb_connection_t *c, xcb_screen_t *s, xcb_gcontext_t &gc) {
    xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, s->root, 0, 0, uint16_t(kW), uint16_t(kH), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, 0, nullptr);
    xcb_map_window(c, w);
    gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, w, 0, nullptr);
    sync(c);
    return w;
}

/* One XTEST click on the middle of the view, and the wait for the window
** procedure to see it. */
double click(xcb_connection_t *c, xcb_window_t root) {
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(kW / 2), int16_t(kH / 2), 0);
    sync(c);
    QMSG q;
    while (WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &q);
    gClickSeen = 0;
    gClickAt = nowMs();
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_flush(c);
    while (!gClickSeen && WinGetMsg(0, &q, 0, 0, 0)) WinDispatchMsg(0, &q);
    return gClickSeen - gClickAt;
}

/* Every measurement on display; kind names the server in the output. */
int measure(const std::string &display, const char *kind) {
    setenv("QV_PM_VIEW", display.c_str(), 1);
    QvpmConfig cfg{kW, kH, 24, 120};
    QvpmDrvReset(&cfg);
    HAB hab = QvpmGetAnchorBlock();
    QvpmRegisterQueue(1);
    WinRegisterClass(hab, "ViewBench", benchProc, 0, 0);
    gWindow = WinCreateWindow(HWND_DESKTOP, "ViewBench", "", WS_VISIBLE, 0, 0, kW, kH, 0, HWND_TOP, 0, nullptr,
                              nullptr);
    HPS hps = WinGetPS(gWindow);

    xcb_connection_t *c = xcb_connect(display.c_str(), nullptr);
    xcb_screen_t *s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_gcontext_t gc;
    std::vector<uint32_t> buf(size_t(kW) * size_t(kH));
    std::vector<double> view, plain, clicks;
    viewPush(hps, 1); /* opens the view */
    for (int i = 0; i < 10; i++) clicks.push_back(click(c, s->root));
    xcb_window_t w = plainWindow(c, s, gc);
    for (int i = 0; i < kRounds; i++) { /* in turns, so both see the same load */
        view.push_back(viewPush(hps, i));
        plain.push_back(plainPut(c, w, gc, buf, i));
    }

    double v = median(view), p = median(plain);
    printf("%s: view push of a damaged %dx%d desktop %.2f ms; xcb_put_image of the same bytes %.2f ms\n", kind,
           kW, kH, v, p);
    printf("| view push (%s) vs plain put_image | %.2fx | <= 1.5x |\n", kind, v / p);
    printf("%s: XTEST click to the window procedure: median %.2f ms, worst %.2f ms\n", kind, median(clicks),
           *std::max_element(clicks.begin(), clicks.end()));
    fflush(stdout);
    WinReleasePS(hps);
    xcb_disconnect(c);
    return 0;
}

/* One child on an Xvfb of its own; false when it failed. */
bool onOwnServer(bool plainServer) {
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        pid_t xvfb = 0;
        std::string display = startXvfb(xvfb, plainServer);
        int rc = display.empty() ? 1 : measure(display, plainServer ? "server without MIT-SHM" : "MIT-SHM server");
        if (xvfb) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
        if (display.empty()) fprintf(stderr, "pmViewBench: no X server (set QV_PM_VIEW or install Xvfb)\n");
        _exit(rc);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main() {
    if (const char *d = getenv("QV_PM_VIEW"); d && *d) return measure(d, d);
    return onOwnServer(false) && onOwnServer(true) ? 0 : 1;
}
