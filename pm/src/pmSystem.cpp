/*
** pmSystem.cpp: anchor block and queue registration, system values, system
** colours, device capabilities and the clock.  The anchor block is a
** fixed handle: there is one per process.  Frame decoration sizes here are
** the same numbers pmFrame.cpp lays out, so a program computing its client
** area from them gets exactly what the frame draws.
*/
#include <cstring>

#include "pmPs.h"
#include "pmQueue.h"
#include "pmWindow.h"

namespace qvpm {

namespace {

const HAB kAnchorBlock = 0x4ab;

struct SysValue {
    LONG id;
    LONG value;
};

// WinQuerySysValue searches this by id, so order does not matter, and an id left out reads as 0.
// The screen size is not here because it comes from the configuration.
const SysValue kSysValues[] = {
    {SV_SWAPBUTTON, 0},  {SV_DBLCLKTIME, 500},    {SV_CXDBLCLK, 4},      {SV_CYDBLCLK, 4},
    {SV_CXSIZEBORDER, 4}, {SV_CYSIZEBORDER, 4},   {SV_CXBORDER, 1},      {SV_CYBORDER, 1},
    {SV_CXDLGFRAME, 3},  {SV_CYDLGFRAME, 3},      {SV_CYTITLEBAR, 20},   {SV_CXPOINTER, 32},
    {SV_CYPOINTER, 32},  {SV_CXICON, 32},         {SV_CYICON, 32},       {SV_CXMINMAXBUTTON, 20},
    {SV_CYMINMAXBUTTON, 20}, {SV_CMOUSEBUTTONS, 3},
};

struct SysColor {
    LONG index;
    ULONG rgb;
};

// Colours are 0xRRGGBB. The table is searched by index, so rows may stand in any order, but the
// first of two rows with the same index would win.
const SysColor kSysColors[] = {
    {SYSCLR_SHADOWHILITEBGND, 0x808080}, {SYSCLR_SHADOWHILITEFGND, 0xffffff},
    {SYSCLR_SHADOWTEXT, 0x808080},       {SYSCLR_ENTRYFIELD, 0xffffcc},
    {SYSCLR_MENUDISABLEDTEXT, 0x808080}, {SYSCLR_MENUHILITE, 0xffffff},
    {SYSCLR_MENUHILITEBGND, 0x000080},   {SYSCLR_PAGEBACKGROUND, 0xffffff},
    {SYSCLR_FIELDBACKGROUND, 0xc0c0c0},  {SYSCLR_BUTTONLIGHT, 0xffffff},
    {SYSCLR_BUTTONMIDDLE, 0xcccccc},     {SYSCLR_BUTTONDARK, 0x808080},
    {SYSCLR_BUTTONDEFAULT, 0x000000},    {SYSCLR_TITLEBOTTOM, 0x808080},
    {SYSCLR_SHADOW, 0x808080},           {SYSCLR_ICONTEXT, 0xffffff},
    {SYSCLR_DIALOGBACKGROUND, 0xcccccc}, {SYSCLR_HILITEFOREGROUND, 0xffffff},
    {SYSCLR_HILITEBACKGROUND, 0x000080}, {SYSCLR_INACTIVETITLETEXTBGND, 0xcccccc},
    {SYSCLR_ACTIVETITLETEXTBGND, 0x000080}, {SYSCLR_INACTIVETITLETEXT, 0x808080},
    {SYSCLR_ACTIVETITLETEXT, 0xffffff},  {SYSCLR_OUTPUTTEXT, 0x000000},
    {SYSCLR_WINDOWSTATICTEXT, 0x000080}, {SYSCLR_SCROLLBAR, 0xc0c0c0},
    {SYSCLR_BACKGROUND, 0x408080},       {SYSCLR_ACTIVETITLE, 0x000080},
    {SYSCLR_INACTIVETITLE, 0xcccccc},    {SYSCLR_MENU, 0xcccccc},
    {SYSCLR_WINDOW, 0xffffff},           {SYSCLR_WINDOWFRAME, 0x000000},
    {SYSCLR_MENUTEXT, 0x000000},         {SYSCLR_WINDOWTEXT, 0x000000},
    {SYSCLR_TITLETEXT, 0xffffff},        {SYSCLR_ACTIVEBORDER, 0xcccccc},
    {SYSCLR_INACTIVEBORDER, 0xcccccc},   {SYSCLR_APPWORKSPACE, 0xffffe0},
    {SYSCLR_HELPBACKGROUND, 0xffffff},   {SYSCLR_HELPTEXT, 0x000080},
    {SYSCLR_HELPHILITE, 0x008080},
};

/* Device capabilities of the display and of memory DCs compatible with it. */
void fillCaps(LONG *caps) {
    const QvpmConfig &c = world().cfg;
    // Only depth 8 is reported as a palette device; any other depth answers as 24-bit colour
    // below.
    bool pal = c.depth == 8;
    // The caller's array must have room for CAPS_COUNT entries. Clearing it first makes each
    // capability not set below read as 0 instead of stack contents.
    std::memset(caps, 0, sizeof(LONG) * CAPS_COUNT);
    caps[CAPS_FAMILY] = 0;
    caps[CAPS_TECHNOLOGY] = 1;
    caps[CAPS_HEIGHT] = c.cyScreen;
    caps[CAPS_WIDTH] = c.cxScreen;
    // Whole character cells of 8 x 16, the same cell size reported below; a part row or column is
    // dropped. A 1024 x 768 screen gives 128 columns and 48 rows.
    caps[CAPS_HEIGHT_IN_CHARS] = c.cyScreen / 16;
    caps[CAPS_WIDTH_IN_CHARS] = c.cxScreen / 8;
    caps[CAPS_VERTICAL_RESOLUTION] = 2835;
    caps[CAPS_HORIZONTAL_RESOLUTION] = 2835;
    caps[CAPS_CHAR_HEIGHT] = 16;
    caps[CAPS_CHAR_WIDTH] = 8;
    caps[CAPS_COLORS] = pal ? 256 : 16777216;
    caps[CAPS_COLOR_PLANES] = 1;
    // The count is of colour bits, not storage: true-colour surfaces keep a pixel in a 32-bit word
    // whose top byte is unused. It must agree with CAPS_COLORS, as 2 to the 24th is 16777216.
    caps[CAPS_COLOR_BITCOUNT] = pal ? 8 : 24;
    caps[CAPS_COLOR_TABLE_SUPPORT] = CAPS_COLTABL_RGB_8;
    caps[CAPS_MOUSE_BUTTONS] = 3;
    caps[CAPS_FOREGROUND_MIX_SUPPORT] = 0x7fff;
    caps[CAPS_BACKGROUND_MIX_SUPPORT] = 0x7fff;
    caps[CAPS_WINDOW_BYTE_ALIGNMENT] = 1;
    caps[CAPS_BITMAP_FORMATS] = 3;
    caps[CAPS_RASTER_CAPS] = 0x1f;
    caps[CAPS_ADDITIONAL_GRAPHICS] = pal ? CAPS_PALETTE_MANAGER : 0;
    caps[CAPS_PHYS_COLORS] = pal ? 256 : 16777216;
    caps[CAPS_COLOR_INDEX] = pal ? 255 : 15;
    caps[CAPS_GRAPHICS_CHAR_WIDTH] = 8;
    caps[CAPS_GRAPHICS_CHAR_HEIGHT] = 16;
    // Both axes take the one configured font resolution, while the device resolution above stays
    // fixed whatever the configuration says.
    caps[CAPS_HORIZONTAL_FONT_RES] = c.fontRes;
    caps[CAPS_VERTICAL_FONT_RES] = c.fontRes;
    caps[CAPS_LINEWIDTH_THICK] = 2;
}

} // namespace
} // namespace qvpm

using namespace qvpm;

extern "C" {

HAB QvpmGetAnchorBlock(void) {
    world();
    return kAnchorBlock;
}

// A nonzero hmq marks the queue as registered. The first call sets the handle and makes the
// calling thread the owner; later calls on the same queue return that handle and leave the owner
// alone, so repeated registration is harmless. The argument is ignored.
HMQ QvpmRegisterQueue(int) {
    QueueState &q = queue();
    if (!q.hmq) {
        q.hmq = 0x40a;
        q.owner = std::this_thread::get_id();
    }
    return q.hmq;
}

HAB WinInitialize(ULONG) { return QvpmGetAnchorBlock(); }
// Nothing is released here, and any handle is accepted.
BOOL WinTerminate(HAB) { return TRUE; }
HMQ WinCreateMsgQueue(HAB, LONG) { return QvpmRegisterQueue(1); }
// This only compares handles. The queue keeps its handle and owner, so a later WinCreateMsgQueue
// on it returns the same handle again.
BOOL WinDestroyMsgQueue(HMQ hmq) { return hmq == queue().hmq; }

LONG WinQuerySysValue(HWND, LONG id) {
    // The screen size is answered from the configuration before the table is tried, so it agrees
    // with the width and height in fillCaps.
    if (id == SV_CXSCREEN) return world().cfg.cxScreen;
    if (id == SV_CYSCREEN) return world().cfg.cyScreen;
    for (const SysValue &v : kSysValues)
        if (v.id == id) return v.value;
    return 0;
}

LONG WinQuerySysColor(HWND, LONG clr, LONG) {
    for (const SysColor &c : kSysColors)
        if (c.index == clr) return LONG(c.rgb);
    // An unknown index gives 0, which is also black, the true value of SYSCLR_WINDOWTEXT for one,
    // so callers cannot tell the two apart.
    return 0;
}

// The same counter that DosQuerySysInfo returns for QSV_MS_COUNT, so times from the two calls can
// be compared.
QVPM_HOT ULONG WinGetCurrentTime(HAB) { return nowMs(); }

BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray) {
    // The handle must name a device context. A count of 0 succeeds and writes nothing, but the
    // array pointer must still be non-null.
    if (!lookup<DevCtx>(hdc) || lStart < 0 || lCount < 0 || !alArray) return FALSE;
    LONG caps[CAPS_COUNT];
    fillCaps(caps);
    // The full table is built first and the wanted slice copied from it. Entries past the end read
    // as 0 and are no error: starting at CAPS_COUNT - 1 with a count of 3 gives one real value and
    // two zeros.
    for (LONG i = 0; i < lCount; i++) alArray[i] = lStart + i < CAPS_COUNT ? caps[lStart + i] : 0;
    return TRUE;
}

} // extern "C"
