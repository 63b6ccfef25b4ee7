/*
** pmClipboard.cpp: the clipboard with delayed rendering, as one program
** (this process) and the simulated other program of the driver see it.
**
** Data given with CFI_POINTER is a pointer to NUL-terminated text that the
** clipboard then holds.  Registering CF_TEXT with data 0 means delayed
** rendering: the first WinQueryClipbrdData sends WM_RENDERFMT to the
** owner, which answers with WinSetClipbrdData.  WinEmptyClipbrd by this
** process sends no WM_DESTROYCLIPBOARD (its own empty is no loss it needs
** telling about); QvpmDrvClipEmpty, another program's empty, does.
*/
#include "pmClipboard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pmWindow.h"

namespace qvpm {

ClipboardState &clipboard() { return *world().clip; }

void forgetClipboardWindow(HWND hwnd) {
    ClipboardState &c = clipboard();
    if (c.owner == hwnd) {
        c.owner = 0;
        if (c.delayed) c.hasText = c.delayed = false;
    }
}

ClipboardState::~ClipboardState() {
    for (void *p : shared) std::free(p);
}

namespace {

/* The clipboard owns data given to it: a shared block is freed on empty. */
void emptyData(ClipboardState &c) {
    void *block = reinterpret_cast<void *>(c.data);
    auto it = std::find(c.shared.begin(), c.shared.end(), block);
    if (block && it != c.shared.end()) {
        std::free(block);
        c.shared.erase(it);
    }
    c.hasText = c.delayed = false;
    c.data = 0;
    c.foreignText.clear();
}

/* The text pointer, rendering a delayed format first. */
const char *currentText(ClipboardState &c) {
    if (!c.hasText) return nullptr;
    if (c.delayed && c.owner) {
        c.rendering = true;
        WinSendMsg(c.owner, WM_RENDERFMT, MPFROMLONG(CF_TEXT), 0);
        c.rendering = false;
    }
    if (c.delayed) return nullptr;
    return reinterpret_cast<const char *>(c.data);
}

} // namespace
} // namespace qvpm

using namespace qvpm;

extern "C" {

BOOL WinOpenClipbrd(HAB) {
    ClipboardState &c = clipboard();
    if (c.open) return FALSE;
    c.open = true;
    return TRUE;
}

BOOL WinCloseClipbrd(HAB) {
    ClipboardState &c = clipboard();
    if (!c.open) return FALSE;
    c.open = false;
    return TRUE;
}

BOOL WinEmptyClipbrd(HAB) {
    ClipboardState &c = clipboard();
    if (!c.open) return FALSE;
    emptyData(c);
    c.owner = 0;
    return TRUE;
}

BOOL WinSetClipbrdData(HAB, uintptr_t ulData, ULONG fmt, ULONG) {
    ClipboardState &c = clipboard();
    if (!(c.open || c.rendering) || fmt != CF_TEXT) return FALSE;
    if (c.data != ulData) emptyData(c);
    c.hasText = true;
    c.delayed = ulData == 0;
    c.data = ulData;
    c.foreignText.clear();
    return TRUE;
}

uintptr_t WinQueryClipbrdData(HAB, ULONG fmt) {
    ClipboardState &c = clipboard();
    if (!c.open || fmt != CF_TEXT) return 0;
    return reinterpret_cast<uintptr_t>(currentText(c));
}

BOOL WinSetClipbrdOwner(HAB, HWND hwnd) {
    ClipboardState &c = clipboard();
    if (!c.open || (hwnd && !findWindow(hwnd))) return FALSE;
    c.owner = hwnd;
    return TRUE;
}

HWND WinQueryClipbrdOwner(HAB) { return clipboard().owner; }

BOOL QvpmDrvClipPutText(const char *text) {
    ClipboardState &c = clipboard();
    HWND old = c.owner;
    emptyData(c);
    c.owner = 0;
    if (old) WinSendMsg(old, WM_DESTROYCLIPBOARD, 0, 0);
    c.foreignText = text ? text : "";
    c.hasText = true;
    c.data = reinterpret_cast<uintptr_t>(c.foreignText.c_str());
    return TRUE;
}

LONG QvpmDrvClipGetText(char *buf, ULONG cb) {
    const char *t = currentText(clipboard());
    if (!t) return -1;
    size_t n = std::strlen(t);
    if (buf && cb) {
        size_t k = n < cb - 1 ? n : cb - 1;
        std::memcpy(buf, t, k);
        buf[k] = 0;
    }
    return LONG(n);
}

BOOL QvpmDrvClipEmpty(void) {
    ClipboardState &c = clipboard();
    HWND old = c.owner;
    emptyData(c);
    c.owner = 0;
    if (old) WinSendMsg(old, WM_DESTROYCLIPBOARD, 0, 0);
    return TRUE;
}

} // extern "C"
