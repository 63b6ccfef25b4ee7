/*
** pmView.h: the live view of the screen.  When QV_PM_VIEW names an X
** display, the composed desktop is shown in one window there and the
** person's input at that window comes back as driver input.  The queue
** calls in here: before it waits it pushes what changed on the screen and
** takes what the X server sent, and it waits on the view's descriptor too.
**
** Drawing notes the window drawn on, other changes (the window tree,
** places, sizes, styles) the whole screen; a push composes that part of the
** desktop again and sends what differs from what the view shows.
*/
#ifndef QVPM_VIEW_H
#define QVPM_VIEW_H

#include "pmSurface.h"
#include "qvpmdef.h"

#include <cstdint>
#include <vector>

namespace qvpm {

struct Window;

/* Anything on the screen may have changed: the window tree, a place, a
** size, a style, a minimised state, or drawing on the desktop itself.
** Each call also moves the screen serial on, which retires the desktop
** origins and the hit test cached under an older one. */
void noteScreenChange();
/* The screen serial: it never goes back and starts above 0, so a cache
** stamped 0 is never current. */
extern uint64_t gScreenSerial;
inline uint64_t screenSerial() { return gScreenSerial; }
/* The pixels of w changed (drawing, scrolling). */
void noteWindowDrawn(const Window *w);

/* The view's descriptor for the queue's wait, -1 without a view.  The first
** call reads QV_PM_VIEW and opens the view. */
int viewFd();
/* Turn what the X server sent into driver input; true when the PM input
** queue received any. */
bool viewTakeInput();
/* Push the parts of the composed desktop that changed since the last push. */
void viewFlush();
/* Set once the view is known to be absent (QV_PM_VIEW unset, or the
** connection lost): a look at the queue then skips the view's calls on one
** flag test. */
extern bool gNoView;
inline bool noView() { return gNoView; }

/* A rectangle in view coordinates: origin top-left, y down. */
struct ViewRect {
    int x, y, w, h;
};

/* Bring area (desktop coordinates, inside the screen) of shown, a top-down
** image of the screen's size, up to desktop (bottom-up, the same size), and
** append the rectangles that changed to out: one per run of changed rows,
** spanning the changed columns. */
void diffIntoView(const Surface &desktop, const RECTL &area, uint32_t *shown, std::vector<ViewRect> &out);

/* The PM input of an X keysym: a virtual key (0 for none) and a Latin-1
** character (0 for none); false when the keysym has no PM meaning. */
bool keysymToPm(uint32_t keysym, unsigned short &vk, unsigned short &ch);

} // namespace qvpm

#endif
