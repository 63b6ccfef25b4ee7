/*
** pmFont.h: the font catalogue and glyph cache state.
*/
#ifndef QVPM_FONT_H
#define QVPM_FONT_H

#include "pmCore.h"

namespace qvpm {

struct FontState {
    bool loaded = false;
};

} // namespace qvpm

#endif
