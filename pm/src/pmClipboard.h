/*
** pmClipboard.h: clipboard state.  One text format is kept, either as a
** copy of the text or as delayed rendering registered by the owner.
*/
#ifndef QVPM_CLIPBOARD_H
#define QVPM_CLIPBOARD_H

#include "pmCore.h"

namespace qvpm {

struct ClipboardState {
    ~ClipboardState(); /* frees the shared blocks still held */
    bool open = false;
    bool rendering = false;    /* inside WM_RENDERFMT: the owner may set data */
    HWND owner = 0;
    bool hasText = false;      /* CF_TEXT registered */
    bool delayed = false;      /* registered without data: render on demand */
    uintptr_t data = 0;        /* what WinQueryClipbrdData returns */
    std::string foreignText;   /* text put by another program */
    std::vector<void *> shared; /* DosAllocSharedMem blocks, freed with the data they hold */
};

ClipboardState &clipboard();
void forgetClipboardWindow(HWND hwnd);

} // namespace qvpm

#endif
