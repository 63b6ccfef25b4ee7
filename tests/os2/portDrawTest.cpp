/*
** portDrawTest.cpp: the port's figure calls over the window-system layer's
** fast paths against its general ones.  Each case draws one Xlib figure
** twice on the same noisy pixmap, once as usual and once with
** QvpmDrvGeneralPaths (every figure scanned and merged into spans, every
** code evaluated pixel by pixel), and the two must agree in every pixel:
** rectangles filled and outlined, full and partial arcs, thin and wide
** lines, under every GC function and fill style (solid, stippled, opaque
** stippled, tiled), at depths 1 and 24, inside the pixmap and over its
** edges.  Also drawing over child windows (on the root and on a window),
** and XChangeGC over the GC record.
*/
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pixelDiff.h"
#include "portStandIns.h"
#include "qvpmDriver.h"

namespace {

constexpr int kW = 37, kH = 23; /* odd sizes: no row is a whole number of words */

/* Deterministic pixels, a third of them black so 1-bit pixmaps get both values. */
void fillNoise(Display *display, Pixmap pixmap, int depth, uint32_t seed) {
    XGCValues v;
    GC gc = XCreateGC(display, pixmap, 0, &v);
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            seed = seed * 1103515245u + 12345u;
            uint32_t pixel = (seed >> 8) % 3 == 0 ? 0 : (seed >> 8) & 0xffffff;
            XSetForeground(display, gc, depth == 1 ? pixel & 1 : pixel);
            XFillRectangle(display, pixmap, gc, x, y, 1, 1);
        }
    XFreeGC(display, gc);
}

std::vector<ULONG> pels(Pixmap pixmap) {
    std::vector<ULONG> v;
    for (LONG y = 0; y < kH; y++)
        for (LONG x = 0; x < kW; x++) v.push_back(QvpmDrvBitmapPel(OS2_DRAWABLE(pixmap)->handle, x, y));
    return v;
}

/* The GC a case draws with: function, fill style and line width over
** the defaults, a stipple and a tile for the styles that use them. */
struct Style {
    int function, fillStyle, lineWidth;
};

/* 5 x 3 stipple bits, rows of one byte, least significant bit first. */
const char kStippleBits[] = {0x15, 0x0a, 0x13};

using Figure = std::function<void(Display *, Drawable, GC)>;

/* The pixmaps every case starts from, made once a depth: the noisy
** destination, the tile and the stipple. */
struct Sources {
    Pixmap noise, tile, stipple;
};

const Sources &sources(int depth) {
    static Sources made[2];
    Sources &s = made[depth == 1 ? 0 : 1];
    if (s.noise == None) {
        Display *display = StandInDisplay();
        QvpmDrvGeneralPaths(TRUE);
        s.noise = Qv_GetPixmap(display, None, kW, kH, depth);
        s.tile = Qv_GetPixmap(display, None, 6, 4, depth);
        fillNoise(display, s.noise, depth, 7);
        fillNoise(display, s.tile, depth, 99);
        s.stipple = XCreateBitmapFromData(display, None, kStippleBits, 5, 3);
        QvpmDrvGeneralPaths(FALSE);
    }
    return s;
}

/* The first pixel where the fast and general paths differ, "" if none. */
std::string compare(int depth, const Style &style, const Figure &figure) {
    Display *display = StandInDisplay();
    const Sources &from = sources(depth);
    Pixmap target = Qv_GetPixmap(display, None, kW, kH, depth);
    GC copy = XCreateGC(display, target, 0, NULL);
    XGCValues v;
    v.function = style.function;
    v.fill_style = style.fillStyle;
    v.line_width = style.lineWidth;
    v.foreground = depth == 1 ? 1 : 0x3399c6;
    v.background = depth == 1 ? 0 : 0xc01080;
    v.stipple = from.stipple;
    v.tile = from.tile;
    v.ts_x_origin = 3;
    v.ts_y_origin = 1;
    std::vector<ULONG> out[2];
    for (int general = 0; general < 2; general++) {
        GC gc = XCreateGC(display, target,
                          GCFunction | GCFillStyle | GCLineWidth | GCForeground | GCBackground | GCStipple | GCTile |
                              GCTileStipXOrigin | GCTileStipYOrigin,
                          &v);
        QvpmDrvGeneralPaths(TRUE);
        XCopyArea(display, from.noise, target, copy, 0, 0, kW, kH, 0, 0);
        QvpmDrvGeneralPaths(general ? TRUE : FALSE);
        figure(display, target, gc);
        QvpmDrvGeneralPaths(FALSE);
        out[general] = pels(target);
        XFreeGC(display, gc);
    }
    XFreeGC(display, copy);
    Qv_FreePixmap(display, target);
    return firstDifference(out[0], out[1], kW);
}

/* Each figure inside the pixmap and over its edges. */
struct Case {
    const char *name;
    Figure draw;
};

const Case kFigures[] = {
    {"fill rectangle", [](Display *d, Drawable p, GC gc) { XFillRectangle(d, p, gc, 3, 2, 27, 17); }},
    {"fill rectangle over edges", [](Display *d, Drawable p, GC gc) { XFillRectangle(d, p, gc, -5, 14, 60, 20); }},
    {"fill rectangles",
     [](Display *d, Drawable p, GC gc) {
         XRectangle r[3] = {{1, 1, 9, 9}, {12, 3, 10, 10}, {30, -2, 10, 30}};
         XFillRectangles(d, p, gc, r, 3);
     }},
    {"draw rectangle", [](Display *d, Drawable p, GC gc) { XDrawRectangle(d, p, gc, 3, 2, 27, 17); }},
    {"draw rectangle over edges", [](Display *d, Drawable p, GC gc) { XDrawRectangle(d, p, gc, -3, 5, 45, 30); }},
    {"draw small rectangle", [](Display *d, Drawable p, GC gc) { XDrawRectangle(d, p, gc, 10, 10, 2, 1); }},
    {"fill oval", [](Display *d, Drawable p, GC gc) { XFillArc(d, p, gc, 4, 3, 25, 15, 0, 360 * 64); }},
    {"fill oval over edges", [](Display *d, Drawable p, GC gc) { XFillArc(d, p, gc, 20, -6, 30, 20, 0, 360 * 64); }},
    {"fill small oval", [](Display *d, Drawable p, GC gc) { XFillArc(d, p, gc, 9, 9, 9, 9, 0, 360 * 64); }},
    {"fill pie slice", [](Display *d, Drawable p, GC gc) { XFillArc(d, p, gc, 4, 3, 25, 15, 30 * 64, 200 * 64); }},
    {"fill chord",
     [](Display *d, Drawable p, GC gc) {
         XGCValues v;
         v.arc_mode = ArcChord;
         XChangeGC(d, gc, GCArcMode, &v);
         XFillArc(d, p, gc, 4, 3, 25, 15, -60 * 64, -150 * 64);
     }},
    {"draw oval", [](Display *d, Drawable p, GC gc) { XDrawArc(d, p, gc, 4, 3, 25, 15, 0, 360 * 64); }},
    {"draw arc over edges", [](Display *d, Drawable p, GC gc) { XDrawArc(d, p, gc, -8, 4, 30, 30, 45 * 64, 270 * 64); }},
    {"draw lines",
     [](Display *d, Drawable p, GC gc) {
         XDrawLine(d, p, gc, -4, 6, 50, 6);   /* a row through both sides */
         XDrawLine(d, p, gc, 8, -3, 8, 40);   /* a column */
         XDrawLine(d, p, gc, 2, 2, 33, 20);   /* diagonal */
         XDrawLine(d, p, gc, 30, 1, 14, 21);  /* steep, the other way */
     }},
    {"draw polyline",
     [](Display *d, Drawable p, GC gc) {
         XPoint pts[5] = {{2, 2}, {34, 2}, {34, 20}, {2, 20}, {2, 2}};
         XDrawLines(d, p, gc, pts, 5, CoordModeOrigin);
     }},
};

const int kFillStyles[] = {FillSolid, FillStippled, FillOpaqueStippled, FillTiled};
const int kDepths[] = {1, 24};

} // namespace

TEST(PortDrawTest, FiguresAgreeForEveryFunctionFillStyleDepthAndClip) {
    for (int depth : kDepths)
        for (int fillStyle : kFillStyles)
            for (int function = GXclear; function <= GXset; function++)
                for (int width : {0, 3})
                    for (const Case &c : kFigures) {
                        std::string diff = compare(depth, Style{function, fillStyle, width}, c.draw);
                        EXPECT_EQ(diff, "") << c.name << ": depth " << depth << " fill style " << fillStyle
                                            << " function " << function << " width " << width;
                    }
}

/* On the root, a GC that includes inferiors draws over the windows (as a
** rubber-band line there must show); one that clips by children draws on
** the screen's own pixels, under them. */
TEST(PortDrawTest, RootDrawingIncludesInferiorsWhenTheGCAsks) {
    Display *display = StandInDisplay();
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, "QvChild", "", WS_VISIBLE, 100, 100, 200, 100, 0, HWND_TOP, 0,
                                nullptr, nullptr);
    ASSERT_NE(hwnd, 0u);
    HPS hps = WinGetPS(hwnd);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL all{0, 0, 200, 100};
    WinFillRect(hps, &all, 0xffffff);
    WinReleasePS(hps);
    OS2Drawable rootRecord;
    memset(&rootRecord, 0, sizeof rootRecord);
    rootRecord.kind = OS2_CHILD;
    rootRecord.handle = HWND_DESKTOP;
    Drawable root = OS2_XID(&rootRecord);
    LONG H = OS2Screen.height;
    struct {
        int mode;
        ULONG overWindow; /* the pixel the line leaves over the window */
    } cases[] = {{ClipByChildren, 0xffffff}, {IncludeInferiors, 0x0000ff}};
    LONG row = 150; /* a PM row through the window, one a case */
    for (const auto &c : cases) {
        int y = int(H - 1 - row);
        XGCValues v;
        v.foreground = 0x0000ff;
        v.subwindow_mode = c.mode;
        GC gc = XCreateGC(display, root, GCForeground | GCSubwindowMode, &v);
        XDrawLine(display, root, gc, 20, y, 400, y);
        EXPECT_EQ(QvpmDrvDesktopPel(50, row), 0x0000ffu) << "mode " << c.mode << ": beside the window";
        EXPECT_EQ(QvpmDrvDesktopPel(150, row), c.overWindow) << "mode " << c.mode << ": over the window";
        XFreeGC(display, gc);
        row++;
    }
    WinDestroyWindow(hwnd);
}

/* A white window at PM (x, y) of cx x cy, inside parent. */
HWND whiteWindow(HWND parent, LONG x, LONG y, LONG cx, LONG cy) {
    HWND hwnd = WinCreateWindow(parent, "QvChild", "", WS_VISIBLE, x, y, cx, cy, 0, HWND_TOP, 0, nullptr, nullptr);
    HPS hps = WinGetPS(hwnd);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL all{0, 0, cx, cy};
    WinFillRect(hps, &all, 0xffffff);
    WinReleasePS(hps);
    return hwnd;
}

/* Pixels of colour c the screen shows on PM row y from x0 to x1, every
** other pixel (each read composes the screen). */
int countPels(LONG y, LONG x0, LONG x1, ULONG c) {
    int n = 0;
    for (LONG x = x0; x < x1; x += 2) n += QvpmDrvDesktopPel(x, y) == c;
    return n;
}

/* Lines and boxes, on the root and on a window with a child: a GC that
** includes inferiors draws over the child windows, one that clips by
** children leaves them as they are; beside them both draw. */
TEST(PortDrawTest, FiguresIncludeInferiorsWhenTheGCAsks) {
    Display *display = StandInDisplay();
    const ULONG blue = 0x0000ff;
    LONG H = OS2Screen.height;
    /* the root's child at PM (100, 100); a parent at PM (400, 400), 300 x
    ** 100, its child at (100, 20) in it */
    HWND onRoot = whiteWindow(HWND_DESKTOP, 100, 100, 200, 100);
    HWND parent = whiteWindow(HWND_DESKTOP, 400, 400, 300, 100);
    HWND child = whiteWindow(parent, 100, 20, 100, 60);
    ASSERT_TRUE(onRoot && parent && child);
    OS2Drawable rootRecord, parentRecord;
    memset(&rootRecord, 0, sizeof rootRecord);
    rootRecord.kind = OS2_CHILD;
    rootRecord.handle = HWND_DESKTOP;
    parentRecord = rootRecord;
    parentRecord.handle = parent;
    struct Target {
        const char *name;
        Drawable d;
        LONG height, left, bottom; /* the drawable's height and PM place on the screen */
        RECTL over, beside;        /* screen rectangles over the child and beside it (x only used) */
    } targets[] = {
        {"root", OS2_XID(&rootRecord), H, 0, 0, {100, 100, 300, 200}, {20, 100, 100, 200}},
        {"window", OS2_XID(&parentRecord), 100, 400, 400, {500, 420, 600, 480}, {410, 420, 490, 480}},
    };
    struct Figure {
        const char *name;
        std::function<void(Drawable, GC, int x, int y)> draw;
    } figures[] = {
        {"line", [&](Drawable d, GC gc, int x, int y) { XDrawLine(display, d, gc, x, y, x + 280, y); }},
        {"box", [&](Drawable d, GC gc, int x, int y) { XFillRectangle(display, d, gc, x, y - 4, 280, 8); }},
    };
    for (const Target &t : targets) {
        int row = 0; /* each case draws on rows of its own */
        for (const Figure &f : figures)
            for (int mode : {ClipByChildren, IncludeInferiors}) {
                LONG pmRow = t.over.yBottom + 8 + 12 * row++; /* screen row through the child */
                auto over = [&] { return countPels(pmRow, t.over.xLeft, t.over.xRight, blue); };
                auto beside = [&] { return countPels(pmRow, t.beside.xLeft, t.beside.xRight, blue); };
                int before = over(), besideBefore = beside();
                XGCValues v;
                v.foreground = blue;
                v.subwindow_mode = mode;
                GC gc = XCreateGC(display, t.d, GCForeground | GCSubwindowMode, &v);
                f.draw(t.d, gc, int(t.beside.xLeft - t.left), int(t.height - 1 - (pmRow - t.bottom)));
                XFreeGC(display, gc);
                std::string what = std::string(f.name) + " on the " + t.name + ", mode " + std::to_string(mode);
                EXPECT_GT(beside(), besideBefore) << what << ": beside the child";
                if (mode == IncludeInferiors)
                    EXPECT_GT(over(), before) << what << ": over the child";
                else
                    EXPECT_EQ(over(), before) << what << ": the child is left alone";
            }
    }
    for (HWND h : {child, parent, onRoot}) WinDestroyWindow(h);
}

/* XChangeGC takes the fields its mask names and leaves the others, and a
** later XChangeGC of the clip mask drops a clip region as XSetClipMask does. */
TEST(PortDrawTest, ChangeGCTakesTheMaskedFields) {
    Display *display = StandInDisplay();
    XGCValues v;
    v.foreground = 0x123456;
    v.line_width = 4;
    GC gc = XCreateGC(display, None, GCForeground | GCLineWidth, &v);
    XGCValues change;
    memset(&change, 0xff, sizeof change);
    change.function = GXxor;
    change.fill_style = FillOpaqueStippled;
    change.subwindow_mode = IncludeInferiors;
    change.dashes = 7;
    XChangeGC(display, gc, GCFunction | GCFillStyle | GCSubwindowMode | GCDashList, &change);
    EXPECT_EQ(gc->function, GXxor);
    EXPECT_EQ(gc->fill_style, FillOpaqueStippled);
    EXPECT_EQ(gc->subwindow_mode, IncludeInferiors);
    EXPECT_EQ(gc->dashes, 7);
    EXPECT_EQ(gc->foreground, 0x123456u) << "fields outside the mask stay";
    EXPECT_EQ(gc->line_width, 4);
    EXPECT_EQ(gc->background, 0xffffffu);
    EXPECT_EQ(gc->arc_mode, ArcPieSlice);

    QvRegion region = QvCreateRegion();
    XRectangle r = {0, 0, 5, 5};
    QvUnionRectWithRegion(&r, region, region);
    QvSetRegion(display, gc, region);
    ASSERT_NE(OS2_GC_CLIP_REGION(gc), nullptr);
    change.clip_mask = None;
    XChangeGC(display, gc, GCClipMask, &change);
    EXPECT_EQ(OS2_GC_CLIP_REGION(gc), nullptr) << "a new clip mask ends the clip region";
    XChangeGC(display, gc, 0, NULL);
    EXPECT_EQ(gc->function, GXxor) << "an empty mask changes nothing";
    QvDestroyRegion(region);
    XFreeGC(display, gc);
}
