/*
** pmPs.h: presentation spaces, device contexts, bitmaps and palettes.
**
** A PS draws on one target surface: its window's surface (window and
** cached PSs), the desktop's (screen PS), or the bitmap selected into it
** (memory PS; without a bitmap it draws nowhere).  The PS keeps PM's four
** attribute bundles, the current position, arc parameters, path and area
** recording, its colour mode and the local identifiers of fonts and
** pattern bitmaps.
*/
#ifndef QVPM_PS_H
#define QVPM_PS_H

#include "pmCore.h"
#include "pmRaster.h"
#include "pmRegion.h"
#include "pmSurface.h"

#include <map>
#include <memory>

namespace qvpm {

struct Palette : Object {
    static constexpr Kind kKind = Kind::Palette;
    Palette() : Object(Kind::Palette) {}
    std::vector<uint32_t> entries;
    int selections = 0;  /* PSs that have it selected */
    bool changed = true; /* not yet realised since the last change */
};

struct RegionObj : Object {
    static constexpr Kind kKind = Kind::Region;
    RegionObj() : Object(Kind::Region) {}
    Region rgn;
};

struct Bitmap : Object {
    static constexpr Kind kKind = Kind::Bitmap;
    Bitmap() : Object(Kind::Bitmap) {}
    Surface surf;
    int bitCount = 24;   /* as created: 1, 8 or 24 */
    SIZEL dim{0, 0};     /* GpiSetBitmapDimension */
    HPS selectedIn = 0;  /* the one PS it is selected into */
    int setIds = 0;      /* pattern sets using it */
    std::vector<uint32_t> colors; /* 1 and 8 bpp: table for read-back */
};

struct DevCtx : Object {
    static constexpr Kind kKind = Kind::Dc;
    DevCtx() : Object(Kind::Dc) {}
    LONG type = OD_MEMORY;
    HPS ps = 0;         /* associated PS */
};

struct LineAttrs {
    LONG color = CLR_BLACK, back = CLR_BACKGROUND, mix = FM_OVERPAINT, backMix = BM_LEAVEALONE;
    FIXED width = LINEWIDTH_NORMAL;
    LONG geomWidth = 0, type = LINETYPE_SOLID, end = LINEEND_FLAT, join = LINEJOIN_BEVEL;
};
struct AreaAttrs {
    LONG color = CLR_BLACK, back = CLR_BACKGROUND, mix = FM_OVERPAINT, backMix = BM_LEAVEALONE;
    LONG set = LCID_DEFAULT, symbol = PATSYM_SOLID;
    POINTL ref{0, 0};
};
struct CharAttrs {
    LONG color = CLR_BLACK, back = CLR_BACKGROUND, mix = FM_OVERPAINT, backMix = BM_LEAVEALONE;
    LONG set = LCID_DEFAULT, mode = CM_DEFAULT;
    SIZEF box{0, 0}; /* 0: the font's own size */
    POINTL shear{0, 1};
    USHORT align = TA_NORMAL;
};
struct ImageAttrs {
    LONG color = CLR_BLACK, back = CLR_BACKGROUND, mix = FM_OVERPAINT, backMix = BM_LEAVEALONE;
};

/* A logical font of a PS: the attributes it was created with, the
** catalogue entry they matched, the file of the selected style. */
struct LogFont {
    FATTRS attrs{};
    size_t entry = 0;
    int file = -1;
    USHORT sel = 0;     /* italic, underscore, strikeout, bold asked for */
};

/* A point of a figure in page coordinates (floating for arcs). */
struct FPoint {
    double x, y;
};
using Figure = std::vector<FPoint>;

struct PresSpace : Object {
    static constexpr Kind kKind = Kind::Ps;
    PresSpace() : Object(Kind::Ps) {}
    enum Type { WindowPs, MemoryPs, ScreenPs } type = MemoryPs;
    bool cached = false;    /* from WinGetPS/WinBeginPaint: released, not destroyed */
    bool inPaint = false;   /* from WinBeginPaint: WinEndPaint releases it */
    HWND hwnd = 0;          /* window of a window or cached PS */
    HDC hdc = 0;
    HBITMAP bitmap = 0;     /* memory PS: selected bitmap */
    /* A screen PS that draws over the windows (WinGetScreenPS), or a window
    ** PS that draws over its children (WinGetClipPS): it draws on the
    ** screen, or the window's tree, as composed at its first drawing call
    ** (shown, with a copy in before), and on release every pixel it
    ** changed goes into the window, or the desktop, that shows it. */
    bool overWindows = false;
    std::unique_ptr<Surface> shown, before;
    LineAttrs line;
    AreaAttrs area;
    CharAttrs chr;
    ImageAttrs image;
    POINTL pos{0, 0};
    ARCPARAMS arc{1, 1, 0, 0};
    bool rgbMode = false;
    std::vector<uint32_t> lct;    /* index-mode table */
    HPAL palette = 0;
    std::map<LONG, HBITMAP> bitmapIds; /* pattern sets */
    std::map<LONG, LogFont> fontIds;   /* logical fonts */
    /* path and area recording */
    bool inPath = false, pathReady = false, inArea = false;
    ULONG areaOptions = 0;
    std::vector<Figure> figures;
    void resetAttributes();
};

PresSpace *findPs(HPS hps);
/* The surface the PS draws on, or null. */
Surface *targetOf(PresSpace *ps);
/* Gives a screen or window PS's drawing over the windows to the windows
** that show it. */
void finishScreenDrawing(PresSpace *ps);
/* A colour attribute as 0x00RRGGBB. */
uint32_t colorToRgb(const PresSpace *ps, LONG color);
/* A colour attribute as a pixel of surface s (rule 3 for 1-bpp targets). */
uint32_t colorToPixel(const PresSpace *ps, LONG color, const Surface &s);
/* An RGB value into s's format (nearest palette entry for 8 bpp). */
uint32_t rgbToPixel(const PresSpace *ps, uint32_t rgb, const Surface &s);
/* Pixel of s as RGB, through ps's palette or table for 8 bpp. */
uint32_t pixelToRgb(const PresSpace *ps, uint32_t pel, const Surface &s);
/* The standard pattern or the bitmap set of the area bundle; null = solid. */
const Pattern *areaPattern(PresSpace *ps, Pattern &scratch);
/* Brushes for areas and for lines/text (solid, line colour and mix). */
Brush areaBrush(PresSpace *ps, const Surface &s, Pattern &scratch);
Brush solidBrush(PresSpace *ps, const Surface &s, LONG color, LONG mix);
HPS createPs(PresSpace::Type type, HWND hwnd, HDC hdc, bool cached);
const uint32_t *defaultColorTable(); /* 16 entries */
/* Every change of a logical colour table or palette calls this, so the
** nearest-colour answers remembered for 8-bit targets are dropped. */
void colorTablesChanged();

} // namespace qvpm

#endif
