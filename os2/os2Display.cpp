/*
 * The one emulated display of the process, with its single screen and
 * visual in the Xlib layout, and the small display services around it: the
 * default screen name, the toolkit's display record, the server text, the
 * bell, visual information and atom numbers.  Pixels of this emulation are
 * 0x00RRGGBB, as the platform layer stores them, so the visual's masks are
 * red 0xff0000, green 0xff00 and blue 0xff.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "os2Int.h"

static Display *theDisplay = NULL;
static const char *openError = NULL; /* why the last XOpenDisplay failed */
static Atom lastAtom = 68;          /* the predefined atoms end here */

/* How the one visual is chosen from the device: the first row that fits.
 * A depth of 0 matches any depth; -1 entries take CAPS_COLOR_INDEX + 1. */
static const struct {
    int paletteManager; /* the device has the palette manager */
    int minDepth;       /* the row applies from this depth on */
    int maxDepth;       /* and up to this one */
    int visualClass;
    int mapEntries;
    int masks;          /* the RGB masks are set */
} visualRules[] = {
    {1, 0, 1000, PseudoColor, -1, 0},
    {0, 4, 4, StaticColor, 16, 0},
    {0, 8, 8, PseudoColor, 256, 0}, /* 8 bits without the palette manager: a colour table */
    {0, 16, 16, TrueColor, -1, 1},
    {0, 24, 1000, TrueColor, 256, 1},
};

/* Sets class, map entries and masks of the visual for the device. */
static void ChooseVisual(Visual *visual, int depth) {
    int palette = (OS2Screen.caps[CAPS_ADDITIONAL_GRAPHICS] & CAPS_PALETTE_MANAGER) != 0;
    visual->bits_per_rgb = depth;
    for (size_t i = 0; i < sizeof visualRules / sizeof visualRules[0]; i++) {
        if (visualRules[i].paletteManager != palette) continue;
        if (depth < visualRules[i].minDepth || depth > visualRules[i].maxDepth) continue;
        visual->c_class = visualRules[i].visualClass;
        visual->map_entries =
            visualRules[i].mapEntries < 0 ? OS2Screen.caps[CAPS_COLOR_INDEX] + 1 : visualRules[i].mapEntries;
        if (visualRules[i].masks) {
            visual->red_mask = 0xff0000;
            visual->green_mask = 0xff00;
            visual->blue_mask = 0xff;
        }
        return;
    }
}

/* Makes the screen of a new display, its root window and its visual. */
static Screen *NewScreen(Display *display) {
    Screen *screen = (Screen *)Zel_MemAlloc(sizeof(Screen));
    screen->display = display;
    screen->width = (int)OS2Screen.width;
    screen->height = (int)OS2Screen.height;
    LONG hres = OS2Screen.caps[CAPS_HORIZONTAL_RESOLUTION], vres = OS2Screen.caps[CAPS_VERTICAL_RESOLUTION];
    screen->mwidth = hres > 0 ? (int)(OS2Screen.width * 1000 / hres) : 0;
    screen->mheight = vres > 0 ? (int)(OS2Screen.height * 1000 / vres) : 0;
    OS2Drawable *root = (OS2Drawable *)Zel_MemAlloc(sizeof(OS2Drawable));
    root->kind = OS2_CHILD;
    root->handle = HWND_DESKTOP;
    screen->root = OS2_XID(root);
    screen->root_depth = (int)OS2Screen.caps[CAPS_COLOR_BITCOUNT];
    screen->root_visual = (Visual *)Zel_MemAlloc(sizeof(Visual));
    ChooseVisual(screen->root_visual, screen->root_depth);
    screen->white_pixel = 0xffffff;
    screen->black_pixel = 0;
    return screen;
}

/*
 * Opens the process's one display.  The same name again gives the same
 * display; any other name, once a display exists, fails (NULL) and leaves
 * "XOpenDisplay: tried to open multiple displays" as the reason that
 * QvpDisplayError reports.
 */
Display *XOpenDisplay(const char *name) {
    if (name == NULL) name = "";
    openError = NULL;
    if (theDisplay != NULL) {
        if (strcmp(theDisplay->display_name, name) == 0) return theDisplay;
        openError = "XOpenDisplay: tried to open multiple displays";
        return NULL;
    }
    OS2InitHandleTable();
    Display *display = (Display *)Zel_MemAlloc(sizeof(Display));
    display->display_name = (char *)Zel_MemAlloc((long)strlen(name) + 1);
    strcpy(display->display_name, name);
    display->qlen = 0;
    display->request = 1;
    display->screens = NewScreen(display);
    display->nscreens = 1;
    display->default_screen = 0;
    theDisplay = display;
    OS2InitPointerState();
    return display;
}

const char *QvpDisplayError(void) { return openError; }

/* The given name when not empty, else $DISPLAY, else "PM:0". */
const char *QvGetDefaultScreenName(LangInterp *, const char *screenName) {
    if (screenName != NULL && *screenName != '\0') return screenName;
    const char *env = getenv("DISPLAY");
    return env != NULL && *env != '\0' ? env : "PM:0";
}

/* Opens the display and wraps it in a zero-filled toolkit record whose
 * first field is the display; NULL when it cannot be opened. */
QvDisplay *QvpOpenDisplay(const char *displayName) {
    Display *display = XOpenDisplay(displayName);
    if (display == NULL) return NULL;
    QvDisplay *dispPtr = (QvDisplay *)Zel_MemAlloc(sizeof(QvDisplay));
    dispPtr->display = display;
    return dispPtr;
}

/* Frees the toolkit's record only; the display stays open. */
void QvpCloseDisplay(QvDisplay *dispPtr) { Zel_MemFree(dispPtr); }

/* Appends the server text "OS/2 <major>.<minor>" to the result. */
void QvGetServerInfo(LangInterp *interp, QvWindow *) {
    ULONG values[QSV_MAX];
    memset(values, 0, sizeof values);
    DosQuerySysInfo(1, 25, values, sizeof values);
    ULONG minor = values[QSV_VERSION_MINOR - 1];
    ULONG major = values[QSV_VERSION_MAJOR - 1] / 10;
    if (minor >= 12) {
        major = minor / 10;
        minor = minor % 10;
    }
    char text[64];
    snprintf(text, sizeof text, "%s %lu.%lu", "OS/2", (unsigned long)major, (unsigned long)minor);
    Zel_AppendElement(interp, text);
}

/* One tone, whatever the volume asked for. */
int XBell(Display *, int) {
    DosBeep(770, 300);
    return 0;
}

/* The visual fields that a visual-info mask selects, as (mask bit, test). */
static int VisualFieldsMatch(long mask, const XVisualInfo *info, const XVisualInfo *templ) {
    const struct {
        long bit;
        int equal;
    } tests[] = {
        {VisualIDMask, info->visualid == templ->visualid},
        {VisualScreenMask, info->screen == templ->screen},
        {VisualDepthMask, info->depth == templ->depth},
        {VisualClassMask, info->c_class == templ->c_class},
        {VisualRedMaskMask, info->red_mask == templ->red_mask},
        {VisualGreenMaskMask, info->green_mask == templ->green_mask},
        {VisualBlueMaskMask, info->blue_mask == templ->blue_mask},
        {VisualColormapSizeMask, info->colormap_size == templ->colormap_size},
        {VisualBitsPerRGBMask, info->bits_per_rgb == templ->bits_per_rgb},
    };
    for (size_t i = 0; i < sizeof tests / sizeof tests[0]; i++)
        if ((mask & tests[i].bit) && !tests[i].equal) return 0;
    return 1;
}

/*
 * The screen's one visual as a visual-info record when every field the mask
 * selects equals the template's: *count becomes 1 and the caller frees the
 * record with XFree.  Otherwise NULL and *count untouched.
 */
XVisualInfo *XGetVisualInfo(Display *display, long mask, XVisualInfo *templ, int *count) {
    Visual *visual = display->screens[0].root_visual;
    XVisualInfo info;
    memset(&info, 0, sizeof info);
    info.visual = visual;
    info.visualid = visual->visualid;
    info.screen = 0;
    info.depth = visual->bits_per_rgb;
    info.c_class = visual->c_class;
    info.red_mask = visual->red_mask;
    info.green_mask = visual->green_mask;
    info.blue_mask = visual->blue_mask;
    info.colormap_size = visual->map_entries;
    info.bits_per_rgb = visual->bits_per_rgb;
    if (templ != NULL && !VisualFieldsMatch(mask, &info, templ)) return NULL;
    XVisualInfo *result = (XVisualInfo *)Zel_MemAlloc(sizeof(XVisualInfo));
    *result = info;
    *count = 1;
    return result;
}

/* The next atom number of the process (the first is 69); the name is kept
 * by the core's own atom table, not here. */
Atom XInternAtom(Display *display, const char *, Bool) {
    display->request++;
    return ++lastAtom;
}

int XFree(void *data) {
    if (data != NULL) Zel_MemFree(data);
    return 0;
}
