/*
 * Menus: the records shared by the menu widget (widgets/qvMenu.cpp: the
 * command, entries, indices, clones, cascades, menubars), its portable
 * drawing and posting (widgets/qvMenuDraw.cpp) and the platform's entry
 * geometry and drawing (os2/os2Menu.cpp).
 *
 * One menu may have several instances: the master made by the creation
 * command and its clones (pull-downs of cascades in clones, torn-off copies,
 * toplevel menubars), which the Perl-level library makes on request
 * (method MenuDup) and which are linked to the master so that every change
 * of entries or options reaches all of them.
 */
#ifndef QV_MENU_H
#define QV_MENU_H

#include "qvWidget.h"
#include "qvBorder.h"
#include "qvFont.h"
#include "qvImage.h"
#include "qvCallback.h"
#include "qvBind.h"
#include "qvOwnRequest.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Entry types, in the order of their option mask bits (0x100 << type). */
enum { QV_MENU_COMMAND, QV_MENU_SEPARATOR, QV_MENU_CHECK, QV_MENU_RADIO, QV_MENU_CASCADE, QV_MENU_TEAROFF };

/* Menu types (menuType), fixed by an instance's first configure. */
enum { QV_MENU_UNSET = -1, QV_MENU_NORMAL = 0, QV_MENU_TEAROFF_MENU = 1, QV_MENU_MENUBAR = 2 };

/* Menu flags. */
#define QV_MENU_REDRAW_PENDING 1
#define QV_MENU_RESIZE_PENDING 2
#define QV_MENU_DELETION_PENDING 4

/* Entry flags. */
#define QV_ENTRY_SELECTED 1
#define QV_ENTRY_NEEDS_REDISPLAY 2
#define QV_ENTRY_LAST_COLUMN 4
#define QV_ENTRY_FREED 8 /* taken out of its menu: waits for its last release */
#define QV_ENTRY_HELP_MENU 0x40000000

typedef struct MenuWidget MenuWidget;
typedef struct MenuEntry MenuEntry;

/* A toplevel that names a menu as its menubar. */
typedef struct QvMenuTopLevelList {
    struct QvMenuTopLevelList *nextPtr;
    QvWindow *toplevelWin;
} QvMenuTopLevelList;

/* One per menu path name used anywhere in an interpreter. */
typedef struct MenuReferences {
    MenuWidget *menuPtr;              /* the master of that name, or NULL */
    QvMenuTopLevelList *topLevelListPtr; /* toplevels using the name as menubar */
    MenuEntry *parentEntryPtr;        /* first cascade naming it, chained by nextCascadePtr */
    Zel_HashEntry *hashEntryPtr;      /* in the interpreter's menu table */
} MenuReferences;

struct MenuEntry {
    int type;                  /* QV_MENU_COMMAND ... QV_MENU_TEAROFF */
    MenuWidget *menuPtr;       /* the owning instance */
    char *label;               /* -label, or NULL */
    int labelLength;
    Qv_Uid state;              /* -state */
    int underline;             /* -underline, -1 none */
    Pixmap bitmap;             /* -bitmap, or None */
    char *imageName;           /* -image */
    Qv_Image image;
    char *selectImageName;     /* -selectimage */
    Qv_Image selectImage;
    char *accel;               /* -accelerator, or NULL */
    int accelLength;
    int indicatorOn;           /* -indicatoron */
    Qv_3DBorder border;        /* -background, or NULL: the menu's */
    XColor *fg;                /* -foreground, or NULL */
    Qv_3DBorder activeBorder;  /* -activebackground, or NULL */
    XColor *activeFg;          /* -activeforeground, or NULL */
    XColor *indicatorFg;       /* -selectcolor, or NULL */
    Qv_Font tkfont;            /* -font, or NULL */
    int columnBreak;           /* -columnbreak */
    int hideMargin;            /* -hidemargin */
    int indicatorSpace;        /* column widths set by the platform's geometry */
    int labelWidth;
    LangCallback command;      /* -command, or NULL */
    Arg name;                  /* -menu of a cascade, or NULL */
    Arg variable;              /* -variable (check, radio) */
    Arg onValue;               /* -onvalue / -value */
    Arg offValue;              /* -offvalue */
    int width, x, height, y;   /* the entry's rectangle in the menu window */
    GC textGC, activeGC, disabledGC, indicatorGC; /* own GCs, or NULL: the menu's */
    int entryFlags;            /* QV_ENTRY_* */
    int index;                 /* position in the menu's entries */
    MenuReferences *childMenuRefPtr; /* cascade: the record of the name in -menu */
    MenuEntry *nextCascadePtr; /* next cascade naming the same menu */
    int indicatorDiameter;     /* platform data */
};

struct MenuWidget {
    QvWidgetHead head;
    MenuEntry **entries;       /* in order, or NULL */
    int numEntries;
    int active;                /* index of the active entry, -1 none */
    int menuType;              /* QV_MENU_NORMAL ... or QV_MENU_UNSET */
    char *menuTypeName;        /* -type */
    Qv_3DBorder border;        /* -background */
    int borderWidth;           /* -borderwidth */
    Qv_3DBorder activeBorder;  /* -activebackground */
    int activeBorderWidth;     /* -activeborderwidth */
    int relief;                /* -relief */
    Qv_Font tkfont;            /* -font */
    XColor *fg;                /* -foreground */
    XColor *disabledFg;        /* -disabledforeground, or NULL */
    XColor *activeFg;          /* -activeforeground */
    XColor *indicatorFg;       /* -selectcolor */
    Pixmap gray;               /* "gray50", fetched on first need */
    GC textGC, disabledGC, activeGC, indicatorGC, disabledImageGC;
    int totalWidth, totalHeight; /* the size the platform's geometry computed */
    QvOwnRequest ownRequest;   /* the size the menu last asked for itself */
    int tearOff;               /* -tearoff */
    char *title;               /* -title, for the Perl-level tear-off */
    LangCallback tearOffCommand; /* -tearoffcommand, for the Perl-level tear-off */
    char *takeFocus;           /* -takefocus */
    Cursor cursor;             /* -cursor */
    LangCallback postCommand;  /* -postcommand */
    int menuFlags;             /* QV_MENU_*_PENDING */
    MenuEntry *postedCascade;  /* the cascade whose menu is posted, or NULL */
    MenuWidget *nextInstancePtr; /* master: first clone; clone: next clone */
    MenuWidget *masterMenuPtr; /* the master (itself for a master) */
    QvWindow *parentTopLevelPtr; /* a menubar clone: the toplevel it serves */
    MenuReferences *menuRefPtr; /* the record of this menu's path name */
};

/* ---- what the frame and the binding core call ---- */

/* Makes the menu newName (or none: NULL or empty) the toplevel's menubar in
 * place of oldName (NULL: none); a menu that does not exist yet attaches
 * itself when it is made.  Returns 0, or 1 with the message of a menubar
 * clone that could not be made. */
int QvSetWindowMenubar(LangInterp *interp, QvWindow *toplevel, const char *oldName, const char *newName);
/* The frame of win (a toplevel of an application) tells the platform its
 * -menu (frame unit). */
void QvFrameMenuHint(QvWindow *win);
/* Platform hooks without an effect on this platform. */
void QvpSetMainMenubar(LangInterp *interp, QvWindow *toplevel, const char *menuName);
void QvpMenuNotifyToplevelCreate(LangInterp *interp, const char *menuName);
void QvpInitializeMenuBindings(LangInterp *interp, Qv_BindingTable bindingTable);

/* ---- the widget (widgets/qvMenu.cpp) ---- */
/* The creation command [menu, pathName, options...]: a toplevel menu (an
 * ordinary child with -type menubar).  Returns 0 with the widget, or 1 with
 * a message and no window left behind. */
int Qv_MenuCmd(void *mainWindow, LangInterp *interp, int argc, Arg *argv);
/* The entry index value names ("active", "end"/"last", "none", "@y",
 * "@x,y", a number, a label); -1 is none; lastOK lets "end" and large
 * numbers mean numEntries.  Returns 0, or 1 with "bad menu entry index". */
int QvGetMenuIndex(LangInterp *interp, MenuWidget *menuPtr, Arg value, int lastOK, int *indexPtr);
/* The interpreter's record of a menu name, or NULL. */
MenuReferences *QvFindMenuReferences(LangInterp *interp, const char *name);
/* Makes entry index (-1: none) the active one, redrawing both; returns 0. */
int MenuActivateEntry(MenuWidget *menuPtr, int index);
/* The menu window died: clones of a master go first, toplevels lose their
 * menubar, the instance is freed. */
void MenuDestroyAll(MenuWidget *menuPtr);
/* The state words: 0 normal, 1 active, 2 disabled. */
Qv_Uid QvMenuStateUid(int which);
/* The menu path a value names: a widget's path or the text; NULL for none
 * (undef or empty). */
const char *QvMenuNameOf(Arg value);

/* ---- portable drawing and posting (widgets/qvMenuDraw.cpp) ---- */
/* Clear the drawing fields of a new menu or entry. */
void MenuInitDrawingFields(MenuWidget *menuPtr);
void MenuEntryInitDrawingFields(MenuEntry *mePtr);
/* The window background and the menu's five GCs from its options. */
void MenuMakeGCs(MenuWidget *menuPtr);
/* Applies the entry's -state (0, or 1 with "bad state value" and the state
 * reset) and makes its own GCs when it has colours or a font of its own. */
int MenuEntryMakeGCs(MenuEntry *mePtr);
/* Free the GCs (and the menu's stipple). */
void MenuFreeGCs(MenuWidget *menuPtr);
void MenuEntryFreeGCs(MenuEntry *mePtr);
/* Queue the geometry recomputation at idle (once); run a queued one now. */
void MenuScheduleRecompute(MenuWidget *menuPtr);
void MenuRecomputeNow(MenuWidget *menuPtr);
/* Marks the entry (NULL: all) for redisplay and queues the redraw when the
 * window is mapped. */
void MenuScheduleRedraw(MenuWidget *menuPtr, MenuEntry *mePtr);
/* Cancels both queued idle procedures. */
void MenuCancelIdleWork(MenuWidget *menuPtr);
/* The menu window's event handler. */
void MenuEventProc(void *clientData, XEvent *eventPtr);
/* The image-changed procedures of -image and -selectimage. */
void MenuImageProc(void *clientData, int x, int y, int width, int height, int imageWidth, int imageHeight);
void MenuSelectImageProc(void *clientData, int x, int y, int width, int height, int imageWidth, int imageHeight);
/* Runs -postcommand and shows the menu at root (x, y), kept on the screen.
 * Returns 0, or the command's code with its message. */
int QvPostMenu(LangInterp *interp, MenuWidget *menuPtr, int x, int y);
/* Posts the menu of the cascade entry (NULL: none) through the Perl method
 * post, unposting the cascade posted before through unpost.  Returns 0, or
 * 1 with the method's error. */
int MenuPostCascade(LangInterp *interp, MenuWidget *menuPtr, MenuEntry *mePtr);

/* ---- the platform (os2/os2Menu.cpp) ---- */
/* A new menu: its help flags.  Returns 0. */
int QvpNewMenu(MenuWidget *menuPtr);
/* A configured entry: a cascade marks its menu's help flags.  Returns 0. */
int QvpConfigureMenuEntry(MenuEntry *mePtr);
/* Gives the toplevel the menubar clone (NULL: none) in its frame. */
void QvpSetWindowMenubar(QvWindow *toplevel, MenuWidget *menuPtr);
/* The post subcommand of a menu that is no tear-off: override-redirect,
 * then QvPostMenu. */
int QvpPostMenu(LangInterp *interp, MenuWidget *menuPtr, int x, int y);
/* Set every entry's rectangle and the menu's total size: columns for a
 * standard menu, rows for a menubar. */
void QvpComputeStandardMenuGeometry(MenuWidget *menuPtr);
void QvpComputeMenubarGeometry(MenuWidget *menuPtr);
/* Draws one entry into d at (x, y) of the size given. */
void QvpDrawMenuEntry(MenuEntry *mePtr, Drawable d, Qv_Font tkfont, const Qv_FontMetrics *fmPtr, int x, int y,
                      int width, int height, int strictMotif, int drawArrow);

#ifdef __cplusplus
}
#endif

#endif
