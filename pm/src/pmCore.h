/*
** pmCore.h: the process-wide state of qvpm and the object model behind its
** handles.  Every PM object (window, PS, DC, bitmap, region, palette,
** pointer) is an Object owned by the one HandleTable of the World; handles
** are opaque integers that encode the kind in their low byte, so a handle of
** the wrong kind never resolves.  The World is created on first use and can
** be rebuilt whole by the driver (tests start from a clean desktop).
**
** Everything here belongs to the thread that registered the queue, except
** the posted-message queue, which has its own lock (see pmQueue.h).
*/
#ifndef QVPM_CORE_H
#define QVPM_CORE_H

#include "qvpm.h"
#include "qvpmDriver.h"

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

/* The calls every input event passes through sit side by side in the hot
 * text section, so an event brings fewer instruction-cache lines in. */
#if defined(__GNUC__)
#define QVPM_HOT __attribute__((hot))
#else
#define QVPM_HOT
#endif

namespace qvpm {

enum class Kind : uint8_t { Window = 1, Ps, Dc, Bitmap, Region, Palette, Pointer };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    LHANDLE handle = 0;
};

class HandleTable {
public:
    /* Take ownership of o and give it a fresh handle (or the fixed one). */
    LHANDLE add(std::unique_ptr<Object> o, LHANDLE fixed = 0);
    Object *find(LHANDLE h, Kind k) const {
        const Recent &r = recent_[recentSlot(h)];
        if (h != 0 && h == r.handle) return r.object->kind == k ? r.object : nullptr;
        return findSlow(h, k);
    }
    template <class T> T *get(LHANDLE h) const { return static_cast<T *>(find(h, T::kKind)); }
    void remove(LHANDLE h);
    template <class F> void forEach(Kind k, F f) const {
        for (const auto &e : objs_)
            if (e.second->kind == k) f(e.second.get());
    }

private:
    Object *findSlow(LHANDLE h, Kind k) const;
    std::unordered_map<LHANDLE, std::unique_ptr<Object>> objs_;
    uint64_t next_ = 1;
    /* Objects found lately, one slot per handle serial modulo kRecent: the
    ** windows an event passes through and the PS and bitmap a drawing call
    ** asks for many times over are found here with one compare, without
    ** hashing.  A slot is dropped when its handle is removed or replaced. */
    struct Recent {
        LHANDLE handle = 0;
        Object *object = nullptr;
    };
    static constexpr size_t kRecent = 256;
    static size_t recentSlot(LHANDLE h) { return size_t(h >> 8) & (kRecent - 1); }
    mutable Recent recent_[kRecent];
    void forget(LHANDLE h);
};

struct Window;
struct QueueState;
struct InputState;
struct ClipboardState;
struct FontState;
struct ShellState;

struct WindowClass {
    std::string name;
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG cbWords = 0;
};

struct World {
    World();
    ~World();
    QvpmConfig cfg{};
    uint64_t startMs = 0;
    HandleTable handles;
    std::map<std::string, WindowClass> classes;
    Window *desktop = nullptr;
    size_t oversized = 0; /* windows wider or taller than the screen */
    std::unique_ptr<QueueState> queue;
    std::unique_ptr<InputState> input;
    std::unique_ptr<ClipboardState> clip;
    std::unique_ptr<FontState> fonts;
    std::unique_ptr<ShellState> shell;
};

/* The World now (null before its first use or while it is replaced) and
** the call that builds it from the environment's configuration. */
extern World *gWorldNow;
[[gnu::noinline]] World &firstWorld();
/* The World, created with the environment's configuration on first use. */
inline World &world() { return gWorldNow ? *gWorldNow : firstWorld(); }
/* Replace the World with a fresh one built from cfg (null: environment). */
void rebuildWorld(const QvpmConfig *cfg);
/* Milliseconds since the World was created (the PM system time, which
** stamps messages), on the coarse clock; timers keep the fine one. */
ULONG nowMs();
uint64_t monoMs();

inline HandleTable &handles() { return world().handles; }

/* Run f and give its result, or onError when memory runs out inside it: no
** C++ exception leaves the library through its C interface. */
template <class R, class F>
R guarded(R onError, F &&f) noexcept {
    try {
        return f();
    } catch (const std::bad_alloc &) {
        return onError;
    } catch (const std::length_error &) {
        return onError;
    }
}
template <class T> T *lookup(LHANDLE h) { return world().handles.get<T>(h); }

} // namespace qvpm

#endif
