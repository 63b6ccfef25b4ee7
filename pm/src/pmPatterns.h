/*
** pmPatterns.h: lookup of the standard area patterns.
*/
#ifndef QVPM_PATTERNS_H
#define QVPM_PATTERNS_H

#include "pmRaster.h"

namespace qvpm {

/* Fill out with the 8x8 pattern of symbol; false for solid or unknown. */
bool standardPattern(LONG symbol, Pattern &out);

} // namespace qvpm

#endif
