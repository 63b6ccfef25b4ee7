/*
** portDrawBench.cpp: the port's figure calls on many small figures, as a
** canvas redraw makes them: 10^4 boxes of 10 x 10 pixels on a 1000 x 1000
** pixmap of the screen's depth, drawn one Xlib call a box (filled and
** outlined rectangles, filled and outlined full ellipses, thin diagonal
** lines) and all in one XFillRectangles call.  The floor is the plain fill
** of the window-system layer, WinFillRect of the same boxes on the same
** bitmap.  After the usual output one table line per call gives its time a
** box against the floor's.  Built when Google Benchmark is installed; never
** run as a test.
*/
#include "benchRun.h"

#include "portStandIns.h"
#include "qvpmDriver.h"

namespace {

constexpr int kSide = 1000, kBox = 10, kBoxes = 10000;

/* The boxes: a 100 x 100 grid of 10 x 10 cells, each box one pixel short
** of its cell so neighbours do not touch. */
std::vector<XRectangle> boxes() {
    std::vector<XRectangle> v;
    for (int i = 0; i < kBoxes; i++)
        v.push_back({short((i % 100) * kBox), short((i / 100) * kBox), kBox - 1, kBox - 1});
    return v;
}

/* A pixmap of the screen's depth and a GC drawing red with GXcopy. */
struct Canvas {
    Canvas() {
        display = StandInDisplay();
        pixmap = Qv_GetPixmap(display, None, kSide, kSide, 24);
        XGCValues v;
        v.foreground = 0xff0000;
        gc = XCreateGC(display, pixmap, GCForeground, &v);
    }
    ~Canvas() {
        XFreeGC(display, gc);
        Qv_FreePixmap(display, pixmap);
    }
    Display *display;
    Pixmap pixmap;
    GC gc;
    std::vector<XRectangle> rects = boxes();
};

/* One call a box, made by draw(canvas, box). */
template <class F>
void perBox(benchmark::State &st, F draw) {
    Canvas c;
    for (auto _ : st)
        for (const XRectangle &r : c.rects) draw(c, r);
    st.SetItemsProcessed(st.iterations() * kBoxes);
}

void BM_XFillRectangle(benchmark::State &st) {
    perBox(st, [](Canvas &c, const XRectangle &r) { XFillRectangle(c.display, c.pixmap, c.gc, r.x, r.y, r.width, r.height); });
}
BENCHMARK(BM_XFillRectangle);

void BM_XDrawRectangle(benchmark::State &st) {
    perBox(st, [](Canvas &c, const XRectangle &r) {
        XDrawRectangle(c.display, c.pixmap, c.gc, r.x, r.y, r.width - 1, r.height - 1);
    });
}
BENCHMARK(BM_XDrawRectangle);

void BM_XFillArc(benchmark::State &st) {
    perBox(st, [](Canvas &c, const XRectangle &r) {
        XFillArc(c.display, c.pixmap, c.gc, r.x, r.y, r.width, r.height, 0, 360 * 64);
    });
}
BENCHMARK(BM_XFillArc);

void BM_XDrawArc(benchmark::State &st) {
    perBox(st, [](Canvas &c, const XRectangle &r) {
        XDrawArc(c.display, c.pixmap, c.gc, r.x, r.y, r.width - 1, r.height - 1, 0, 360 * 64);
    });
}
BENCHMARK(BM_XDrawArc);

void BM_XDrawLine(benchmark::State &st) {
    perBox(st, [](Canvas &c, const XRectangle &r) {
        XDrawLine(c.display, c.pixmap, c.gc, r.x, r.y, r.x + r.width - 1, r.y + r.height - 1);
    });
}
BENCHMARK(BM_XDrawLine);

/* All the boxes in one call. */
void BM_XFillRectangles(benchmark::State &st) {
    Canvas c;
    for (auto _ : st) XFillRectangles(c.display, c.pixmap, c.gc, c.rects.data(), kBoxes);
    st.SetItemsProcessed(st.iterations() * kBoxes);
}
BENCHMARK(BM_XFillRectangles);

/* The floor: the window-system layer's plain fill of the same boxes. */
void BM_WinFillRectFloor(benchmark::State &st) {
    Canvas c;
    HPS hps = OS2_DRAWABLE(c.pixmap)->hps;
    std::vector<RECTL> pm;
    for (const XRectangle &r : c.rects)
        pm.push_back({r.x, kSide - r.y - r.height, r.x + r.width, kSide - r.y});
    for (auto _ : st)
        for (const RECTL &r : pm) WinFillRect(hps, &r, 0xff0000);
    st.SetItemsProcessed(st.iterations() * kBoxes);
}
BENCHMARK(BM_WinFillRectFloor);

/* ---- the ratio table ---- */

const char *const kPaths[] = {"BM_XFillRectangle", "BM_XFillRectangles", "BM_XDrawRectangle",
                              "BM_XFillArc",       "BM_XDrawArc",        "BM_XDrawLine"};
const char kFloor[] = "BM_WinFillRectFloor";

void printTable(const std::map<std::string, double> &t) {
    auto f = t.find(kFloor);
    if (f == t.end() || f->second <= 0) return;
    std::printf("\n| path | ratio to its floor | goal |\n|---|---|---|\n");
    for (const char *path : kPaths) {
        auto a = t.find(path);
        if (a == t.end()) continue;
        /* times are per iteration of kBoxes figures, in nanoseconds */
        std::printf("| %s, 10^4 10x10 figures (%.0f ns a box) vs WinFillRect (%.0f ns) | %.2fx | %s |\n", path + 3,
                    a->second / kBoxes, f->second / kBoxes, a->second / f->second,
                    std::strstr(path, "Fill") && std::strstr(path, "Rect") ? "at most 3x" : "report");
    }
}

} // namespace

int main(int argc, char **argv) { return runBenchmarks(argc, argv, "5", printTable); }
