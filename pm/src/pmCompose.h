/*
** pmCompose.h: the composed desktop: the desktop surface with every
** showing window's surface laid over it in z-order, each clipped to its
** ancestors.  Used for desktop read-back and snapshots.
*/
#ifndef QVPM_COMPOSE_H
#define QVPM_COMPOSE_H

#include "pmSurface.h"

namespace qvpm {

/* The screen as it shows; false (out empty) when there is no memory for it. */
bool composeDesktop(Surface &out);
bool writePng(const char *path, const Surface &rgb);

} // namespace qvpm

#endif
