/*
** pmCompose.h: the composed desktop: the desktop surface with every
** showing window's surface laid over it in z-order, each clipped to its
** ancestors.  Used for desktop read-back, snapshots and the live view, and
** by drawing on the screen, or on a window, over the windows inside it,
** whose pixels go back into the windows that show them.
*/
#ifndef QVPM_COMPOSE_H
#define QVPM_COMPOSE_H

#include "pmSurface.h"

namespace qvpm {

struct Window;

/* The screen as it shows; false (out empty) when there is no memory for it. */
bool composeDesktop(Surface &out);
/* Bring area (desktop coordinates) of out, an earlier composition, up to
** date; a surface of another size is made anew and composed whole. */
bool composeDesktopArea(Surface &out, const RECTL &area);
bool writePng(const char *path, const Surface &rgb);
/* Where after, drawn over before (both compositions of the whole screen),
** differs from it, put its pixels into the surfaces of the windows (or the
** desktop) that show them there, as if drawn on the screen itself. */
void writeBackDesktop(const Surface &after, const Surface &before);
/* Window w as it shows, its showing descendants over it, in w's own
** coordinates and bounds; false (out empty) without the memory for it. */
bool composeTree(Surface &out, const Window *w);
/* As writeBackDesktop, for two compositions of the tree of window top. */
void writeBackTree(const Surface &after, const Surface &before, Window *top);

} // namespace qvpm

#endif
