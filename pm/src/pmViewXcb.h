/*
** pmViewXcb.h: the X side of the live view (pmViewXcb.cpp, built only with
** libxcb).  One connection, one window the size of the screen, the pixels
** it shows in shared memory where the server offers it.
*/
#ifndef QVPM_VIEW_XCB_H
#define QVPM_VIEW_XCB_H

#include "pmSurface.h"

namespace qvpm::xview {

/* Connect to display and map a width x height window; false (reported once
** on stderr) when that cannot be done. */
bool open(const char *display, int width, int height);
/* The connection's descriptor, -1 once it is closed. */
int fd();
/* Make the window and its image width x height (the screen was rebuilt with
** another size); false when the view is gone. */
bool fitScreen(int width, int height);
/* Send what changed inside area (desktop coordinates) between the shown
** image and desktop, and wait until the server has it, so the shared image
** may be written again. */
void push(const Surface &desktop, const RECTL &area);
/* Handle every event the server sent; true when PM input was queued. */
bool takeInput();

} // namespace qvpm::xview

#endif
