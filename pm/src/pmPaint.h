/*
** pmPaint.h: update regions and the invalidation rules shared by the
** window and painting units.
*/
#ifndef QVPM_PAINT_H
#define QVPM_PAINT_H

#include "pmWindow.h"

namespace qvpm {

/* Add rect (window coordinates; null = whole window) to the update region,
** and to descendants' when children is set. */
void invalidateWindow(Window *w, const RECTL *rect, bool children);
/* Whole window plus every visible descendant: what showing a window does. */
void invalidateShowingTree(Window *w);

} // namespace qvpm

#endif
