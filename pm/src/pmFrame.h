/*
** pmFrame.h: the WC_FRAME class.  A frame draws its own border and owns
** three decoration controls (system menu, title bar, min/max buttons) as
** child windows, sized from the same system values WinQuerySysValue
** reports.  It never moves or sizes its client windows: the program places
** FID_CLIENT and any menu bar itself.
*/
#ifndef QVPM_FRAME_H
#define QVPM_FRAME_H

#include "pmWindow.h"

namespace qvpm {

inline constexpr const char *kFrameClassName = "#1";

/* Border width and height for the flags (size border, dialog frame, thin border or none). */
SIZEL frameBorder(ULONG fcf);
LONG frameTitleHeight(ULONG fcf);
void registerFrameClasses();
void frameSetup(Window *w, const FRAMECDATA *data);
void frameCreateControls(Window *w);
void frameCreated(Window *w);
void frameLayout(Window *w);
void frameTitleChanged(Window *w);
void frameActivationChanged(Window *w);
/* The accelerator defaults on F1, F10 and the space bar; TRUE when acted. */
bool acceleratorDefault(Window *w, const QMSG *key);

} // namespace qvpm

#endif
