/*
** pmFont.h: fonts inside qvpm.  Three layers share this header:
**  - the engine (pmFontEngine.cpp): the font files fontconfig finds, opened
**    with FreeType, and Strikes, which are one file realised at one size
**    and shear with its metrics and all 256 glyphs rendered once,
**    monochrome, as row runs; strikes are cached for the process;
**  - the catalogue (pmFontCatalogue.cpp): the public fonts of the World,
**    which depend on the device font resolution, the metrics reported for
**    them and the matching of font attributes to an entry;
**  - text (pmText.cpp): measuring and drawing strings with the strike of a
**    PS's current character set, box and shear.
** The public surface is in qvpmgpi.h ("fonts and text").
*/
#ifndef QVPM_FONT_H
#define QVPM_FONT_H

#include "pmPs.h"

#include <string>
#include <vector>

namespace qvpm {

/* One scalable face file found through fontconfig. */
struct FontFile {
    std::string path;
    int index = 0;       /* face index inside the file */
    std::string family;  /* primary family name */
    std::string face;    /* full name, at most FACESIZE-1 characters */
    int weight = 80;     /* fontconfig weight: 80 regular, 200 bold */
    int slant = 0;       /* fontconfig slant: 0 roman */
    int width = 100;     /* fontconfig width: 100 normal */
    bool bold() const { return weight >= 180; }
    bool italic() const { return slant > 0; }
};

/* One horizontal run of ink: row dy relative to the baseline (0 is the
** lowest ascent row, -1 the first descent row), columns [x0, x1) relative
** to the pen position. */
struct GlyphRun {
    int16_t dy, x0, x1;
};

struct Glyph {
    int advance = 0;             /* whole pixels */
    std::vector<GlyphRun> runs;  /* top row first, left to right */
    /* The box of the runs: columns [inkLeft, inkRight) and rows dy
    ** [inkBottom, inkTop), all 0 for a glyph without ink. */
    int inkLeft = 0, inkRight = 0, inkBottom = 0, inkTop = 0;
};

/* A face at one size and shear.  All ink lies in rows -desc .. asc-1. */
struct Strike {
    int emX = 0, emY = 0;        /* em width and height, pixels */
    int asc = 0, desc = 0;       /* rows above (incl. the baseline row) and below */
    int xHeight = 0, lcAsc = 0, lcDesc = 0;
    int underPos = 1, underSize = 1;   /* top row at baseline-underPos */
    int strikePos = 0, strikeSize = 1; /* rows below baseline+strikePos */
    int subXSize = 0, subYSize = 0, subXOff = 0, subYOff = 0;
    int supXSize = 0, supYSize = 0, supXOff = 0, supYOff = 0;
    int avgWidth = 0, maxInc = 0;
    int slopeDeg = 0;            /* nominal slope of the face plus shear, degrees */
    bool fixed = false;          /* every advance of 32..255 alike */
    Glyph glyphs[256];
    int width(unsigned char c) const { return glyphs[c].advance; }
};

/* The code a byte draws and measures as: codes below 32 are the default
** character, 127. */
inline unsigned char fontCode(unsigned char c) { return c < 32 ? 127 : c; }

/* ---- engine ---- */
const std::vector<FontFile> &fontFiles();
/* QVPM_FONTS_DEJAVU, _FALLBACK or _BUILTIN (qvpmDriver.h). */
LONG fontSource();
/* A file of family in the given style (nearest weight and slant, same
** width first); -1 when the family has no file, or when running builtin. */
int familyFile(const std::string &family, bool bold, bool italic, bool condensed);
/* The same family and width as file in another style; file itself when
** nothing closer exists. */
int variantFile(int file, bool bold, bool italic);
/* file (or -1: builtin boxes) at em sizes in 26.6 pixels, sheared by
** shx/shy.  Never null; the pointer stays valid until the next call. */
const Strike *strikeFor(int file, int emX64, int emY64, LONG shx, LONG shy);

/* ---- catalogue ---- */
struct CatalogueEntry {
    std::string face, family;
    int file = -1;               /* regular style of the face; -1 builtin */
    bool outline = false;
    int points10 = 0;            /* image faces: nominal size, decipoints */
    int em = 0;                  /* image faces: em in pixels */
    bool bold = false, italic = false; /* the face's own style */
    USHORT weightClass = FWEIGHT_NORMAL, widthClass = FWIDTH_NORMAL;
};

struct FontState {
    bool loaded = false;
    unsigned build = 0;          /* which building of the catalogue this is, from 1 */
    LONG res = 0;                /* device font resolution it was built for */
    std::vector<CatalogueEntry> entries; /* lMatch = index + 1 */
    size_t defaultEntry = 0;
};

/* The World's catalogue, built at first use for its font resolution. */
FontState &fontCatalogue();
/* Em sizes (26.6 pixels) of entry under a char box: image faces keep their
** own size, outline faces take the box (or 12 points when it is 0). */
void entryEm(const FontState &fs, const CatalogueEntry &e, SIZEF box, int &emX64, int &emY64);
/* The entry matching attrs (FONT_MATCH in exact) or the default font. */
size_t matchAttrs(const FontState &fs, const FATTRS &attrs, bool &exact);
/* FONTMETRICS of entry realised as s with the selection bits sel. */
void fillMetrics(const FontState &fs, size_t entry, const Strike &s, USHORT sel, FONTMETRICS &fm);
/* The strike a PS measures and draws with, and its selection bits. */
const Strike *psStrike(PresSpace *ps, USHORT *sel = nullptr);

} // namespace qvpm

#endif
