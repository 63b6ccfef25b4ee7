/*
** pmView.h: the live view of the screen.  When QV_PM_VIEW names an X
** display, the composed desktop is shown in one window there and the
** person's input at that window comes back as driver input.  The queue
** calls in here: before it waits it pushes what changed on the screen and
** takes what the X server sent, and it waits on the view's descriptor too.
**
** What changed is found by comparing the composed desktop with what the
** view shows, so no drawing path has to report rectangles; the compose is
** skipped while nothing that can change pixels happened (screenChanges).
*/
#ifndef QVPM_VIEW_H
#define QVPM_VIEW_H

#include "pmSurface.h"

#include <cstdint>
#include <vector>

namespace qvpm {

/* Counts whatever may have changed what the screen shows: drawing through a
** window or screen PS, scrolling, and changes to the window tree, places,
** sizes, styles and minimised states. */
extern uint64_t screenChanges;
inline void noteScreenChange() { screenChanges++; }

/* The view's descriptor for the queue's wait, -1 without a view.  The first
** call reads QV_PM_VIEW and opens the view. */
int viewFd();
/* Turn what the X server sent into driver input; true when the PM input
** queue received any. */
bool viewTakeInput();
/* Push the parts of the composed desktop that changed since the last push. */
void viewFlush();

/* A rectangle in view coordinates: origin top-left, y down. */
struct ViewRect {
    int x, y, w, h;
};

/* Bring shown (a top-down width x height image, row stride width) up to
** desktop (bottom-up, the same size) and append the rectangles that changed
** to out: one per run of changed rows, spanning the changed columns. */
void diffIntoView(const Surface &desktop, uint32_t *shown, std::vector<ViewRect> &out);

/* The PM input of an X keysym: a virtual key (0 for none) and a Latin-1
** character (0 for none); false when the keysym has no PM meaning. */
bool keysymToPm(uint32_t keysym, unsigned short &vk, unsigned short &ch);

} // namespace qvpm

#endif
