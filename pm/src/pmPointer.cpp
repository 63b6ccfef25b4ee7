/*
** pmPointer.cpp: system pointers (one shared handle per SPTR_ id), pointers
** loaded from the resource table, and the pointer shape now showing.
*/
#include "pmPointer.h"

#include "pmInput.h"

namespace qvpm {

namespace {

const LONG kSystemPointers[] = {
    SPTR_ARROW,   SPTR_TEXT,    SPTR_WAIT,   SPTR_SIZE,           SPTR_MOVE,
    SPTR_SIZENWSE, SPTR_SIZENESW, SPTR_SIZEWE, SPTR_SIZENS,       SPTR_APPICON,
    SPTR_ICONINFORMATION, SPTR_ICONQUESTION, SPTR_ICONERROR, SPTR_ICONWARNING,
    SPTR_ILLEGAL, SPTR_CPTR,
};

constexpr int kSystemCount = int(sizeof kSystemPointers / sizeof kSystemPointers[0]);

/* The place of a system pointer id in kSystemPointers, or -1. */
int systemIndex(LONG id) {
    for (int i = 0; i < kSystemCount; i++)
        if (kSystemPointers[i] == id) return i;
    return -1;
}

/* The handle of each system pointer found last: every pointer message asks
** for the arrow.  Checked before use, since a new world starts its handles
** afresh. */
HPOINTER knownSystem[kSystemCount];

HPOINTER makePointer(ULONG id, bool system) {
    auto p = std::make_unique<PointerObj>();
    p->id = id;
    p->system = system;
    return handles().add(std::move(p));
}

} // namespace
} // namespace qvpm

using namespace qvpm;

extern "C" {

QVPM_HOT HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL) {
    int index = systemIndex(iptr);
    if (index < 0) return 0;
    HPOINTER known = knownSystem[index];
    PointerObj *k = known ? lookup<PointerObj>(known) : nullptr;
    if (k && k->system && k->id == ULONG(iptr)) return known;
    HPOINTER found = 0;
    handles().forEach(Kind::Pointer, [&](Object *o) {
        PointerObj *p = static_cast<PointerObj *>(o);
        if (p->system && p->id == ULONG(iptr)) found = p->handle;
    });
    return knownSystem[index] = found ? found : makePointer(ULONG(iptr), true);
}

HPOINTER WinLoadPointer(HWND, HMODULE, ULONG idres) {
    return pointerResource(idres) ? makePointer(idres, false) : 0;
}

BOOL WinDestroyPointer(HPOINTER hptr) {
    PointerObj *p = lookup<PointerObj>(hptr);
    if (!p || p->system) return FALSE;
    if (inputState().shape == hptr) inputState().shape = 0;
    handles().remove(hptr);
    return TRUE;
}

QVPM_HOT BOOL WinSetPointer(HWND, HPOINTER hptrNew) {
    if (hptrNew && !lookup<PointerObj>(hptrNew)) return FALSE;
    inputState().shape = hptrNew;
    return TRUE;
}

HPOINTER WinQueryPointer(HWND) { return inputState().shape; }

ULONG QvpmDrvPointerId(HPOINTER hptr) {
    PointerObj *p = lookup<PointerObj>(hptr);
    return p ? p->id : 0;
}

ULONG QvpmDrvPointerShape(void) { return QvpmDrvPointerId(inputState().shape); }

} // extern "C"
