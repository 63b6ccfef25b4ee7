/*
 * Stand-ins for the parts of the port that the drawing units reach but a
 * drawing test does not need: the window procedure and the PM wait.  The
 * screen itself is set up by the port's own initialisation (os2Init.cpp),
 * linked in as it is.
 */
#include <string.h>
#include "portStandIns.h"

MRESULT EXPENTRY OS2ChildWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

int OS2PMSelect(int, ZelFdMasks *, const Zel_Time *) { return 0; }

Display *StandInDisplay(void) {
    static Visual visual;
    static Screen screen;
    static Display display;
    if (display.screens == NULL) {
        visual.c_class = TrueColor;
        visual.red_mask = 0xff0000;
        visual.green_mask = 0xff00;
        visual.blue_mask = 0xff;
        screen.display = &display;
        screen.root_visual = &visual;
        screen.root_depth = 24;
        screen.width = (int)OS2Screen.width;
        screen.height = (int)OS2Screen.height;
        screen.white_pixel = 0xffffff;
        display.screens = &screen;
        display.nscreens = 1;
    }
    return &display;
}
