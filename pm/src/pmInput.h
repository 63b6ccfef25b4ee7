/*
** pmInput.h: pointer position, capture, focus, activation and the
** synchronous key state.  The key state changes when an input message is
** retrieved (not when it is injected), so WinGetKeyState answers as of the
** message being processed.
*/
#ifndef QVPM_INPUT_H
#define QVPM_INPUT_H

#include "pmCore.h"

namespace qvpm {

struct InputState {
    POINTL pointer{0, 0};     /* desktop position now */
    HWND capture = 0;
    HWND focus = 0;
    HWND active = 0;          /* the active frame */
    uint16_t keys[256] = {};  /* synchronous: 0x8000 down, 0x0001 toggled */
    uint16_t phys[256] = {};  /* as injected */
    HPOINTER shape = 0;
    ULONG accelHits = 0;
    std::vector<USHORT> charsDown; /* character-only keys held (no virtual key) */
};

inline InputState &inputState() { return *world().input; }
void applyKeyState(int vk, bool down);
/* Make frame the active one (0: none), sending WM_ACTIVATE and WM_SETFOCUS. */
void activateFrame(HWND frame);
void forgetInputWindow(HWND hwnd);

} // namespace qvpm

#endif
