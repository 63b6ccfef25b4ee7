/*
 * The winfo command: facts about windows (geometry, names, tree, visuals),
 * their screens, the pointer, atoms and window ids.  The subcommands are
 * rows of one table, looked up by unique prefix; the first rows take
 * exactly one window word, the rest read their own words.
 */
#include "qvAtom.h"
#include "qvSend.h"
#include "qvCmds.h"
#include "qvFocusGrab.h"
#include "qvWm.h"
#include "qvResource.h"
#include "qvWindowInt.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* A subcommand: the window the words name (or, for those that read their
 * own words, the main window), the word count and the words. */
typedef int WinfoProc(LangInterp *interp, QvWindow *win, int argc, Arg *argv);

// A non-NULL usage marks a proc that gets the main window and the raw words, so it must check the
// word count and find its own window. Qv_WinfoCmd tests usage only for NULL. The wrong-argument
// text comes from a literal in the proc itself, so a change to a subcommand's words has to be made
// in both places.
typedef struct WinfoRow {
    const char *name;
    WinfoProc *proc;
    const char *usage; /* after "winfo option"; NULL: exactly one window */
} WinfoRow;

// The order is that of the X visual class numbers, StaticGray 0 to DirectColor 5, because
// VisualClassName uses the class as the index: TrueColor is 4 and gives "truecolor".
static const char *const visualClassNames[] = {"staticgray",  "grayscale", "staticcolor",
                                               "pseudocolor", "truecolor", "directcolor"};

/* The name of a visual class, or NULL for an unknown one. */
static const char *VisualClassName(int visualClass) {
    // The bound comes from the array itself, so a name added above is accepted at once. The cast
    // keeps the comparison signed.
    if (visualClass < 0 || visualClass >= (int)(sizeof visualClassNames / sizeof visualClassNames[0])) return NULL;
    return visualClassNames[visualClass];
}

static Screen *ScreenOf(QvWindow *win) { return ScreenOfDisplay(win->display, win->screenNum); }

/* Sets one integer as the result. */
static int IntResult(LangInterp *interp, int value) {
    Zel_IntResults(interp, 1, 0, value);
    return ZEL_OK;
}

/* Sets one text as the result. */
static int TextResult(LangInterp *interp, const char *text) {
    // This appends an element instead of replacing the result; AppendVisual builds a list by
    // repeating the same call.
    Zel_AppendElement(interp, text);
    return ZEL_OK;
}

/* Sets a number in hexadecimal, "0x" first, as the result.  Window ids
 * are as wide as a pointer here, so all of the number is printed. */
static int HexResult(LangInterp *interp, unsigned long value) {
    // With a 64-bit long the longest text is "0x", 16 digits and the terminator, 19 bytes in all.
    char text[32];
    snprintf(text, sizeof text, "0x%lx", value);
    return TextResult(interp, text);
}

/* Sets a window's widget value as the result; nothing for no window. */
static int WidgetResult(LangInterp *interp, QvWindow *win) {
    // A record can exist without a path: NameWindow links a window before it enters the name, and
    // ReleaseFromApplication clears the path on destruction. Such a window is treated like no
    // window, and the call still succeeds.
    if (win != NULL && win->pathName != NULL) Zel_SetResultValue(interp, Lang_WidgetOfWindow(interp, win));
    return ZEL_OK;
}

/* ---- subcommands of one window ---- */

static int WinfoCells(LangInterp *interp, QvWindow *win, int, Arg *) {
    // Reads the window's own visual, which may differ from the screen's root visual that
    // WinfoScreenCells reads.
    return IntResult(interp, win->visual->map_entries);
}

static int WinfoChildren(LangInterp *interp, QvWindow *win, int, Arg *) {
    // QvLinkChildAfter keeps the list from the bottom of the stack to the top, so the result comes
    // out lowest child first. Toplevels named under this window are in the same list and are
    // reported too. A child without a path is skipped, as it has no widget to name.
    for (QvWindow *child = win->childList; child != NULL; child = child->nextPtr)
        if (child->pathName != NULL) Zel_AppendResultValue(interp, Lang_WidgetOfWindow(interp, child));
    return ZEL_OK;
}

static int WinfoClass(LangInterp *interp, QvWindow *win, int, Arg *) {
    return TextResult(interp, win->classUid != NULL ? win->classUid : "");
}

static int WinfoColormapFull(LangInterp *interp, QvWindow *win, int, Arg *) {
    // The answer is reduced to exactly 0 or 1, whatever non-zero value the check gives.
    return IntResult(interp, QvpColormapStressed(win, win->atts.colormap) ? 1 : 0);
}

static int WinfoDepth(LangInterp *interp, QvWindow *win, int, Arg *) { return IntResult(interp, win->depth); }

static int WinfoGeometry(LangInterp *interp, QvWindow *win, int, Arg *) {
    char text[64];
    // The plus signs are literal and a negative position keeps its own minus: width 200, height
    // 100, x -5 and y 10 give "200x100+-5+10". Four ints of at most 11 characters with the
    // separators and the terminator need 48 bytes. The numbers come from the record, so a window
    // that has no platform window yet answers as well, with a size of 1x1 if nothing has changed
    // the defaults.
    snprintf(text, sizeof text, "%dx%d+%d+%d", win->changes.width, win->changes.height, win->changes.x, win->changes.y);
    return TextResult(interp, text);
}

static int WinfoHeight(LangInterp *interp, QvWindow *win, int, Arg *) { return IntResult(interp, win->changes.height); }

static int WinfoId(LangInterp *interp, QvWindow *win, int, Arg *) {
    // Asking for the id forces the platform window into being, which may run bindings that destroy
    // win. The record may be read again only after ZEL_OK; on failure the message is already in
    // the interpreter.
    if (QvMakeWindowExistOrFail(interp, win) != ZEL_OK) return ZEL_ERROR;
    return HexResult(interp, win->window);
}

static int WinfoIsMapped(LangInterp *interp, QvWindow *win, int, Arg *) {
    // Tells only of the window's own flag. A mapped child of an unmapped parent gives 1 here but 0
    // from WinfoViewable.
    return IntResult(interp, (win->flags & QV_MAPPED) ? 1 : 0);
}

static int WinfoManager(LangInterp *interp, QvWindow *win, int, Arg *) {
    return TextResult(interp, win->geomMgrPtr != NULL ? win->geomMgrPtr->name : "");
}

// For a main window this is the application name that Qv_SetAppName returned, which need not equal
// the base name it was created with.
static int WinfoName(LangInterp *interp, QvWindow *win, int, Arg *) { return TextResult(interp, win->nameUid); }

// A main window has no parent, so the result stays empty and the command still succeeds.
static int WinfoParent(LangInterp *interp, QvWindow *win, int, Arg *) { return WidgetResult(interp, win->parentPtr); }

/* The pointer's root position, -1 and -1 when the window has no toplevel. */
static void PointerOf(QvWindow *win, int *xPtr, int *yPtr) {
    QvWindow *top = GetToplevel(win);
    *xPtr = *yPtr = -1;
    // The -1 pair set before this call is what the callers report when there is no toplevel to
    // ask.
    if (top != NULL) QvGetPointerCoords(top, xPtr, yPtr);
}

static int WinfoPointerX(LangInterp *interp, QvWindow *win, int, Arg *) {
    int x, y;
    PointerOf(win, &x, &y);
    return IntResult(interp, x);
}

static int WinfoPointerY(LangInterp *interp, QvWindow *win, int, Arg *) {
    int x, y;
    PointerOf(win, &x, &y);
    return IntResult(interp, y);
}

static int WinfoPointerXY(LangInterp *interp, QvWindow *win, int, Arg *) {
    int x, y;
    PointerOf(win, &x, &y);
    Zel_IntResults(interp, 2, 0, x, y);
    return ZEL_OK;
}

// The requested size is kept apart from the actual one in changes, which WinfoHeight reports. Both
// start at 1 in QvAllocWindow.
static int WinfoReqHeight(LangInterp *interp, QvWindow *win, int, Arg *) { return IntResult(interp, win->reqHeight); }

static int WinfoReqWidth(LangInterp *interp, QvWindow *win, int, Arg *) { return IntResult(interp, win->reqWidth); }

static int WinfoRootX(LangInterp *interp, QvWindow *win, int, Arg *) {
    int x, y;
    Qv_GetRootCoords(win, &x, &y);
    return IntResult(interp, x);
}

static int WinfoRootY(LangInterp *interp, QvWindow *win, int, Arg *) {
    int x, y;
    Qv_GetRootCoords(win, &x, &y);
    return IntResult(interp, y);
}

static int WinfoScreenName(LangInterp *interp, QvWindow *win, int, Arg *) {
    char text[256];
    // Joins display name and screen number with a dot: a display named ":0" and screen 1 give
    // ":0.1". A name too long for the buffer is cut short, not written past its end.
    snprintf(text, sizeof text, "%s.%d", win->dispPtr->name, win->screenNum);
    return TextResult(interp, text);
}

static int WinfoScreenCells(LangInterp *interp, QvWindow *win, int, Arg *) {
    return IntResult(interp, ScreenOf(win)->root_visual->map_entries);
}

static int WinfoScreenDepth(LangInterp *interp, QvWindow *win, int, Arg *) {
    return IntResult(interp, ScreenOf(win)->root_depth);
}

static int WinfoScreenHeight(LangInterp *interp, QvWindow *win, int, Arg *) {
    return IntResult(interp, HeightOfScreen(ScreenOf(win)));
}

static int WinfoScreenWidth(LangInterp *interp, QvWindow *win, int, Arg *) {
    return IntResult(interp, WidthOfScreen(ScreenOf(win)));
}

static int WinfoScreenMMHeight(LangInterp *interp, QvWindow *win, int, Arg *) {
    return IntResult(interp, ScreenOf(win)->mheight);
}

static int WinfoScreenMMWidth(LangInterp *interp, QvWindow *win, int, Arg *) {
    return IntResult(interp, ScreenOf(win)->mwidth);
}

static int WinfoScreenVisual(LangInterp *interp, QvWindow *win, int, Arg *) {
    // VisualClassName gives NULL for a class outside its table, so a plain word stands in for it
    // here and in WinfoVisual.
    const char *name = VisualClassName(ScreenOf(win)->root_visual->c_class);
    return TextResult(interp, name != NULL ? name : "unknown");
}

static int WinfoServer(LangInterp *interp, QvWindow *win, int, Arg *) {
    QvGetServerInfo(interp, win);
    return ZEL_OK;
}

static int WinfoToplevel(LangInterp *interp, QvWindow *win, int, Arg *) {
    return WidgetResult(interp, GetToplevel(win));
}

static int WinfoViewable(LangInterp *interp, QvWindow *win, int, Arg *) {
    // The window and each ancestor up to its toplevel must be mapped. The flag is tested before
    // the toplevel check, so the toplevel itself counts too. The walk ends there because a
    // toplevel's platform window is made under the root window: whether its parent in the tree is
    // mapped has no bearing on it.
    for (QvWindow *w = win; w != NULL; w = w->parentPtr) {
        if (!(w->flags & QV_MAPPED)) return IntResult(interp, 0);
        if (w->flags & QV_TOP_LEVEL) break;
    }
    return IntResult(interp, 1);
}

static int WinfoVisual(LangInterp *interp, QvWindow *win, int, Arg *) {
    const char *name = VisualClassName(win->visual->c_class);
    return TextResult(interp, name != NULL ? name : "unknown");
}

static int WinfoVisualId(LangInterp *interp, QvWindow *win, int, Arg *) {
    return HexResult(interp, win->visual->visualid);
}

/* The virtual root's geometry: x, y, width, height. */
static int VRootPart(LangInterp *interp, QvWindow *win, int part) {
    // The array order fixes the part numbers that the four callers pass: 0 for x, 1 for y, 2 for
    // width and 3 for height. The index is not checked, so part must stay within 0 to 3.
    int geometry[4];
    Qv_GetVRootGeometry(win, &geometry[0], &geometry[1], &geometry[2], &geometry[3]);
    return IntResult(interp, geometry[part]);
}

static int WinfoVRootX(LangInterp *interp, QvWindow *win, int, Arg *) { return VRootPart(interp, win, 0); }

static int WinfoVRootY(LangInterp *interp, QvWindow *win, int, Arg *) { return VRootPart(interp, win, 1); }

static int WinfoVRootWidth(LangInterp *interp, QvWindow *win, int, Arg *) { return VRootPart(interp, win, 2); }

static int WinfoVRootHeight(LangInterp *interp, QvWindow *win, int, Arg *) { return VRootPart(interp, win, 3); }

static int WinfoWidth(LangInterp *interp, QvWindow *win, int, Arg *) { return IntResult(interp, win->changes.width); }

static int WinfoX(LangInterp *interp, QvWindow *win, int, Arg *) { return IntResult(interp, win->changes.x); }

static int WinfoY(LangInterp *interp, QvWindow *win, int, Arg *) { return IntResult(interp, win->changes.y); }

/* ---- subcommands that read their own words ---- */

/* Reads "?-displayof window?" behind the option into *winPtr; returns the
 * index of the first word after it, or -1 with the error. */
static int DisplayOfWords(LangInterp *interp, int argc, Arg *argv, QvWindow **winPtr) {
    // The first two words are the command and the option, hence the offset of 2. For "winfo atom
    // -displayof .a NAME" the pair takes two words and the index is 4; without the pair it is 2.
    // The callers compare argc with this index to see how many words remain. *winPtr comes in as
    // the main window and may be replaced by the one named.
    int skip = QvGetDisplayOf(interp, argc - 2, argv + 2, winPtr);
    return skip < 0 ? -1 : 2 + skip;
}

/* Reads a window or atom id (decimal, or hexadecimal after "0x"); 1 with
 * the not-numeric message when the text is no number. */
static int GetId(LangInterp *interp, Arg value, unsigned long *idPtr) {
    // Base 0 lets the prefix choose the number base: "31" and "0x1f" both give 31, while a leading
    // 0 alone means octal, so "010" gives 8. Reading as unsigned long keeps ids that would not fit
    // a signed long.
    const char *text = LangValueToString(value);
    char *end;
    *idPtr = strtoul(text, &end, 0);
    // For an empty text strtoul stops at once on the terminator, which would look like a complete
    // number, so emptiness is tested separately.
    if (text[0] != '\0' && *end == '\0') return ZEL_OK;
    long number;
    // Text that strtoul did not read to its end gets a second try as the interpreter's own long,
    // which also supplies the error message. *idPtr has been written by then, so callers may use
    // it only after ZEL_OK.
    if (Zel_ValueGetLong(interp, value, &number) != ZEL_OK) return ZEL_ERROR;
    *idPtr = (unsigned long)number;
    return ZEL_OK;
}

static int WinfoAtom(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    // Passing the address of the parameter makes the rest of the proc work on the -displayof
    // window when one is given, else on the main window. The other -displayof subcommands do the
    // same.
    int at = DisplayOfWords(interp, argc, argv, &win);
    if (at < 0) return ZEL_ERROR;
    if (argc != at + 1) {
        Zel_WrongArgsMessage(interp, 2, argv, "?-displayof window? name");
        return ZEL_ERROR;
    }
    return IntResult(interp, (int)Qv_InternAtom(win, LangValueToString(argv[at])));
}

static int WinfoAtomName(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    int at = DisplayOfWords(interp, argc, argv, &win);
    if (at < 0) return ZEL_ERROR;
    if (argc != at + 1) {
        Zel_WrongArgsMessage(interp, 2, argv, "?-displayof window? id");
        return ZEL_ERROR;
    }
    unsigned long id;
    if (GetId(interp, argv[at], &id) != ZEL_OK) return ZEL_ERROR;
    const char *name = Qv_GetAtomName(win, (Atom)id);
    // An unknown atom is reported by this special name, not by NULL, so the text has to be
    // compared.
    if (strcmp(name, "?bad atom?") == 0) {
        Zel_AppendToResult(interp, "no atom exists with id \"", LangValueToString(argv[at]), "\"", NULL);
        return ZEL_ERROR;
    }
    return TextResult(interp, name);
}

static int WinfoContaining(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    int at = DisplayOfWords(interp, argc, argv, &win);
    if (at < 0) return ZEL_ERROR;
    // Two words must remain: 4 words in all without -displayof, 6 with it.
    if (argc != at + 2) {
        Zel_WrongArgsMessage(interp, 2, argv, "?-displayof window? rootX rootY");
        return ZEL_ERROR;
    }
    int rootX, rootY;
    if (Qv_GetPixels(interp, win, LangValueToString(argv[at]), &rootX) != ZEL_OK) return ZEL_ERROR;
    if (Qv_GetPixels(interp, win, LangValueToString(argv[at + 1]), &rootY) != ZEL_OK) return ZEL_ERROR;
    // When no window is found at that point, WidgetResult leaves the result empty, and this is no
    // error.
    return WidgetResult(interp, Qv_CoordsToWindow(rootX, rootY, win));
}

static int WinfoInterps(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    int at = DisplayOfWords(interp, argc, argv, &win);
    if (at < 0) return ZEL_ERROR;
    // Nothing may follow the optional pair, so argc must equal the index of the first word after
    // it.
    if (argc != at) {
        Zel_WrongArgsMessage(interp, 2, argv, "?-displayof window?");
        return ZEL_ERROR;
    }
    QvGetInterpNames(interp, win);
    return ZEL_OK;
}

static int WinfoPathName(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    int at = DisplayOfWords(interp, argc, argv, &win);
    if (at < 0) return ZEL_ERROR;
    if (argc != at + 1) {
        Zel_WrongArgsMessage(interp, 2, argv, "?-displayof window? id");
        return ZEL_ERROR;
    }
    unsigned long id;
    if (GetId(interp, argv[at], &id) != ZEL_OK) return ZEL_ERROR;
    // The id 0 is None and stands for no window, so it is not looked up. An id belonging to
    // another application, even one in this process, is refused by the mainPtr comparison below;
    // the application that counts is that of the window chosen by -displayof.
    QvWindow *found = id != None ? Qv_IdToWindow(win->display, (Window)id) : NULL;
    if (found == NULL || found->mainPtr != win->mainPtr) {
        Zel_AppendToResult(interp, "window id \"", LangValueToString(argv[at]), "\" doesn't exist in this application",
                           NULL);
        return ZEL_ERROR;
    }
    return WidgetResult(interp, found);
}

static int WinfoExists(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    if (argc != 3) {
        Zel_WrongArgsMessage(interp, 2, argv, "window");
        return ZEL_ERROR;
    }
    QvWindow *found = Qv_NameToWindow(interp, LangValueToString(argv[2]), win);
    // A failed lookup leaves "bad window path name" in the interpreter. It is cleared because an
    // unknown name is a normal answer of 0 here.
    Zel_ResetResult(interp);
    // A window under destruction keeps its path in the name table until ReleaseFromApplication, so
    // a handler run by its DestroyNotify can still look it up. The flag test makes the answer 0
    // from the start of the destruction.
    return IntResult(interp, found != NULL && !(found->flags & QV_ALREADY_DEAD));
}

/* The window of a "window number" pair, or NULL with the error. */
static QvWindow *DistanceWindow(LangInterp *interp, QvWindow *win, int argc, Arg *argv, const char *usage) {
    // The four words are command, option, window and value. Only the window is resolved here; the
    // caller reads argv[3] itself, a distance or, for WinfoRgb, a colour name.
    if (argc != 4) {
        Zel_WrongArgsMessage(interp, 2, argv, usage);
        return NULL;
    }
    return Qv_NameToWindow(interp, LangValueToString(argv[2]), win);
}

static int WinfoFPixels(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    win = DistanceWindow(interp, win, argc, argv, "window number");
    if (win == NULL) return ZEL_ERROR;
    double mm;
    if (Qv_GetScreenMM(interp, win, LangValueToString(argv[3]), &mm) != ZEL_OK) return ZEL_ERROR;
    Screen *screen = ScreenOf(win);
    // Converts millimetres by the screen's width in pixels over its width in millimetres: on a
    // screen 1000 pixels and 250 mm wide, 10 mm give 40.0. As mm is a double and is multiplied
    // first, the division is not cut to whole numbers.
    Zel_DoubleResults(interp, 1, 0, mm * WidthOfScreen(screen) / screen->mwidth);
    return ZEL_OK;
}

static int WinfoPixels(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    win = DistanceWindow(interp, win, argc, argv, "window number");
    if (win == NULL) return ZEL_ERROR;
    int pixels;
    // Gives whole pixels; WinfoFPixels keeps the fraction for the same kind of words.
    if (Qv_GetPixels(interp, win, LangValueToString(argv[3]), &pixels) != ZEL_OK) return ZEL_ERROR;
    return IntResult(interp, pixels);
}

static int WinfoRgb(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    win = DistanceWindow(interp, win, argc, argv, "window colorName");
    if (win == NULL) return ZEL_ERROR;
    XColor *color = Qv_GetColor(interp, win, Qv_InternString(LangValueToString(argv[3])));
    if (color == NULL) return ZEL_ERROR;
    // XColor components are 16 bits wide, so each number lies in 0 to 65535. They are copied into
    // the result before the colour is given back, as the pointer must not be used after that.
    Zel_IntResults(interp, 3, 0, (int)color->red, (int)color->green, (int)color->blue);
    Qv_FreeColor(color);
    return ZEL_OK;
}

/* One visual as "class depth", with " 0x<id>" when ids are wanted. */
static void AppendVisual(LangInterp *interp, const XVisualInfo *info, int withIds) {
    const char *name = VisualClassName(info->c_class);
    char text[64];
    int length = snprintf(text, sizeof text, "%s %d", name != NULL ? name : "unknown", info->depth);
    // The id is written over the terminator of the first part. That part has at most 23
    // characters, an 11-letter class name, a space and an int, so the remaining size cannot go
    // below zero.
    if (withIds) snprintf(text + length, sizeof text - (size_t)length, " 0x%x", (unsigned)info->visualid);
    // Class, depth and id go in as one element, so the result has one element for each visual.
    Zel_AppendElement(interp, text);
}

static int WinfoVisualsAvailable(LangInterp *interp, QvWindow *win, int argc, Arg *argv) {
    if (argc != 3 && argc != 4) {
        Zel_WrongArgsMessage(interp, 2, argv, "window ?includeids?");
        return ZEL_ERROR;
    }
    win = Qv_NameToWindow(interp, LangValueToString(argv[2]), win);
    if (win == NULL) return ZEL_ERROR;
    int withIds = argc == 4 && strcmp(LangValueToString(argv[3]), "includeids") == 0;
    XVisualInfo templ;
    memset(&templ, 0, sizeof templ);
    // VisualScreenMask makes the screen number the only field matched, so the other zeroed fields
    // do not restrict the search.
    templ.screen = win->screenNum;
    int count = 0;
    XVisualInfo *infos = XGetVisualInfo(win->display, VisualScreenMask, &templ, &count);
    if (infos == NULL || count == 0) {
        // The array belongs to the caller and is released with XFree on both ways out, here and
        // after the loop.
        if (infos != NULL) XFree(infos);
        Zel_AppendToResult(interp, "can't find any visuals for screen", NULL);
        return ZEL_ERROR;
    }
    for (int i = 0; i < count; i++) AppendVisual(interp, &infos[i], withIds);
    XFree(infos);
    return ZEL_OK;
}

/* ---- the table ---- */

static const WinfoRow winfoRows[] = {
    {"cells", WinfoCells, NULL},
    {"children", WinfoChildren, NULL},
    {"class", WinfoClass, NULL},
    {"colormapfull", WinfoColormapFull, NULL},
    {"depth", WinfoDepth, NULL},
    {"geometry", WinfoGeometry, NULL},
    {"height", WinfoHeight, NULL},
    {"id", WinfoId, NULL},
    {"ismapped", WinfoIsMapped, NULL},
    {"manager", WinfoManager, NULL},
    {"name", WinfoName, NULL},
    {"parent", WinfoParent, NULL},
    {"pointerx", WinfoPointerX, NULL},
    {"pointery", WinfoPointerY, NULL},
    {"pointerxy", WinfoPointerXY, NULL},
    {"reqheight", WinfoReqHeight, NULL},
    {"reqwidth", WinfoReqWidth, NULL},
    {"rootx", WinfoRootX, NULL},
    {"rooty", WinfoRootY, NULL},
    {"screen", WinfoScreenName, NULL},
    {"screencells", WinfoScreenCells, NULL},
    {"screendepth", WinfoScreenDepth, NULL},
    {"screenheight", WinfoScreenHeight, NULL},
    {"screenwidth", WinfoScreenWidth, NULL},
    {"screenmmheight", WinfoScreenMMHeight, NULL},
    {"screenmmwidth", WinfoScreenMMWidth, NULL},
    {"screenvisual", WinfoScreenVisual, NULL},
    {"server", WinfoServer, NULL},
    {"toplevel", WinfoToplevel, NULL},
    {"viewable", WinfoViewable, NULL},
    {"visual", WinfoVisual, NULL},
    {"visualid", WinfoVisualId, NULL},
    {"vrootheight", WinfoVRootHeight, NULL},
    {"vrootwidth", WinfoVRootWidth, NULL},
    {"vrootx", WinfoVRootX, NULL},
    {"vrooty", WinfoVRootY, NULL},
    {"width", WinfoWidth, NULL},
    {"x", WinfoX, NULL},
    {"y", WinfoY, NULL},
    {"atom", WinfoAtom, "?-displayof window? name"},
    {"atomname", WinfoAtomName, "?-displayof window? id"},
    {"containing", WinfoContaining, "?-displayof window? rootX rootY"},
    {"interps", WinfoInterps, "?-displayof window?"},
    {"pathname", WinfoPathName, "?-displayof window? id"},
    {"exists", WinfoExists, "window"},
    {"fpixels", WinfoFPixels, "window number"},
    {"pixels", WinfoPixels, "window number"},
    {"rgb", WinfoRgb, "window colorName"},
    {"visualsavailable", WinfoVisualsAvailable, "window ?includeids?"},
};

// Taken from the table, so a new row enlarges the lookup array without further change.
#define WINFO_COUNT ((int)(sizeof winfoRows / sizeof winfoRows[0]))

/* The option names of the rows, NULL-terminated, for the lookup. */
static const char *const *WinfoNames(void) {
    // Static storage starts as NULL, so a NULL first entry means the array is not filled yet, and
    // the extra last entry, which the loop leaves alone, ends the list. Names keep the order of
    // winfoRows; an index found in one is valid in the other.
    static const char *names[WINFO_COUNT + 1];
    if (names[0] == NULL)
        for (int i = 0; i < WINFO_COUNT; i++) names[i] = winfoRows[i].name;
    return names;
}

// The client data is the application's main window. It anchors path lookups, so names are searched
// in that application's table, and it is the default window for the -displayof subcommands.
int Qv_WinfoCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *mainWin = (QvWindow *)clientData;
    if (argc < 2) {
        Zel_WrongArgsMessage(interp, 1, argv, "option ?arg?");
        return ZEL_ERROR;
    }
    int index;
    if (Zel_LookupTableIndex(interp, argv[1], WinfoNames(), "option", 0, &index) != ZEL_OK) return ZEL_ERROR;
    const WinfoRow *row = &winfoRows[index];
    // These procs must run before the three-word check below, since their word counts differ.
    // WinfoExists also depends on it: a lookup here would turn an unknown name into an error
    // instead of 0.
    if (row->usage != NULL) return row->proc(interp, mainWin, argc, argv);
    if (argc != 3) {
        Zel_WrongArgsMessage(interp, 2, argv, "window");
        return ZEL_ERROR;
    }
    QvWindow *win = Qv_NameToWindow(interp, LangValueToString(argv[2]), mainWin);
    if (win == NULL) return ZEL_ERROR;
    // Procs reached this way get a window that was found in the name table, so they need no NULL
    // check of win and ignore the words.
    return row->proc(interp, win, argc, argv);
}
