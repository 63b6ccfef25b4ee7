/*
 * Window records and the window tree: allocating records with their
 * defaults, main windows with their application record (QvMainInfo),
 * toplevel and child windows with their path names, the path-name table,
 * mapping and unmapping, making the platform window on demand, and the
 * destruction of a window with its children first and every clean-up in a
 * fixed order.
 *
 * A record is built and linked long before it has a platform window;
 * Qv_MakeWindowExist makes the platform window at the latest when the window
 * is first mapped, from the geometry and attributes kept in the record.
 */
#include <assert.h>
#include <ctype.h>
#include <string.h>
#include "qvBind.h"
#include "qvFocusGrab.h"
#include "qvFont.h"
#include "qvImage.h"
#include "qvOption.h"
#include "qvSelect.h"
#include "qvSend.h"
#include "qvVar.h"
#include "qvWindowInt.h"
#include "qvWm.h"
#include "qvEmbed.h"

Qv_Uid Qv_ActiveUid = NULL;
Qv_Uid Qv_DisabledUid = NULL;
Qv_Uid Qv_NormalUid = NULL;
QvMainInfo *Qv_MainWindowListHead = NULL;

static int numMainWindows = 0; /* main windows in the process */
static int initialised = 0;    /* the first toplevel has been made */

#define DEFAULT_EVENT_MASK                                                                                   \
    (KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask | \
     PointerMotionMask | ExposureMask | VisibilityChangeMask | PropertyChangeMask | ColormapChangeMask)

static void DeleteWindowsExitProc(void *clientData);

/*
 * A new record on a display and screen, not linked into any tree, with the
 * defaults of every window.  Visual, depth and colormap are the parent's when
 * the parent is on the same display and screen, else the screen's.
 */
QvWindow *QvAllocWindow(QvDisplay *dispPtr, int screenNum, QvWindow *parent) {
    QvWindow *win = (QvWindow *)Zel_MemAlloc(sizeof(QvWindow));
    win->display = dispPtr->display;
    win->dispPtr = dispPtr;
    win->screenNum = screenNum;
    if (parent != NULL && parent->display == win->display && parent->screenNum == screenNum) {
        win->visual = parent->visual;
        win->depth = parent->depth;
        win->atts.colormap = parent->atts.colormap;
    } else {
        win->visual = DefaultVisual(win->display, screenNum);
        win->depth = DefaultDepth(win->display, screenNum);
        win->atts.colormap = DefaultColormap(win->display, screenNum);
    }
    win->changes.width = 1;
    win->changes.height = 1;
    win->changes.stack_mode = Above;
    win->dirtyChanges = CWX | CWY | CWWidth | CWHeight | CWBorderWidth;
    win->atts.background_pixmap = None;
    win->atts.bit_gravity = NorthWestGravity;
    win->atts.win_gravity = NorthWestGravity;
    win->atts.backing_store = NotUseful;
    win->atts.backing_planes = ~0UL;
    win->atts.event_mask = DEFAULT_EVENT_MASK;
    win->atts.cursor = None;
    win->dirtyAtts = CWBitGravity | CWEventMask | CWColormap;
    win->optionLevel = -1;
    win->reqWidth = 1;
    win->reqHeight = 1;
    return win;
}

/* Puts the window into its parent's child list just above after (at the
 * bottom when after is NULL). */
void QvLinkChildAfter(QvWindow *win, QvWindow *after) {
    QvWindow *parent = win->parentPtr;
    QvWindow *next = after != NULL ? after->nextPtr : parent->childList;
    if (win->window != None) parent->bareChildFrom = NULL; /* it may land among the bare ones */
    win->prevPtr = after;
    win->nextPtr = next;
    if (after != NULL)
        after->nextPtr = win;
    else
        parent->childList = win;
    if (next != NULL)
        next->prevPtr = win;
    else
        parent->lastChildPtr = win;
}

/* Takes the window out of its parent's child list. */
void QvUnlinkChild(QvWindow *win) {
    QvWindow *parent = win->parentPtr;
    assert(win->prevPtr != NULL ? win->prevPtr->nextPtr == win : parent->childList == win);
    if (parent->bareChildFrom == win) parent->bareChildFrom = win->nextPtr;
    if (win->prevPtr != NULL)
        win->prevPtr->nextPtr = win->nextPtr;
    else
        parent->childList = win->nextPtr;
    if (win->nextPtr != NULL)
        win->nextPtr->prevPtr = win->prevPtr;
    else
        parent->lastChildPtr = win->prevPtr;
    win->prevPtr = win->nextPtr = NULL;
}

/* Links the window as the highest child of its parent. */
static void LinkWindow(QvWindow *win, QvWindow *parent) {
    win->parentPtr = parent;
    QvLinkChildAfter(win, parent->lastChildPtr);
}

/* Removes the window from its parent's child list, in one step whatever
 * the number of siblings. */
static void UnlinkWindow(QvWindow *win) {
    if (win->parentPtr == NULL) return;
    QvUnlinkChild(win);
}

/*
 * Links the window under its parent, into the parent's application, and
 * enters its path name in the application's table.  Returns 0, or 1 with
 * the error in the interpreter; the window stays linked then (and keeps no
 * path), so that its destruction undoes the rest.
 */
static int NameWindow(LangInterp *interp, QvWindow *win, QvWindow *parent, const char *name) {
    LinkWindow(win, parent);
    win->mainPtr = parent->mainPtr;
    win->mainPtr->refCount++;
    win->nameUid = Qv_InternString(name);
    if (isupper((unsigned char)name[0])) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "window name starts with an upper-case letter: \"", name, "\"", NULL);
        return ZEL_ERROR;
    }
    int isMain = parent->pathName != NULL && strcmp(parent->pathName, ".") == 0;
    size_t parentLength = isMain ? 0 : strlen(parent->pathName);
    char *path = (char *)Zel_MemAlloc((long)(parentLength + strlen(name) + 2));
    if (!isMain) memcpy(path, parent->pathName, parentLength);
    path[parentLength] = '.';
    strcpy(path + parentLength + 1, name);
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&win->mainPtr->nameTable, path, &isNew);
    Zel_MemFree(path);
    if (!isNew) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "window name \"", name, "\" already exists in parent", NULL);
        return ZEL_ERROR;
    }
    Zel_SetHashValue(entry, win);
    win->pathName = Zel_GetHashKey(&win->mainPtr->nameTable, entry);
    return ZEL_OK;
}

/* The process's first toplevel: the state uids and the exit handler. */
static void FirstWindow(void) {
    if (initialised) return;
    initialised = 1;
    Qv_ActiveUid = Qv_InternString("active");
    Qv_DisabledUid = Qv_InternString("disabled");
    Qv_NormalUid = Qv_InternString("normal");
    LangFirstWindowHook();
    Zel_CreateExitHandler(DeleteWindowsExitProc, NULL);
}

/*
 * A toplevel window: on the parent's display and screen when a parent is
 * given and the screen name is empty, else on the named screen.  With a
 * parent it is named under it.  Returns NULL with the error in the
 * interpreter.
 */
static QvWindow *CreateTopLevelWindow(LangInterp *interp, QvWindow *parent, const char *name,
                                      const char *screenName) {
    FirstWindow();
    QvDisplay *dispPtr;
    int screenNum;
    if (parent != NULL && screenName != NULL && screenName[0] == '\0') {
        dispPtr = parent->dispPtr;
        screenNum = parent->screenNum;
    } else if ((dispPtr = QvGetScreen(interp, screenName, &screenNum)) == NULL) {
        return NULL;
    }
    QvWindow *win = QvAllocWindow(dispPtr, screenNum, parent);
    win->dirtyAtts |= CWBorderPixel;
    win->flags |= QV_TOP_LEVEL;
    if (parent != NULL && NameWindow(interp, win, parent, name) != ZEL_OK) {
        Qv_DestroyWindow(win);
        return NULL;
    }
    QvWmNewWindow(win);
    return win;
}

/* Refuses children of a window under destruction or of a container. */
static int ParentAcceptsChildren(LangInterp *interp, QvWindow *parent) {
    const char *message = NULL;
    if (parent->flags & QV_ALREADY_DEAD)
        message = "can't create window: parent has been destroyed";
    else if (parent->flags & QV_CONTAINER)
        message = "can't create window: its parent has -container = yes";
    if (message == NULL) return 1;
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, message, NULL);
    return 0;
}

/*
 * A new window named name under parent: a child when screenName is NULL,
 * else a toplevel (on the parent's screen when screenName is empty).
 * Returns the record, or NULL with the error in the interpreter.
 */
QvWindow *Qv_CreateWindow(LangInterp *interp, QvWindow *parent, const char *name, const char *screenName) {
    if (parent != NULL && !ParentAcceptsChildren(interp, parent)) return NULL;
    if (screenName != NULL) return CreateTopLevelWindow(interp, parent, name, screenName);
    if (parent == NULL) Zel_Panic("Qv_CreateWindow: a child window needs a parent");
    QvWindow *win = QvAllocWindow(parent->dispPtr, parent->screenNum, parent);
    if (NameWindow(interp, win, parent, name) != ZEL_OK) {
        Qv_DestroyWindow(win);
        return NULL;
    }
    return win;
}

/* As Qv_CreateWindow, with the parent found from the path name relative to
 * refWin's application. */
QvWindow *Qv_CreateWindowFromPath(LangInterp *interp, QvWindow *refWin, const char *pathName,
                                  const char *screenName) {
    const char *dot = strrchr(pathName, '.');
    if (dot == NULL) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad window path name \"", pathName, "\"", NULL);
        return NULL;
    }
    size_t length = dot == pathName ? 1 : (size_t)(dot - pathName);
    char *parentPath = (char *)Zel_MemAlloc((long)length + 1);
    memcpy(parentPath, pathName, length);
    parentPath[length] = '\0';
    QvWindow *parent = Qv_NameToWindow(interp, parentPath, refWin);
    Zel_MemFree(parentPath);
    if (parent == NULL) return NULL;
    return Qv_CreateWindow(interp, parent, dot + 1, screenName);
}

/* Links the application record's strict-Motif flag to $Qv::strictMotif when
 * that variable exists. */
static void LinkStrictMotif(LangInterp *interp, QvMainInfo *mainPtr) {
    if (Zel_VarLink(interp, "qv_strictMotif", &mainPtr->strictMotif, ZEL_LINK_INT) != ZEL_OK)
        Zel_ResetResult(interp);
}

/* Sets $Qv::<name> to a text. */
static void SetPackageText(LangInterp *interp, const char *name, const char *text) {
    Zel_VarSetString(interp, LangPackageVar(name, 1), text, ZEL_VAR_GLOBAL_ONLY);
}

/*
 * The main window of a new application on the named screen, with the
 * application record; baseName names the application.  Returns NULL with
 * the error in the interpreter.  The application keeps the interpreter
 * reference its creator hands over until its main window dies.
 */
QvWindow *QvCreateMainWindow(LangInterp *interp, const char *screenName, const char *baseName) {
    const char *library = LangLibraryDir();
    char *librarySaved = NULL; /* the text may change while the window is made */
    if (library != NULL) {
        librarySaved = (char *)Zel_MemAlloc((long)strlen(library) + 1);
        strcpy(librarySaved, library);
    }
    QvWindow *win = CreateTopLevelWindow(interp, NULL, baseName, screenName);
    if (win == NULL) {
        Zel_MemFree(librarySaved);
        return NULL;
    }
    QvMainInfo *mainPtr = (QvMainInfo *)Zel_MemAlloc(sizeof(QvMainInfo));
    mainPtr->refCount = 1;
    mainPtr->winPtr = win;
    mainPtr->interp = interp;
    Zel_InitHashTable(&mainPtr->nameTable, ZEL_STRING_KEYS);
    Zel_InitHashTable(&mainPtr->imageTable, ZEL_STRING_KEYS);
    LinkStrictMotif(interp, mainPtr);
    QvBindInit(mainPtr);
    mainPtr->nextPtr = Qv_MainWindowListHead;
    Qv_MainWindowListHead = mainPtr;
    win->mainPtr = mainPtr;
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&mainPtr->nameTable, ".", &isNew);
    Zel_SetHashValue(entry, win);
    win->pathName = Zel_GetHashKey(&mainPtr->nameTable, entry);
    win->dispPtr->refCount++;
    LangInterpSetMainWindow(interp, win);
    win->nameUid = Qv_InternString(Qv_SetAppName(win, baseName));
    if (librarySaved != NULL) {
        SetPackageText(interp, "library", librarySaved);
        Zel_MemFree(librarySaved);
    }
    SetPackageText(interp, "patchLevel", QV_VERSION);
    SetPackageText(interp, "version", QV_VERSION);
    numMainWindows++;
    return win;
}

/* Takes the application record off the process's list. */
static void UnlinkMainInfo(QvMainInfo *mainPtr) {
    for (QvMainInfo **link = &Qv_MainWindowListHead; *link; link = &(*link)->nextPtr) {
        if (*link == mainPtr) {
            *link = mainPtr->nextPtr;
            return;
        }
    }
}

/* Destroys the window's children, lowest first; a child that its
 * destruction left in the list is dropped from it by hand. */
static void DestroyChildren(QvWindow *win) {
    while (win->childList != NULL) {
        QvWindow *child = win->childList;
        child->flags |= QV_DONT_DESTROY_WINDOW;
        Qv_DestroyWindow(child);
        if (win->childList == child) {
            QvUnlinkChild(child);
            child->parentPtr = NULL;
        }
    }
}

/* A container whose embedded toplevel lives in this process takes it
 * along, as it would a child. */
static void DestroyEmbedded(QvWindow *win) {
    QvWindow *embedded = QvpGetOtherWindow(win);
    if (embedded == NULL) return;
    embedded->flags |= QV_DONT_DESTROY_WINDOW;
    Qv_DestroyWindow(embedded);
}

/* Dispatches the DestroyNotify of a named window to its record, making its
 * platform window first if it has none, so that handlers see the id; when
 * a binding run by that destroyed the parent, the window has none and its
 * handlers still hear of its end. */
static void SendDestroyNotify(QvWindow *win) {
    if (win->window == None) Qv_MakeWindowExist(win);
    XEvent event;
    memset(&event, 0, sizeof event);
    event.type = DestroyNotify;
    event.xdestroywindow.serial = LastKnownRequestProcessed(win->display);
    event.xdestroywindow.send_event = False;
    event.xdestroywindow.display = win->display;
    event.xdestroywindow.event = win->window;
    event.xdestroywindow.window = win->window;
    QvHandleWindowEvent(win, &event);
}

/* The application's share of a window's destruction: its path name and
 * widget entry, and, with the last record, the application itself. */
static void ReleaseFromApplication(QvWindow *win) {
    QvMainInfo *mainPtr = win->mainPtr;
    if (win->pathName != NULL) {
        if (mainPtr->bindingTable != NULL) Qv_DeleteAllBindings((Qv_BindingTable)mainPtr->bindingTable, win->pathName);
        LangRemoveWidgetEntry(mainPtr->interp, win);
        Zel_HashEntry *entry = Zel_FindHashEntry(&mainPtr->nameTable, win->pathName);
        if (entry != NULL) Zel_DeleteHashEntry(entry);
        win->pathName = NULL;
    }
    assert(mainPtr->refCount > 0); /* every window of the application holds one */
    if (--mainPtr->refCount > 0) return;
    LangInterp *interp = mainPtr->interp;
    /* only this application's link: the others' main windows still read
     * the variable */
    LangVarUnlinkAddress(interp, "qv_strictMotif", &mainPtr->strictMotif);
    Zel_DeleteHashTable(&mainPtr->nameTable);
    QvDeleteAllImages(mainPtr);
    Zel_DeleteHashTable(&mainPtr->imageTable);
    if (win->flags & QV_EMBEDDED) win->display->request++;
    /* font objects go first: they give their fonts back to the tables that
     * the font package then frees with the application */
    Lang_DeadMainWindow(interp, win);
    QvBindFree(mainPtr);
    QvFontPkgFree(mainPtr);
    QvClipboardDeadApplication(mainPtr);
    QvWindow *mainWin = mainPtr->winPtr;
    Zel_MemFree(mainPtr);
    Zel_Release(mainWin);
}

/*
 * Destroys a window, its children first: each dispatches its DestroyNotify
 * before its parent does, loses its platform window and its place in the
 * tree, and its record is freed.  A window already under destruction is left
 * alone, so handlers may destroy windows freely.
 */
void Qv_DestroyWindow(QvWindow *win) {
    if (win->flags & QV_ALREADY_DEAD) return;
    QvFocusDeadWindow(win);
    win->flags |= QV_ALREADY_DEAD;
    QvDisplay *dispPtr = win->dispPtr;
    if (win->mainPtr != NULL && win->mainPtr->winPtr == win) {
        /* held until the application goes: a child's <Destroy> binding may
         * destroy the main window first, and the images and fonts that go
         * with the application's last window still read it */
        Zel_Preserve(win);
        dispPtr->refCount--;
        UnlinkMainInfo(win->mainPtr);
        numMainWindows--;
    }
    dispPtr->destroyCount++;
    DestroyChildren(win);
    if ((win->flags & (QV_CONTAINER | QV_BOTH_HALVES)) == (QV_CONTAINER | QV_BOTH_HALVES))
        DestroyEmbedded(win);
    if (win->pathName != NULL) SendDestroyNotify(win);
    /* the grab lets go once the children have handed their pointer role up
     * to this window and no handler can grab it any more, but while it
     * still has the platform window its ungrab crossings start from */
    QvGrabDeadWindow(win);
    if (win->flags & QV_GRID_WINDOW) Qv_UnsetGrid(win); /* its toplevel keeps no pointer to it */
    if (win->flags & QV_TOP_LEVEL)
        QvWmDeadWindow(win);
    else if (win->flags & QV_WM_COLORMAP_WINDOW)
        QvWmRemoveFromColormapWindows(win);
    if (win->window != None) {
        XDestroyWindow(win->display, win->window);
        QvUnmapWindowId(dispPtr, win->window);
        win->window = None;
    }
    dispPtr->destroyCount--;
    assert(dispPtr->destroyCount >= 0);
    UnlinkWindow(win);
    QvEventDeadWindow(win);
    QvBindDeadWindow(win);
    if (win->tagPtr != NULL) QvFreeBindingTags(win);
    QvOptionDeadWindow(win);
    QvSelDeadWindow(win);
    if (win->mainPtr != NULL) ReleaseFromApplication(win);
    Zel_EventuallyFree(win, ZEL_DYNAMIC); /* MapWindow may hold it across a binding */
}

/* The first higher sibling of a window that has a platform window and is
 * neither a toplevel nor a managed menubar, or NULL; for a window getting
 * its platform window now.  The parent remembers from which child up none
 * has a platform window: windows made in their stacking order find that at
 * once instead of walking the siblings above them each time. */
static QvWindow *NextStackedSibling(QvWindow *win) {
    QvWindow *parent = win->parentPtr;
    if (parent == NULL) return NULL;
    if (parent->bareChildFrom == win) {
        parent->bareChildFrom = win->nextPtr;
        return NULL;
    }
    int bare = 1;
    for (QvWindow *sib = win->nextPtr; sib != NULL; sib = sib->nextPtr) {
        if (sib->window == None) continue;
        if (!(sib->flags & (QV_TOP_LEVEL | QV_WIN_MANAGED))) return sib; /* win lies below the bare run */
        bare = 0;
    }
    /* nothing above win has a platform window: the bare run starts above
     * it now; else win lay below the run, which stays */
    if (bare) parent->bareChildFrom = win->nextPtr;
    return NULL;
}

/*
 * Makes the platform window of target (win itself or its parent) while
 * holding both records: an owed ConfigureNotify runs bindings, and they may
 * destroy either window.  Returns 0 when win was destroyed meanwhile (a
 * window that was dying already, and is making its window for its
 * DestroyNotify, goes on) or target has no platform window.
 */
static int MakeExistHolding(QvWindow *win, QvWindow *target) {
    int wasDying = win->flags & QV_ALREADY_DEAD;
    Zel_Preserve(win);
    Zel_Preserve(target);
    Qv_MakeWindowExist(target);
    int ok = (wasDying || !(win->flags & QV_ALREADY_DEAD)) && target->window != None;
    Zel_Release(target);
    Zel_Release(win);
    return ok;
}

/* Makes the window's platform window while holding its record; 0 when a
 * binding that this ran destroyed the window: the caller must not touch it
 * again. */
int QvMakeWindowExistAlive(QvWindow *win) {
    int wasDying = win->flags & QV_ALREADY_DEAD;
    Zel_Preserve(win);
    Qv_MakeWindowExist(win);
    int alive = wasDying || !(win->flags & QV_ALREADY_DEAD);
    Zel_Release(win);
    return alive;
}

/* QvMakeWindowExistAlive for a command: ZEL_OK, or ZEL_ERROR with the
 * message when a binding destroyed the window. */
int QvMakeWindowExistOrFail(LangInterp *interp, QvWindow *win) {
    if (QvMakeWindowExistAlive(win)) return ZEL_OK;
    Zel_AppendToResult(interp, "the window was destroyed while it was made", NULL);
    return ZEL_ERROR;
}

/*
 * Makes the window's platform window, and its parent's first, from the
 * geometry and attributes in the record; nothing when it exists.  A window
 * whose geometry changed before it existed gets its one ConfigureNotify now.
 */
void Qv_MakeWindowExist(QvWindow *win) {
    if (win->window != None) return;
    Window parent;
    if ((win->flags & QV_TOP_LEVEL) || win->parentPtr == NULL) {
        parent = RootWindow(win->display, win->screenNum);
    } else {
        if (!MakeExistHolding(win, win->parentPtr)) return;
        parent = win->parentPtr->window;
    }
    if (win->classProcsPtr != NULL && win->classProcsPtr->createProc != NULL)
        win->window = win->classProcsPtr->createProc(win, parent, win->instanceData);
    else
        win->window = QvMakeWindow(win, parent);
    if (win->window == None) return;
    QvMapWindowId(win->dispPtr, win->window, win);
    win->dirtyAtts = 0;
    win->dirtyChanges = 0;
    /* a dying window makes its platform window only to carry its
     * DestroyNotify: its place in the stack no longer matters */
    if (!(win->flags & (QV_TOP_LEVEL | QV_ALREADY_DEAD))) {
        QvWindow *sib = NextStackedSibling(win);
        if (sib != NULL) {
            XWindowChanges changes;
            memset(&changes, 0, sizeof changes);
            changes.sibling = sib->window;
            changes.stack_mode = Below;
            XConfigureWindow(win->display, win->window, CWSibling | CWStackMode, &changes);
        }
        if (win->parentPtr != NULL && win->atts.colormap != win->parentPtr->atts.colormap) {
            win->flags |= QV_WM_COLORMAP_WINDOW;
            QvWmAddToColormapWindows(win);
        }
    } else if (win->parentPtr != NULL) {
        win->parentPtr->bareChildFrom = NULL; /* it may have been among the bare ones */
    }
    if ((win->flags & (QV_NEED_CONFIG_NOTIFY | QV_ALREADY_DEAD)) == QV_NEED_CONFIG_NOTIFY) {
        win->flags &= ~QV_NEED_CONFIG_NOTIFY;
        QvDoConfigureNotify(win);
    }
}

/* Dispatches a MapNotify or UnmapNotify about the window itself. */
static void SendMapEvent(QvWindow *win, int type) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.type = type;
    event.xmap.serial = LastKnownRequestProcessed(win->display);
    event.xmap.display = win->display;
    event.xmap.event = win->window;
    event.xmap.window = win->window;
    if (type == MapNotify)
        event.xmap.override_redirect = win->atts.override_redirect;
    else
        event.xunmap.from_configure = False;
    Qv_HandleEvent(&event);
}

/* Maps the window, making its platform window first; nothing when it is
 * mapped already or dies while its platform window is made.  Toplevels are
 * mapped by the window manager. */
void Qv_MapWindow(QvWindow *win) {
    if (win->flags & QV_MAPPED) return;
    if (!MakeExistHolding(win, win)) return;
    if (win->flags & QV_TOP_LEVEL) {
        QvWmMapWindow(win);
        return;
    }
    win->flags |= QV_MAPPED;
    XMapWindow(win->display, win->window);
    SendMapEvent(win, MapNotify);
}

/* Unmaps a mapped window that is not being destroyed. */
void Qv_UnmapWindow(QvWindow *win) {
    if (!(win->flags & QV_MAPPED) || (win->flags & QV_ALREADY_DEAD)) return;
    if (win->flags & QV_TOP_LEVEL) {
        QvWmUnmapWindow(win);
        return;
    }
    win->flags &= ~QV_MAPPED;
    XUnmapWindow(win->display, win->window);
    SendMapEvent(win, UnmapNotify);
}

/* The window of a path name in refWin's application (the interpreter's main
 * window's when refWin is NULL), or NULL with "bad window path name". */
QvWindow *Qv_NameToWindow(LangInterp *interp, const char *pathName, QvWindow *refWin) {
    if (refWin == NULL && interp != NULL) refWin = Lang_InterpMainWindow(interp);
    Zel_HashEntry *entry = NULL;
    if (refWin != NULL && refWin->mainPtr != NULL) entry = Zel_FindHashEntry(&refWin->mainPtr->nameTable, pathName);
    if (entry == NULL) {
        if (interp != NULL) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "bad window path name \"", pathName, "\"", NULL);
        }
        return NULL;
    }
    return (QvWindow *)Zel_GetHashValue(entry);
}

/* Gives the window its class. */
void Qv_SetClass(QvWindow *win, const char *className) {
    win->classUid = Qv_InternString(className);
    QvOptionClassChanged(win);
    if (win->flags & QV_TOP_LEVEL) QvWmSetClass(win);
}

void QvSetClassProcs(QvWindow *win, const QvClassProcs *procs, void *instanceData) {
    win->classProcsPtr = procs;
    win->instanceData = instanceData;
}

int Qv_StrictMotif(QvWindow *win) { return win->mainPtr->strictMotif; }

int Qv_GetNumMainWindows(void) { return numMainWindows; }

/* With no window properties on this platform, the client window at or below
 * a window is the window itself. */
Window FindClientWindow(Display *, Window window) { return window; }

/* Exit handler: destroys every application's main window (holding its
 * interpreter meanwhile) and forgets displays and applications, so that a
 * later window creation starts afresh. */
static void DeleteWindowsExitProc(void *) {
    while (Qv_MainWindowListHead != NULL) {
        LangInterp *interp = Qv_MainWindowListHead->interp;
        Zel_Preserve(interp);
        Qv_DestroyWindow(Qv_MainWindowListHead->winPtr);
        Zel_Release(interp);
    }
    QvForgetDisplays();
    Qv_MainWindowListHead = NULL;
    numMainWindows = 0;
    initialised = 0;
    Qv_ActiveUid = Qv_DisabledUid = Qv_NormalUid = NULL;
}
