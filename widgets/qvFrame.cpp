/*
 * Frames and toplevels: one widget record for both.  A frame is a child
 * window with a background, a 3-D border and a focus ring; a toplevel is
 * the same on the desktop, mapped once the idle queue has settled its size,
 * with a few options (-screen, -visual, -colormap, -use) fixed at creation.
 * QvCreateFrame without a main window makes an application's main window.
 *
 * A toplevel with -use is embedded in the container that names, and a frame
 * or toplevel with -container becomes a container, at creation.  A
 * toplevel's -menu names the menu whose menubar clone the toplevel shows
 * (widgets/qvMenu.cpp makes and drops it).
 */
#include <string.h>
#include <stddef.h>
#include "qvWords.h"
#include "qvVtab.h"
#include "qvFrame.h"
#include "qvMenu.h"

/* Kind bits of the option table: which rows each kind sees. */
#define FRAME_KIND 0x100
#define TOPLEVEL_KIND 0x200
#define BOTH_KINDS (FRAME_KIND | TOPLEVEL_KIND)

/* Record flags. */
#define REDRAW_PENDING 1
#define GOT_FOCUS 4

/* Event masks the widget listens to; toplevels add the activation events. */
#define FRAME_EVENTS (ExposureMask | StructureNotifyMask | FocusChangeMask)
#define TOPLEVEL_EVENTS (FRAME_EVENTS | ActivateMask)

typedef struct FrameWidget {
    QvWidgetHead head;
    char *className;        /* -class */
    int mask;               /* FRAME_KIND or TOPLEVEL_KIND */
    char *screenName;       /* -screen */
    Arg visualName;         /* -visual */
    char *colormapName;     /* -colormap */
    Arg menuName;           /* -menu */
    Colormap colormap;      /* obtained at creation for -visual/-colormap; freed with the record */
    Qv_3DBorder border;     /* -background; NULL: no background at all */
    int borderWidth;        /* -borderwidth */
    int relief;             /* -relief */
    int highlightWidth;     /* -highlightthickness, kept at 0 or more */
    XColor *highlightBgColor; /* -highlightbackground */
    XColor *highlightColor; /* -highlightcolor */
    int width, height;      /* -width, -height; above 0 is requested */
    Cursor cursor;          /* -cursor */
    char *takeFocus;        /* -takefocus */
    int isContainer;        /* -container */
    Arg useThis;            /* -use */
    int flags;              /* REDRAW_PENDING, GOT_FOCUS */
} FrameWidget;

#define F(field) ((int)offsetof(FrameWidget, field))

static Qv_ConfigSpec FrameConfigSpecs[] = {
    {QV_OPT_BORDER, "-background", "background", "Background", "SystemButtonFace", F(border),
     BOTH_KINDS | QV_OPTF_COLOR_ONLY | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "White", F(border),
     BOTH_KINDS | QV_OPTF_MONO_ONLY | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, BOTH_KINDS, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, BOTH_KINDS, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "0", F(borderWidth), BOTH_KINDS, NULL},
    {QV_OPT_STRING, "-class", "class", "Class", "Frame", F(className), FRAME_KIND, NULL},
    {QV_OPT_STRING, "-class", "class", "Class", "Toplevel", F(className), TOPLEVEL_KIND, NULL},
    {QV_OPT_STRING, "-colormap", "colormap", "Colormap", NULL, F(colormapName), BOTH_KINDS | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_BOOLEAN, "-container", "container", "Container", "0", F(isContainer), BOTH_KINDS, NULL},
    {QV_OPT_ACTIVE_CURSOR, "-cursor", "cursor", "Cursor", NULL, F(cursor), BOTH_KINDS | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_PIXELS, "-height", "height", "Height", "0", F(height), BOTH_KINDS, NULL},
    {QV_OPT_COLOR, "-highlightbackground", "highlightBackground", "HighlightBackground", "SystemButtonFace",
     F(highlightBgColor), BOTH_KINDS, NULL},
    {QV_OPT_COLOR, "-highlightcolor", "highlightColor", "HighlightColor", "Black", F(highlightColor), BOTH_KINDS,
     NULL},
    {QV_OPT_PIXELS, "-highlightthickness", "highlightThickness", "HighlightThickness", "0", F(highlightWidth),
     BOTH_KINDS, NULL},
    {QV_OPT_LANG_VALUE, "-menu", "menu", "Menu", NULL, F(menuName), TOPLEVEL_KIND | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "flat", F(relief), BOTH_KINDS, NULL},
    {QV_OPT_STRING, "-screen", "screen", "Screen", NULL, F(screenName), TOPLEVEL_KIND | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", "0", F(takeFocus), BOTH_KINDS | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_LANG_VALUE, "-use", "use", "Use", NULL, F(useThis), TOPLEVEL_KIND | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_LANG_VALUE, "-visual", "visual", "Visual", NULL, F(visualName), BOTH_KINDS | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_PIXELS, "-width", "width", "Width", "0", F(width), BOTH_KINDS, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

static int FrameWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
static void FrameCmdDeletedProc(void *clientData);
static void FrameEventProc(void *clientData, XEvent *eventPtr);
static void DisplayFrame(void *clientData);
static void MapFrame(void *clientData);
static void DestroyFrame(void *block);

/* The options a word names among those fixed at creation, as a bit set. */
enum { OPT_CLASS = 1, OPT_COLORMAP = 2, OPT_SCREEN = 4, OPT_USE = 8, OPT_VISUAL = 16, OPT_CONTAINER = 32 };

/* Which creation-only option a word names (0 for none).  -c alone means
 * -colormap; -class and -container need three characters.  toplevel says
 * whether the toplevel-only options count, withContainer whether -container
 * does (configure refuses it; creation takes it as an ordinary option). */
static int CreationOption(const char *word, int toplevel, int withContainer) {
    size_t length = strlen(word);
    if (length < 2) return 0;
    char c = word[1];
    if (c == 'c' && length >= 3 && LangOptionNameCompare("-class", word, 0) == 0) return OPT_CLASS;
    if (c == 'c' && withContainer && length >= 3 && LangOptionNameCompare("-container", word, 0) == 0)
        return OPT_CONTAINER;
    if (c == 'c' && LangOptionNameCompare("-colormap", word, 0) == 0) return OPT_COLORMAP;
    if (!toplevel) return 0;
    if (c == 's' && LangOptionNameCompare("-screen", word, 0) == 0) return OPT_SCREEN;
    if (c == 'u' && word[0] == '-' && LangOptionNameCompare("-use", word, 0) == 0) return OPT_USE;
    if (c == 'v' && LangOptionNameCompare("-visual", word, 0) == 0) return OPT_VISUAL;
    return 0;
}

/* What the creation words say of the options fixed at creation. */
typedef struct CreationWords {
    const char *className;
    const char *colormapName;
    const char *screenName;
    Arg use;
    Arg visual;
} CreationWords;

/* Pre-scans the option words (from word 2, in pairs) for CreationWords. */
static void ScanCreationWords(int argc, Arg *argv, int toplevel, CreationWords *out) {
    memset(out, 0, sizeof *out);
    for (int i = 2; i + 1 < argc; i += 2) {
        const char *word = LangValueToString(argv[i]);
        switch (CreationOption(word, toplevel, 0)) {
        case OPT_CLASS: out->className = LangValueToString(argv[i + 1]); break;
        case OPT_COLORMAP: out->colormapName = LangValueToString(argv[i + 1]); break;
        case OPT_SCREEN: out->screenName = LangValueToString(argv[i + 1]); break;
        case OPT_USE: out->use = argv[i + 1]; break;
        case OPT_VISUAL: out->visual = argv[i + 1]; break;
        default: break;
        }
    }
}

/* Makes the window of a new frame (or the application's main window), or
 * NULL with a message in interp. */
static QvWindow *MakeFrameWindow(QvWindow *mainWindow, LangInterp *interp, const char *path, const char *screenName,
                                 const char *appName) {
    if (mainWindow != NULL) return Qv_CreateWindowFromPath(interp, mainWindow, path, screenName);
    if (appName == NULL) Zel_Panic("QvCreateFrame didn't get application name");
    QvWindow *win = QvCreateMainWindow(interp, screenName, appName);
    if (win != NULL) Zel_ValueRefIncr((Arg)interp); /* the application's reference */
    return win;
}

/* Embeds a new toplevel in the container that -use (or the option
 * database's "use") names; nothing when neither names one.  1 with a
 * message on failure. */
static int ApplyUse(LangInterp *interp, QvWindow *win, const CreationWords *words) {
    Arg useValue = words->use;
    Arg dbUse = NULL; /* a new value made from the database text, ours to drop */
    if (useValue == NULL) {
        Qv_Uid text = Qv_GetOption(win, "use", "Use");
        if (text != NULL) useValue = dbUse = LangNewStringValue(text);
    }
    int result = ZEL_OK;
    if (useValue != NULL && *LangValueToString(useValue) != '\0') result = QvUseWindow(interp, win, useValue);
    Zel_ValueRefDecr(dbUse);
    return result;
}

/* Gives the window the visual or colormap the creation words or the option
 * database name.  Returns the colormap obtained (None for none) in *cmapOut;
 * 1 with a message on failure. */
static int ApplyVisual(LangInterp *interp, QvWindow *win, const CreationWords *words, Colormap *cmapOut) {
    *cmapOut = None;
    Arg visualValue = words->visual;
    Arg dbVisual = NULL; /* a new value made from the database text, ours to drop */
    if (visualValue == NULL) {
        Qv_Uid text = Qv_GetOption(win, "visual", "Visual");
        if (text != NULL) visualValue = dbVisual = LangNewStringValue(text);
    }
    const char *cmapName = words->colormapName;
    if (cmapName == NULL) cmapName = Qv_GetOption(win, "colormap", "Colormap");
    if (visualValue != NULL) {
        int depth = 0;
        Visual *visual = Qv_GetVisual(interp, win, visualValue, &depth, cmapName == NULL ? cmapOut : NULL);
        Zel_ValueRefDecr(dbVisual);
        if (visual == NULL) return ZEL_ERROR;
        Qv_SetWindowVisual(win, visual, depth, *cmapOut);
    }
    if (cmapName != NULL) {
        Colormap cmap = Qv_GetColormap(interp, win, cmapName);
        if (cmap == None) return ZEL_ERROR;
        Qv_SetWindowColormap(win, cmap);
        *cmapOut = cmap;
    }
    return ZEL_OK;
}

/* A heap copy of the menu name -menu holds, or NULL. */
static char *MenuNameCopy(FrameWidget *frame) {
    const char *name = QvMenuNameOf(frame->menuName);
    if (name == NULL) return NULL;
    char *copy = (char *)Zel_MemAlloc((long)strlen(name) + 1);
    strcpy(copy, name);
    return copy;
}

/* Do two menu names (NULL for none) differ in nothing? */
static int SameName(const char *a, const char *b) {
    return a == NULL ? b == NULL : b != NULL && strcmp(a, b) == 0;
}

/* A changed -menu gives the toplevel the new menubar.  Returns ZEL_OK, or ZEL_ERROR
 * with the message when the menubar cannot be made. */
static int UpdateMenubar(LangInterp *interp, FrameWidget *frame, char *oldName) {
    char *newName = MenuNameCopy(frame);
    int status = ZEL_OK;
    if (frame->head.window != NULL && !SameName(oldName, newName))
        status = QvSetWindowMenubar(interp, frame->head.window, oldName, newName);
    /* a binding run there may have configured another -menu, whose menubar
     * was made before this one: the menubar follows the value held now */
    char *now = MenuNameCopy(frame);
    if (status == ZEL_OK && frame->head.window != NULL && !SameName(newName, now))
        status = QvSetWindowMenubar(interp, frame->head.window, newName, now);
    Zel_MemFree(now);
    Zel_MemFree(newName);
    Zel_MemFree(oldName);
    return status;
}

/* The toplevel lets go of its menubar and of its -menu. */
static void DropMenubar(FrameWidget *frame) {
    if (frame->menuName == NULL) return;
    const char *name = QvMenuNameOf(frame->menuName);
    if (name != NULL && frame->head.window != NULL)
        QvSetWindowMenubar(frame->head.interp, frame->head.window, name, NULL);
    LangArgFree(frame->menuName);
    frame->menuName = NULL;
}

/* Keeps the sizes the record holds inside the coordinate range, so that
 * none of them (nor their sums) can wrap. */
static void ClampSizes(FrameWidget *frame) {
    frame->width = Qv_ClampCoord(frame->width);
    frame->height = Qv_ClampCoord(frame->height);
    frame->borderWidth = Qv_ClampCoord(frame->borderWidth);
    frame->highlightWidth = frame->highlightWidth < 0 ? 0 : Qv_ClampCoord(frame->highlightWidth);
}

/* Applies option words to a frame; flags are or-ed with the record's kind
 * bit.  What the record holds afterwards is given to the window even when
 * an option failed part-way.  Returns 0, or 1 with the first failure's
 * message in interp. */
static int ConfigureFrame(LangInterp *interp, FrameWidget *frame, int argc, Arg *argv, int flags) {
    QvWindow *win = frame->head.window;
    char *oldMenu = MenuNameCopy(frame);
    int result = Qv_ConfigureWidget(interp, win, FrameConfigSpecs, argc, argv, (char *)frame, flags | frame->mask);
    ClampSizes(frame);
    LangInterp *keep = interp;
    Arg saved = result == ZEL_OK ? NULL : LangSaveResult(&keep);
    if (UpdateMenubar(interp, frame, oldMenu) != ZEL_OK && saved == NULL) result = ZEL_ERROR;
    if (saved != NULL) LangRestoreResult(&keep, saved);
    if ((win = frame->head.window) == NULL) return result;
    if (frame->border != NULL)
        Qv_SetBackgroundFromBorder(win, frame->border);
    else
        Qv_SetWindowBackgroundPixmap(win, None);
    /* the new border's ConfigureNotify, and a manager told of the new size,
     * may run scripts that destroy the widget (its caller holds the record) */
    Qv_SetInternalBorder(win, frame->borderWidth + frame->highlightWidth);
    if ((win = frame->head.window) == NULL) return result;
    if (frame->width > 0 || frame->height > 0) Qv_GeometryRequest(win, frame->width, frame->height);
    if ((win = frame->head.window) == NULL) return result;
    if ((win->flags & QV_MAPPED) && !(frame->flags & REDRAW_PENDING)) {
        Zel_DoWhenIdle(DisplayFrame, frame);
        frame->flags |= REDRAW_PENDING;
    }
    return result;
}

/* Allocates the record of a new frame on win and hooks it to the window. */
static FrameWidget *NewFrameRecord(LangInterp *interp, QvWindow *win, int toplevel, Colormap colormap) {
    FrameWidget *frame = (FrameWidget *)Zel_MemAlloc(sizeof(FrameWidget));
    frame->head.window = win;
    frame->head.display = win->display;
    frame->head.interp = interp;
    frame->head.widgetCmd = Lang_CreateWidget(interp, win, FrameWidgetCmd, frame, FrameCmdDeletedProc);
    frame->mask = toplevel ? TOPLEVEL_KIND : FRAME_KIND;
    LangSetOptionGetter(frame->head.widgetCmd, FrameConfigSpecs, frame->mask, 0);
    frame->relief = QV_RELIEF_FLAT;
    frame->colormap = colormap;
    QvSetClassProcs(win, NULL, frame);
    Qv_CreateEventHandler(win, toplevel ? TOPLEVEL_EVENTS : FRAME_EVENTS, FrameEventProc, frame);
    return frame;
}

int QvCreateFrame(void *clientData, LangInterp *interp, int argc, Arg *argv, int toplevel, const char *appName) {
    if (argc < 2) {
        Zel_ResetResult(interp);
        Zel_WrongArgsMessage(interp, 1, argv, "pathName ?options?");
        return ZEL_ERROR;
    }
    /* reading the words runs their FETCH, which may end the application */
    QvWindow *mainWindow = (QvWindow *)clientData;
    if (mainWindow != NULL) Zel_Preserve(mainWindow);
    CreationWords words;
    ScanCreationWords(argc, argv, toplevel, &words);
    if (toplevel && words.screenName == NULL) words.screenName = "";
    const char *path = LangValueToString(argv[1]);
    QvWindow *win = NULL;
    if (mainWindow != NULL && (mainWindow->flags & QV_ALREADY_DEAD))
        Zel_SetResultString(interp, (char *)"can't create window: parent has been destroyed", ZEL_STATIC);
    else
        win = MakeFrameWindow(mainWindow, interp, path, words.screenName, appName);
    if (mainWindow != NULL) Zel_Release(mainWindow);
    if (win == NULL) return ZEL_ERROR;
    const char *className = words.className;
    if (className == NULL) className = Qv_GetOption(win, "class", "Class");
    if (className == NULL) className = toplevel ? "Toplevel" : "Frame";
    Qv_SetClass(win, className);
    Colormap colormap = None;
    if ((toplevel && ApplyUse(interp, win, &words) != ZEL_OK) || ApplyVisual(interp, win, &words, &colormap) != ZEL_OK) {
        Qv_DestroyWindow(win);
        return ZEL_ERROR;
    }
    if (toplevel) Qv_GeometryRequest(win, 200, 200);
    FrameWidget *frame = NewFrameRecord(interp, win, toplevel, colormap);
    QvHoldForCreation(win, frame);
    if (QvEndCreation(interp, win, frame, ConfigureFrame(interp, frame, argc - 2, argv + 2, 0)) != ZEL_OK) return ZEL_ERROR;
    if (frame->isContainer && frame->useThis != NULL) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "A window cannot have both the -use ", "and the -container option set.",
                           (char *)NULL);
        Qv_DestroyWindow(win);
        return ZEL_ERROR;
    }
    if (frame->isContainer) {
        /* a binding run while the window is made may destroy it */
        Zel_Preserve(win);
        QvpMakeContainer(win);
        int lost = QvConfigureLostWindow(interp, win);
        Zel_Release(win);
        if (lost) return ZEL_ERROR;
    }
    if (toplevel) Zel_DoWhenIdle(MapFrame, frame);
    Zel_SetResultValue(interp, Lang_ObjectByName(interp, win->pathName));
    return ZEL_OK;
}

int Qv_FrameCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return QvCreateFrame(clientData, interp, argc, argv, 0, NULL);
}

int Qv_ToplevelCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return QvCreateFrame(clientData, interp, argc, argv, 1, NULL);
}

/* The name under which the widget command reports its usage errors. */
static const char *WidgetName(FrameWidget *frame, Arg word) {
    if (frame->head.window != NULL && frame->head.window->pathName != NULL) return frame->head.window->pathName;
    return LangValueToString(word);
}

/* Refuses a configure call that names an option fixed at creation; 1 with
 * the message when one does.  Value words are checked too. */
static int RefuseCreationOptions(LangInterp *interp, FrameWidget *frame, int argc, Arg *argv) {
    int toplevel = frame->mask == TOPLEVEL_KIND;
    for (int i = 2; i < argc; i++) {
        const char *word = LangValueToString(argv[i]);
        int which = CreationOption(word, toplevel, 1);
        if (!toplevel && which == OPT_COLORMAP) which = 0; /* a frame stores it without effect */
        if (which == 0) continue;
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "can't modify ", word, " option after widget is created", (char *)NULL);
        return 1;
    }
    return 0;
}

/* The widget command, [widget, cget|configure, ...]. */
static int FrameWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    FrameWidget *frame = (FrameWidget *)clientData;
    if (argc < 2) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "wrong # args: should be \"", WidgetName(frame, argv[0]),
                           " option ?arg arg ...?\"", (char *)NULL);
        return ZEL_ERROR;
    }
    const char *option = LangValueToString(argv[1]);
    int result = ZEL_OK;
    Zel_Preserve(frame);
    if (QvWordIsPrefix(option, "cget", 2)) {
        if (argc != 3) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "wrong # args: should be \"", WidgetName(frame, argv[0]), " cget option\"",
                               (char *)NULL);
            result = ZEL_ERROR;
        } else {
            result = Qv_ConfigureValue(interp, frame->head.window, FrameConfigSpecs, (char *)frame,
                                       LangValueToString(argv[2]), frame->mask);
        }
    } else if (QvWordIsPrefix(option, "configure", 2)) {
        if (argc <= 3) {
            result = Qv_ConfigureInfo(interp, frame->head.window, FrameConfigSpecs, (char *)frame,
                                      argc == 3 ? LangValueToString(argv[2]) : NULL, frame->mask);
        } else if (RefuseCreationOptions(interp, frame, argc, argv)) {
            result = ZEL_ERROR;
        } else {
            result = ConfigureFrame(interp, frame, argc - 2, argv + 2, QV_OPTF_ARGV_ONLY);
        }
    } else {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad option \"", option, "\": must be cget or configure", (char *)NULL);
        result = ZEL_ERROR;
    }
    Zel_Release(frame);
    return result;
}

/* Idle redraw: the border inside the focus ring, then the ring. */
static void DisplayFrame(void *clientData) {
    FrameWidget *frame = (FrameWidget *)clientData;
    QvWindow *win = frame->head.window;
    frame->flags &= ~REDRAW_PENDING;
    if (win == NULL || !(win->flags & QV_MAPPED) || frame->isContainer) return;
    int h = frame->highlightWidth;
    if (frame->border != NULL)
        Qv_Fill3DRectangle(win, win->window, frame->border, h, h, win->changes.width - 2 * h,
                           win->changes.height - 2 * h, frame->borderWidth, frame->relief);
    if (h > 0) {
        XColor *color = (frame->flags & GOT_FOCUS) ? frame->highlightColor : frame->highlightBgColor;
        Qv_DrawFocusHighlight(win, Qv_GCForColor(color, win->window), h, win->window);
    }
}

static void ScheduleRedraw(FrameWidget *frame) {
    if (frame->head.window == NULL || (frame->flags & REDRAW_PENDING)) return;
    frame->flags |= REDRAW_PENDING;
    Zel_DoWhenIdle(DisplayFrame, frame);
}

/* The window's events: redraws, focus, and the end of the window. */
static void FrameEventProc(void *clientData, XEvent *eventPtr) {
    FrameWidget *frame = (FrameWidget *)clientData;
    switch (eventPtr->type) {
    case Expose:
        if (eventPtr->xexpose.count == 0) ScheduleRedraw(frame);
        break;
    case ConfigureNotify: ScheduleRedraw(frame); break;
    case FocusIn:
    case FocusOut:
        if (eventPtr->xfocus.detail == NotifyInferior) break;
        if (eventPtr->type == FocusIn)
            frame->flags |= GOT_FOCUS;
        else
            frame->flags &= ~GOT_FOCUS;
        if (frame->highlightWidth > 0) ScheduleRedraw(frame);
        break;
    case DestroyNotify: {
        /* the window is NULL here when the widget command went first */
        QvWindow *win = frame->head.window != NULL ? frame->head.window : Qv_EventWindow(eventPtr);
        if (win == NULL || !(win->flags & QV_ALREADY_DEAD)) break; /* a generated <Destroy> */
        DropMenubar(frame);
        Qv_DeleteEventHandler(win, frame->mask == TOPLEVEL_KIND ? TOPLEVEL_EVENTS : FRAME_EVENTS, FrameEventProc,
                              frame);
        if (frame->head.window != NULL) {
            frame->head.window = NULL;
            Lang_DeleteWidget(frame->head.interp, frame->head.widgetCmd);
        }
        if (frame->flags & REDRAW_PENDING) Zel_CancelIdleCall(DisplayFrame, frame);
        Zel_CancelIdleCall(MapFrame, frame);
        Zel_EventuallyFree(frame, DestroyFrame);
        break;
    }
    case ActivateNotify:
        if (frame->head.window != NULL)
            QvpSetMainMenubar(frame->head.interp, frame->head.window, QvMenuNameOf(frame->menuName));
        break;
    default: break;
    }
}

/* The widget's command was deleted: the window goes with it. */
static void FrameCmdDeletedProc(void *clientData) {
    FrameWidget *frame = (FrameWidget *)clientData;
    DropMenubar(frame);
    QvWindow *win = frame->head.window;
    if (win == NULL) return;
    frame->head.window = NULL;
    Qv_DestroyWindow(win);
}

void QvFrameMenuHint(QvWindow *win) {
    if (win == NULL || win->mainPtr == NULL || !(win->flags & QV_TOP_LEVEL) || win->classProcsPtr != NULL) return;
    FrameWidget *frame = (FrameWidget *)win->instanceData;
    if (frame == NULL || frame->mask != TOPLEVEL_KIND) return;
    QvpMenuNotifyToplevelCreate(frame->head.interp, QvMenuNameOf(frame->menuName));
}

/* First map of a toplevel, after the idle work that settles its size; the
 * window may die in that work. */
static void MapFrame(void *clientData) {
    FrameWidget *frame = (FrameWidget *)clientData;
    Zel_Preserve(frame);
    while (frame->head.window != NULL && Zel_DoOneEvent(ZEL_IDLE_EVENTS) != 0) {
    }
    if (frame->head.window != NULL) Qv_MapWindow(frame->head.window);
    Zel_Release(frame);
}

/* Frees what the options hold, the colormap and the record. */
static void DestroyFrame(void *block) {
    FrameWidget *frame = (FrameWidget *)block;
    Qv_FreeOptions(FrameConfigSpecs, (char *)frame, frame->head.display, frame->mask);
    if (frame->colormap != None) Qv_FreeColormap(frame->head.display, frame->colormap);
    Zel_MemFree(frame);
}
