/*
 * For programs that link the port's drawing units without the rest of the
 * core (the drawing tests and the drawing benchmark): the few procedures
 * those units reach elsewhere in the port, and a display of one true-colour
 * screen, as the port's own display set-up would make it.
 */
#ifndef QV_PORT_STAND_INS_H
#define QV_PORT_STAND_INS_H

#include "os2Draw.h"

/* The one display, made on first use. */
Display *StandInDisplay(void);

#endif
