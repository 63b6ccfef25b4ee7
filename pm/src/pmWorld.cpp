/*
** pmWorld.cpp: creation and replacement of the World, the handle table,
** the configuration read from the environment, the clock and the snapshot
** written at process exit when QV_PM_SNAPSHOT is set.
*/
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "pmClipboard.h"
#include "pmFont.h"
#include "pmFrame.h"
#include "pmInput.h"
#include "pmQueue.h"
#include "pmShell.h"
#include "pmView.h"
#include "pmWindow.h"

namespace qvpm {

namespace {

std::unique_ptr<World> gWorld;
bool gSnapshotHooked = false;

QvpmConfig envConfig() {
    QvpmConfig c{1024, 768, 24, 120};
    if (const char *s = getenv("QV_PM_SCREEN")) {
        int w = 0, h = 0;
        if (sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384) {
            c.cxScreen = w;
            c.cyScreen = h;
        }
    }
    if (const char *d = getenv("QV_PM_DEPTH"))
        if (atoi(d) == 8) c.depth = 8;
    return c;
}

QvpmConfig sanitise(QvpmConfig c) {
    if (c.cxScreen <= 0 || c.cyScreen <= 0) c.cxScreen = 1024, c.cyScreen = 768;
    if (c.depth != 8) c.depth = 24;
    if (c.fontRes <= 0) c.fontRes = 120;
    return c;
}

void snapshotAtExit() {
    const char *path = getenv("QV_PM_SNAPSHOT");
    if (path && *path && gWorld) QvpmDrvWritePng(path);
}

} // namespace

LHANDLE HandleTable::add(std::unique_ptr<Object> o, LHANDLE fixed) {
    LHANDLE h = fixed ? fixed : LHANDLE((next_++ << 8) | uint8_t(o->kind));
    o->handle = h;
    forget(h);
    objs_[h] = std::move(o);
    return h;
}

/* The lookup behind find when h is not in its recent slot: the object of
** kind k under h, or null; a found object takes the slot. */
Object *HandleTable::findSlow(LHANDLE h, Kind k) const {
    auto it = objs_.find(h);
    if (it == objs_.end() || it->second->kind != k) return nullptr;
    recent_[recentSlot(h)] = Recent{h, it->second.get()};
    return it->second.get();
}

void HandleTable::forget(LHANDLE h) {
    Recent &r = recent_[recentSlot(h)];
    if (r.handle == h) r = Recent{};
}

void HandleTable::remove(LHANDLE h) {
    forget(h);
    objs_.erase(h);
}

uint64_t monoMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

/* The system's coarse monotonic clock in milliseconds: a read of a few
** nanoseconds where the fine clock costs five times as much, and every input
** message reads it.  Its tick (a few milliseconds) is finer than the ms count
** of the system this layer stands in for. */
static uint64_t coarseMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000;
}

ULONG nowMs() { return ULONG(coarseMs() - world().startMs); }

World::World() = default;
World::~World() = default;

static void buildWorld(World &w, const QvpmConfig &cfg) {
    w.cfg = cfg;
    w.startMs = coarseMs();
    w.queue = std::make_unique<QueueState>();
    w.input = std::make_unique<InputState>();
    w.clip = std::make_unique<ClipboardState>();
    w.fonts = std::make_unique<FontState>();
    w.shell = std::make_unique<ShellState>();
    auto desk = std::make_unique<Window>();
    Window *d = desk.get();
    w.handles.add(std::move(desk), HWND_DESKTOP);
    d->style = WS_VISIBLE;
    d->cx = cfg.cxScreen;
    d->cy = cfg.cyScreen;
    d->surface.reset(d->cx, d->cy, 32);
    w.desktop = d;
}

World *gWorldNow = nullptr;

World &firstWorld() {
    if (!gWorldNow) rebuildWorld(nullptr);
    return *gWorldNow;
}

void rebuildWorld(const QvpmConfig *cfg) {
    gWorldNow = nullptr;
    gWorld.reset();
    gWorld = std::make_unique<World>();
    gWorldNow = gWorld.get();
    buildWorld(*gWorld, sanitise(cfg ? *cfg : envConfig()));
    registerFrameClasses();
    gWorld->desktop->surface.fill(uint32_t(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0)));
    gWorld->desktop->proc = WinDefWindowProc;
    noteScreenChange();
    if (!gSnapshotHooked) {
        gSnapshotHooked = true;
        atexit(snapshotAtExit);
    }
}

} // namespace qvpm

extern "C" {

void QvpmDrvReset(const QvpmConfig *cfg) { qvpm::rebuildWorld(cfg); }

void QvpmDrvQueryConfig(QvpmConfig *cfg) {
    if (cfg) *cfg = qvpm::world().cfg;
}

} // extern "C"
