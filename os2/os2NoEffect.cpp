/*
 * The Xlib entries that have nothing to act on over PM: no X server, no
 * properties, no remote clients.  Each does nothing, answers a fixed value,
 * or (for the few that cannot be emulated and that nothing here should
 * reach) stops with "Not implemented: " and its name.  The features built on
 * them behave accordingly: property reads find nothing, sends are not sent,
 * window trees of other clients are never seen.
 */
#include "os2Int.h"

/* ---- no effect ---- */
int XChangeProperty(Display *, Window, Atom, Atom, int, int, const unsigned char *, int) { return 0; }
int XDeleteProperty(Display *, Window, Atom) { return 0; }
int XQueryColors(Display *, Colormap, XColor *, int) { return 0; } /* the colours keep what the caller put in */
int XRefreshKeyboardMapping(XMappingEvent *) { return 0; }
int XSelectInput(Display *, Window, long) { return 0; }
int XSetCommand(Display *, Window, char **, int) { return 0; }
int XSetIconName(Display *, Window, const char *) { return 0; }
void XSetWMClientMachine(Display *, Window, XTextProperty *) {}
/* Backgrounds and borders are drawn by XClearWindow and the widgets from the
 * values in the window record. */
int XSetWindowBackground(Display *, Window, unsigned long) { return 0; }
int XSetWindowBackgroundPixmap(Display *, Window, Pixmap) { return 0; }
int XSetWindowBorder(Display *, Window, unsigned long) { return 0; }
int XSetWindowBorderPixmap(Display *, Window, Pixmap) { return 0; }
int XSetWindowBorderWidth(Display *, Window, unsigned int) { return 0; }
int XSetWindowColormap(Display *, Window, Colormap) { return 0; }
int XSetTransientForHint(Display *, Window, Window) { return 0; }
void Qv_FreeXId(Display *, XID) {}
void QvWmSetClass(QvWindow *) {}
void QvpMakeMenuWindow(QvWindow *, int) {}
void QvpXrmImport(const char *) {} /* resources come from the option database alone */
void XlibStub29(void) {}
void XlibStub55(void) {}
void XlibStub57(void) {}
void XlibStub90(void) {}

/* ---- fixed answers ---- */
GContext XGContextFromGC(GC) { return 0; }
char *XGetAtomName(Display *, Atom) { return NULL; }
Status XGetGeometry(Display *, Drawable, Window *, int *, int *, unsigned int *, unsigned int *, unsigned int *,
                    unsigned int *) {
    return 0;
}
XImage *XGetImage(Display *, Drawable, int, int, unsigned int, unsigned int, unsigned long, int) { return NULL; }
Status XGetWindowAttributes(Display *, Window, XWindowAttributes *) { return 0; }

/* Every property read finds nothing. */
int XGetWindowProperty(Display *, Window, Atom, long, long, Bool, Atom, Atom *actualType, int *actualFormat,
                       unsigned long *count, unsigned long *bytesAfter, unsigned char **data) {
    *actualType = None;
    *actualFormat = 0;
    *count = 0;
    *bytesAfter = 0;
    *data = NULL;
    return Success;
}

XHostAddress *XListHosts(Display *, int *, Bool *) { return NULL; }
Status XLookupColor(Display *, Colormap, const char *, XColor *, XColor *) { return 0; }
Status XQueryTree(Display *, Window, Window *, Window *, Window **, unsigned int *) { return 0; }
Window XRootWindow(Display *, int) { return 0; }
Status XSendEvent(Display *, Window, Bool, long, XEvent *) { return 0; }
XErrorHandler XSetErrorHandler(XErrorHandler) { return NULL; }
Bool XTranslateCoordinates(Display *, Window, Window, int, int, int *, int *, Window *) { return 0; }
Status XWithdrawWindow(Display *, Window, int) { return 0; }
Status XStringListToTextProperty(char **, int, XTextProperty *) { return 0; }
int _XInitImageFuncPtrs(XImage *) { return 0; }

Atom *XListProperties(Display *, Window, int *count) {
    *count = 0;
    return NULL;
}

Window XGetSelectionOwner(Display *, Atom) { return 0; }
int XlibStub12(void) { return 1; }
int XlibStub14(void) { return 0; }
int XlibStub39(void) { return 0; }
int XlibStub44(void) { return 0; }

/* ---- not implemented ---- */
Window XCreateWindow(Display *, Window, int, int, unsigned int, unsigned int, unsigned int, int, unsigned int,
                     Visual *, unsigned long, XSetWindowAttributes *) {
    Zel_Panic("Not implemented: %s", "XCreateWindow");
}

/* The display error procedure that would ask this never runs here. */
int QvpWindowWasRecentlyDeleted(Window, QvDisplay *) { Zel_Panic("Not implemented: %s", "QvpWindowWasRecentlyDeleted"); }
