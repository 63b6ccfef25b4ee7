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

bool isSystemId(LONG id) {
    for (LONG s : kSystemPointers)
        if (s == id) return true;
    return false;
}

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

HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL) {
    if (!isSystemId(iptr)) return 0;
    HPOINTER found = 0;
    handles().forEach(Kind::Pointer, [&](Object *o) {
        PointerObj *p = static_cast<PointerObj *>(o);
        if (p->system && p->id == ULONG(iptr)) found = p->handle;
    });
    return found ? found : makePointer(ULONG(iptr), true);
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

BOOL WinSetPointer(HWND, HPOINTER hptrNew) {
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
