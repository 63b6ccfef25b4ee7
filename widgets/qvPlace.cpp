/*
 * The placer: a geometry manager that puts each slave at a position and
 * size given in pixels, as fractions of its master's size, or both added,
 * with an anchor naming the point of the slave that lies there.  The
 * master is the slave's parent or, with -in, a descendant of it.  Records
 * for slaves and masters live in two tables keyed by window; arrangement
 * of a master's slaves runs at idle time, once per batch of changes.
 */
#include <cmath>
#include <string.h>
#include "qvWords.h"
#include "qvVtab.h"
#include "qvPlace.h"

/* Slave flags: which sizes were given. */
#define WIDTH_GIVEN 1
#define REL_WIDTH_GIVEN 2
#define HEIGHT_GIVEN 4
#define REL_HEIGHT_GIVEN 8

/* Master flags. */
#define ARRANGE_PENDING 1

/* Border modes. */
enum { BM_INSIDE = 0, BM_OUTSIDE = 1, BM_IGNORE = 2 };

typedef struct PlaceMaster PlaceMaster;

typedef struct PlaceSlave {
    QvWindow *window;
    PlaceMaster *master;       /* NULL until linked */
    struct PlaceSlave *next;   /* next slave of the same master */
    struct PlaceSlave *prev;   /* the one before, so that a slave leaves at once */
    int x, y;                  /* -x, -y */
    float relX, relY;          /* -relx, -rely */
    int width, height;         /* -width, -height */
    float relWidth, relHeight; /* -relwidth, -relheight */
    int anchor;                /* -anchor */
    int borderMode;            /* -bordermode */
    int flags;                 /* WIDTH_GIVEN ... */
} PlaceSlave;

struct PlaceMaster {
    QvWindow *window;
    PlaceSlave *first; /* most recently linked first */
    int flags;         /* ARRANGE_PENDING */
};

static Zel_HashTable slaveTable;  /* window -> PlaceSlave */
static Zel_HashTable masterTable; /* window -> PlaceMaster */
static int tablesReady;

static void PlaceRequestProc(void *clientData, QvWindow *win);
static void PlaceLostSlaveProc(void *clientData, QvWindow *win);
static void PlaceSlaveEventProc(void *clientData, XEvent *eventPtr);
static void PlaceMasterEventProc(void *clientData, XEvent *eventPtr);
static void PlaceArrange(void *clientData);

static const Qv_GeomMgr placerType = {"place", PlaceRequestProc, PlaceLostSlaveProc};

/* The slave record of win, made (and win given to the placer) when there
 * is none yet. */
static PlaceSlave *PlaceGetSlave(QvWindow *win) {
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&slaveTable, win, &isNew);
    if (!isNew) return (PlaceSlave *)Zel_GetHashValue(entry);
    PlaceSlave *slave = (PlaceSlave *)Zel_MemAlloc(sizeof(PlaceSlave));
    memset(slave, 0, sizeof *slave);
    slave->window = win;
    slave->anchor = QV_ANCHOR_NW;
    slave->borderMode = BM_INSIDE;
    Zel_SetHashValue(entry, slave);
    Qv_CreateEventHandler(win, StructureNotifyMask, PlaceSlaveEventProc, slave);
    Qv_ManageGeometry(win, &placerType, slave);
    return slave;
}

/* The slave record of win, or NULL for a window not placed. */
static PlaceSlave *PlaceFindSlave(QvWindow *win) {
    Zel_HashEntry *entry = Zel_FindHashEntry(&slaveTable, win);
    return entry ? (PlaceSlave *)Zel_GetHashValue(entry) : NULL;
}

/* The master record of win, made when there is none yet. */
static PlaceMaster *PlaceGetMaster(QvWindow *win) {
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&masterTable, win, &isNew);
    if (!isNew) return (PlaceMaster *)Zel_GetHashValue(entry);
    PlaceMaster *master = (PlaceMaster *)Zel_MemAlloc(sizeof(PlaceMaster));
    memset(master, 0, sizeof *master);
    master->window = win;
    Zel_SetHashValue(entry, master);
    Qv_CreateEventHandler(win, StructureNotifyMask, PlaceMasterEventProc, master);
    return master;
}

/* Queues the arrangement of master's slaves unless it is queued. */
static void QueueArrange(PlaceMaster *master) {
    if (master->flags & ARRANGE_PENDING) return;
    master->flags |= ARRANGE_PENDING;
    Zel_DoWhenIdle(PlaceArrange, master);
}

/* Takes slave out of its master's list; nothing for a slave without master. */
static void UnlinkSlave(PlaceSlave *slave) {
    PlaceMaster *master = slave->master;
    if (master == NULL) return;
    PlaceSlave **link = slave->prev != NULL ? &slave->prev->next : &master->first;
    if (*link != slave) Zel_Panic("UnlinkSlave couldn't find slave to unlink");
    *link = slave->next;
    if (slave->next != NULL) slave->next->prev = slave->prev;
    slave->master = NULL;
    slave->next = NULL;
    slave->prev = NULL;
}

/* Links slave at the head of master's list. */
static void LinkSlave(PlaceSlave *slave, PlaceMaster *master) {
    slave->master = master;
    slave->prev = NULL;
    slave->next = master->first;
    if (master->first != NULL) master->first->prev = slave;
    master->first = slave;
}

/* Is master still the record of its window (and not one that has died and
 * is only held)? */
static int IsLiveMaster(PlaceMaster *master) {
    Zel_HashEntry *entry = Zel_FindHashEntry(&masterTable, master->window);
    return entry != NULL && Zel_GetHashValue(entry) == master;
}

/* Calls proc on each slave of master, holding the slave meanwhile: proc
 * may run bindings, and they may destroy slaves or the master.  Returns 0
 * when the list changed under the walk, which then stops. */
static int EachSlave(PlaceMaster *master, void (*proc)(PlaceMaster *, PlaceSlave *)) {
    for (PlaceSlave *slave = master->first; slave != NULL;) {
        Zel_Preserve(slave);
        proc(master, slave);
        PlaceSlave *next = slave->next;
        int linked = slave->master == master;
        Zel_Release(slave);
        if (!linked) return 0;
        slave = next;
    }
    return 1;
}

/* Stops the maintained geometry of a slave whose master is not its parent. */
static void StopMaintaining(PlaceSlave *slave) {
    if (slave->master && slave->master->window != slave->window->parentPtr)
        Qv_UnmaintainGeometry(slave->window, slave->master->window);
}

/* Drops slave's table entry and event handler and frees the record. */
static void FreeSlave(PlaceSlave *slave) {
    Zel_HashEntry *entry = Zel_FindHashEntry(&slaveTable, slave->window);
    if (entry) Zel_DeleteHashEntry(entry);
    Qv_DeleteEventHandler(slave->window, StructureNotifyMask, PlaceSlaveEventProc, slave);
    Zel_EventuallyFree(slave, ZEL_DYNAMIC);
}

/* ---- options ---- */

enum { OPT_ANCHOR, OPT_BORDERMODE, OPT_HEIGHT, OPT_IN, OPT_RELHEIGHT, OPT_RELWIDTH, OPT_RELX, OPT_RELY,
       OPT_WIDTH, OPT_X, OPT_Y };

/* The options by OPT_ index, without the dash, with the characters that
 * must be typed after it. */
static const QvWord placeOptions[] = {
    {"anchor", 1}, {"bordermode", 1}, {"height", 1}, {"in", 1}, {"relheight", 4}, {"relwidth", 4},
    {"relx", 4},   {"rely", 4},       {"width", 1},  {"x", 1},  {"y", 1},
};

/* The option a word names, or -1. */
static int LookupOption(const char *word) {
    return QvLookupWord(word, placeOptions, (int)(sizeof placeOptions / sizeof placeOptions[0]), QV_WORD_SKIP_DASH);
}

/* Parses a border mode; 1 with a message for a bad one. */
static int GetBorderMode(LangInterp *interp, const char *value, int *out) {
    if (QvWordIsPrefix(value, "ignore", 2)) *out = BM_IGNORE;
    else if (QvWordIsPrefix(value, "inside", 2)) *out = BM_INSIDE;
    else if (QvWordIsPrefix(value, "outside", 1)) *out = BM_OUTSIDE;
    else {
        Zel_AppendToResult(interp, "bad border mode \"", value, "\": must be ignore, inside, or outside", NULL);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* Reads a screen distance into *size and sets flag, or clears flag for "". */
static int GetSize(LangInterp *interp, PlaceSlave *slave, const char *value, int *size, int flag) {
    if (value[0] == '\0') {
        slave->flags &= ~flag;
        return ZEL_OK;
    }
    if (Qv_GetPixels(interp, slave->window, value, size) != ZEL_OK) return ZEL_ERROR;
    slave->flags |= flag;
    return ZEL_OK;
}

/* Reads a real number into *out; NaN and numbers past the float range are
 * refused, since no position or size could follow from them. */
static int GetFloat(LangInterp *interp, Arg value, float *out) {
    double d;
    if (Zel_ArgToDouble(interp, value, &d) != ZEL_OK) return ZEL_ERROR;
    if (!std::isfinite((float)d)) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "'", LangValueToString(value), "' isn't a finite number", NULL);
        return ZEL_ERROR;
    }
    *out = (float)d;
    return ZEL_OK;
}

/* Reads a relative size into *size and sets flag, or clears flag for "". */
static int GetRelSize(LangInterp *interp, PlaceSlave *slave, Arg value, float *size, int flag) {
    if (LangValueToString(value)[0] == '\0') {
        slave->flags &= ~flag;
        return ZEL_OK;
    }
    if (GetFloat(interp, value, size) != ZEL_OK) return ZEL_ERROR;
    slave->flags |= flag;
    return ZEL_OK;
}

/* Makes the window named by value slave's master: its parent or a
 * descendant of the parent inside the same toplevel, not inside the slave. */
static int SetMaster(LangInterp *interp, PlaceSlave *slave, const char *value) {
    QvWindow *win = slave->window;
    QvWindow *master = Qv_NameToWindow(interp, value, win);
    if (master == NULL) return ZEL_ERROR;
    if (master == win) {
        Zel_AppendToResult(interp, "can't place ", win->pathName, " relative to itself", NULL);
        return ZEL_ERROR;
    }
    /* a dying master could not take its records with it */
    QvWindow *ancestor = (master->flags & QV_ALREADY_DEAD) ? NULL : master; /* walks up to the slave's parent */
    while (ancestor != win->parentPtr) {
        /* a master inside the slave: the slave cannot show inside it */
        if (ancestor == NULL || ancestor == win || (ancestor->flags & QV_TOP_LEVEL)) {
            Zel_AppendToResult(interp, "can't place ", win->pathName, " relative to ", master->pathName, NULL);
            return ZEL_ERROR;
        }
        ancestor = ancestor->parentPtr;
    }
    if (slave->master && slave->master->window == master) return ZEL_OK;
    StopMaintaining(slave);
    UnlinkSlave(slave);
    LinkSlave(slave, PlaceGetMaster(master));
    return ZEL_OK;
}

/* Applies one option with its value. */
static int ApplyOption(LangInterp *interp, PlaceSlave *slave, int which, Arg value) {
    const char *text = LangValueToString(value);
    switch (which) {
    case OPT_ANCHOR: return Qv_GetAnchor(interp, text, &slave->anchor);
    case OPT_BORDERMODE: return GetBorderMode(interp, text, &slave->borderMode);
    case OPT_HEIGHT: return GetSize(interp, slave, text, &slave->height, HEIGHT_GIVEN);
    case OPT_WIDTH: return GetSize(interp, slave, text, &slave->width, WIDTH_GIVEN);
    case OPT_RELHEIGHT: return GetRelSize(interp, slave, value, &slave->relHeight, REL_HEIGHT_GIVEN);
    case OPT_RELWIDTH: return GetRelSize(interp, slave, value, &slave->relWidth, REL_WIDTH_GIVEN);
    case OPT_RELX: return GetFloat(interp, value, &slave->relX);
    case OPT_RELY: return GetFloat(interp, value, &slave->relY);
    case OPT_X: return Qv_GetPixels(interp, slave->window, text, &slave->x);
    case OPT_Y: return Qv_GetPixels(interp, slave->window, text, &slave->y);
    case OPT_IN: return SetMaster(interp, slave, text);
    }
    return ZEL_ERROR;
}

/* Parses the option pairs and queues the arrangement.  The window is
 * placed even when an option fails; the options before it stay set.  A
 * toplevel is refused before the placer takes it; a window being destroyed
 * is left alone (its records would outlive it), also when taking it from
 * another manager destroys it. */
static int PlaceConfigureSlave(LangInterp *interp, QvWindow *win, int count, Arg *words) {
    if (win->flags & QV_TOP_LEVEL) {
        Zel_AppendToResult(interp, "can't use placer on top-level window \"", win->pathName,
                           "\"; use wm command instead", NULL);
        return ZEL_ERROR;
    }
    if (win->flags & QV_ALREADY_DEAD) return ZEL_OK;
    /* taking the window from another manager runs that manager's unmap, and
     * the window's <Unmap> binding may destroy it (its slave record goes) */
    Zel_Preserve(win);
    PlaceSlave *slave = PlaceGetSlave(win);
    if (win->flags & QV_ALREADY_DEAD) {
        Zel_Release(win);
        return ZEL_OK;
    }
    int result = ZEL_OK;
    for (int i = 0; i < count && result == ZEL_OK; i += 2) {
        const char *word = LangValueToString(words[i]);
        if (i + 1 >= count) {
            Zel_AppendToResult(interp, "extra option \"", word, "\" (option with no value?)", NULL);
            result = ZEL_ERROR;
            break;
        }
        int which = LookupOption(word);
        if (which < 0) {
            Zel_AppendToResult(interp, "unknown or ambiguous option \"", word,
                               "\": must be -anchor, -bordermode, -height, ",
                               "-in, -relheight, -relwidth, -relx, -rely, -width, ", "-x, or -y", NULL);
            result = ZEL_ERROR;
            break;
        }
        result = ApplyOption(interp, slave, which, words[i + 1]);
    }
    if (slave->master == NULL) LinkSlave(slave, PlaceGetMaster(win->parentPtr));
    QueueArrange(slave->master);
    Zel_Release(win);
    return result;
}

/* ---- arrangement ---- */

/* Values of the arrangement are kept within this reach, far past the
 * coordinate range, so that their sums cannot overflow. */
#define PLACE_REACH (1LL << 40)

/* Rounds half away from zero, within the reach. */
static long long Round(long double value) {
    if (value >= PLACE_REACH) return PLACE_REACH;
    if (value <= -PLACE_REACH) return -PLACE_REACH;
    return (long long)(value > 0 ? value + 0.5L : value - 0.5L);
}

/* Moves a rectangle of size w x h so that its anchor point lies at *x, *y. */
static void ApplyAnchor(int anchor, long long w, long long h, long long *x, long long *y) {
    switch (anchor) {
    case QV_ANCHOR_N: *x -= w / 2; break;
    case QV_ANCHOR_NE: *x -= w; break;
    case QV_ANCHOR_E: *x -= w; *y -= h / 2; break;
    case QV_ANCHOR_SE: *x -= w; *y -= h; break;
    case QV_ANCHOR_S: *x -= w / 2; *y -= h; break;
    case QV_ANCHOR_SW: *y -= h; break;
    case QV_ANCHOR_W: *y -= h / 2; break;
    case QV_ANCHOR_CENTER: *x -= w / 2; *y -= h / 2; break;
    default: break;
    }
}

/* Puts one slave where its options say inside master. */
static void ArrangeSlave(PlaceMaster *master, PlaceSlave *slave) {
    QvWindow *mwin = master->window;
    QvWindow *win = slave->window;
    long long bw = win->changes.border_width;
    long long f = slave->borderMode == BM_INSIDE ? mwin->internalBorderWidth
                : slave->borderMode == BM_OUTSIDE ? -mwin->changes.border_width : 0;
    long long mw = mwin->changes.width - 2 * f, mh = mwin->changes.height - 2 * f;

    long double x1 = (long double)slave->relX * mw + (f + slave->x);
    long double y1 = (long double)slave->relY * mh + (f + slave->y);
    long long x = Round(x1), y = Round(y1);
    long long w, h;
    if (slave->flags & (WIDTH_GIVEN | REL_WIDTH_GIVEN)) {
        w = (slave->flags & WIDTH_GIVEN) ? slave->width : 0;
        if (slave->flags & REL_WIDTH_GIVEN) w += Round(x1 + (long double)slave->relWidth * mw) - x;
    } else {
        w = win->reqWidth + 2 * bw;
    }
    if (slave->flags & (HEIGHT_GIVEN | REL_HEIGHT_GIVEN)) {
        h = (slave->flags & HEIGHT_GIVEN) ? slave->height : 0;
        if (slave->flags & REL_HEIGHT_GIVEN) h += Round(y1 + (long double)slave->relHeight * mh) - y;
    } else {
        h = win->reqHeight + 2 * bw;
    }
    ApplyAnchor(slave->anchor, w, h, &x, &y);
    w -= 2 * bw;
    h -= 2 * bw;
    if (w < 1) w = 1;
    if (h < 1) h = 1;

    /* the window core clamps what it stores to the coordinate range */
    x = Qv_ClampCoord(x), y = Qv_ClampCoord(y), w = Qv_ClampSize(w), h = Qv_ClampSize(h);
    if (mwin == win->parentPtr) {
        if (x != win->changes.x || y != win->changes.y || w != win->changes.width || h != win->changes.height)
            Qv_MoveResizeWindow(win, x, y, w, h);
        /* the move's <Configure> binding may have destroyed the slave */
        if (slave->master == master && (mwin->flags & QV_MAPPED)) Qv_MapWindow(win);
    } else {
        Qv_MaintainGeometry(win, mwin, x, y, w, h);
    }
}

/* Idle procedure: arranges every slave of a master.  When bindings change
 * the slaves meanwhile, the rest wait for another arrangement. */
static void PlaceArrange(void *clientData) {
    PlaceMaster *master = (PlaceMaster *)clientData;
    master->flags &= ~ARRANGE_PENDING;
    Zel_Preserve(master);
    if (!EachSlave(master, ArrangeSlave) && IsLiveMaster(master)) QueueArrange(master);
    Zel_Release(master);
}

/* ---- manager and event procedures ---- */

/* A slave asked for a new size: only matters when a size is not given. */
static void PlaceRequestProc(void *clientData, QvWindow *win) {
    (void)win;
    PlaceSlave *slave = (PlaceSlave *)clientData;
    if ((slave->flags & (WIDTH_GIVEN | REL_WIDTH_GIVEN)) && (slave->flags & (HEIGHT_GIVEN | REL_HEIGHT_GIVEN)))
        return;
    if (slave->master) QueueArrange(slave->master);
}

/* Another manager took the slave.  The records go before the window is
 * unmapped: its <Unmap> binding may destroy it. */
static void PlaceLostSlaveProc(void *clientData, QvWindow *win) {
    PlaceSlave *slave = (PlaceSlave *)clientData;
    StopMaintaining(slave);
    UnlinkSlave(slave);
    FreeSlave(slave);
    Qv_UnmapWindow(win);
}

/* A placed window was destroyed: its record goes.  A generated <Destroy>
 * for a window that lives on changes nothing. */
static void PlaceSlaveEventProc(void *clientData, XEvent *eventPtr) {
    PlaceSlave *slave = (PlaceSlave *)clientData;
    if (eventPtr->type != DestroyNotify || !(slave->window->flags & QV_ALREADY_DEAD)) return;
    UnlinkSlave(slave);
    Qv_ManageGeometry(slave->window, NULL, NULL);
    FreeSlave(slave);
}

static void UnmapSlave(PlaceMaster *, PlaceSlave *slave) { Qv_UnmapWindow(slave->window); }

/* A master changed: a new size or a map rearranges its slaves, an unmap
 * hides them, and its destruction leaves them without master. */
static void PlaceMasterEventProc(void *clientData, XEvent *eventPtr) {
    PlaceMaster *master = (PlaceMaster *)clientData;
    switch (eventPtr->type) {
    case ConfigureNotify:
    case MapNotify:
        if (master->first) QueueArrange(master);
        break;
    case UnmapNotify:
        /* unmapping twice does nothing, so a walk that bindings cut short
         * starts again */
        Zel_Preserve(master);
        while (!EachSlave(master, UnmapSlave) && IsLiveMaster(master)) {
        }
        Zel_Release(master);
        break;
    case DestroyNotify: {
        if (!(master->window->flags & QV_ALREADY_DEAD)) break; /* a generated <Destroy> */
        PlaceSlave *next;
        for (PlaceSlave *slave = master->first; slave; slave = next) {
            next = slave->next;
            slave->master = NULL;
            slave->next = NULL;
            slave->prev = NULL;
        }
        master->first = NULL;
        Zel_HashEntry *entry = Zel_FindHashEntry(&masterTable, master->window);
        if (entry) Zel_DeleteHashEntry(entry);
        Qv_DeleteEventHandler(master->window, StructureNotifyMask, PlaceMasterEventProc, master);
        if (master->flags & ARRANGE_PENDING) Zel_CancelIdleCall(PlaceArrange, master);
        Zel_EventuallyFree(master, ZEL_DYNAMIC);
        break;
    }
    default: break;
    }
}

/* ---- the command ---- */

/* Sets the usage message "wrong # args: should be \"place <rest>\"". */
static int Usage(LangInterp *interp, Arg *argv, const char *rest) {
    Zel_WrongArgsMessage(interp, 1, argv, rest);
    return ZEL_ERROR;
}

/* place forget: the window leaves the placer and is unmapped. */
static int ForgetSlave(QvWindow *win) {
    PlaceSlave *slave = PlaceFindSlave(win);
    if (slave == NULL) return ZEL_OK;
    /* ending the maintained geometry unmaps the window, and its <Unmap>
     * binding may destroy it: its DestroyNotify has then let the slave go */
    Zel_Preserve(slave);
    Zel_Preserve(win);
    StopMaintaining(slave);
    if (PlaceFindSlave(win) == slave) {
        UnlinkSlave(slave);
        FreeSlave(slave);
        Qv_ManageGeometry(win, NULL, NULL);
        Qv_UnmapWindow(win);
    }
    Zel_Release(win);
    Zel_Release(slave);
    return ZEL_OK;
}

/* Appends a relative value, or an empty element when it is not given. */
static void AppendReal(LangInterp *interp, int given, float value) {
    if (given) Zel_DoubleResults(interp, 1, 1, (double)value);
    else Zel_AppendElement(interp, "");
}

/* Appends a size, or an empty element when it is not given. */
static void AppendInt(LangInterp *interp, int given, int value) {
    if (given) Zel_IntResults(interp, 1, 1, value);
    else Zel_AppendElement(interp, "");
}

/* place info: the options of a placed window, nothing for another. */
static int SlaveInfo(LangInterp *interp, QvWindow *win) {
    PlaceSlave *slave = PlaceFindSlave(win);
    if (slave == NULL) return ZEL_OK;
    Zel_AppendElement(interp, "-x");
    Zel_IntResults(interp, 1, 1, slave->x);
    Zel_AppendElement(interp, "-relx");
    AppendReal(interp, 1, slave->relX);
    Zel_AppendElement(interp, "-y");
    Zel_IntResults(interp, 1, 1, slave->y);
    Zel_AppendElement(interp, "-rely");
    AppendReal(interp, 1, slave->relY);
    Zel_AppendElement(interp, "-width");
    AppendInt(interp, slave->flags & WIDTH_GIVEN, slave->width);
    Zel_AppendElement(interp, "-relwidth");
    AppendReal(interp, slave->flags & REL_WIDTH_GIVEN, slave->relWidth);
    Zel_AppendElement(interp, "-height");
    AppendInt(interp, slave->flags & HEIGHT_GIVEN, slave->height);
    Zel_AppendElement(interp, "-relheight");
    AppendReal(interp, slave->flags & REL_HEIGHT_GIVEN, slave->relHeight);
    Zel_AppendElement(interp, "-anchor");
    Zel_AppendElement(interp, Qv_NameOfAnchor(slave->anchor));
    if (slave->borderMode != BM_INSIDE) {
        Zel_AppendElement(interp, "-bordermode");
        Zel_AppendElement(interp, slave->borderMode == BM_OUTSIDE ? "outside" : "ignore");
    }
    if (slave->master && slave->master->window != win->parentPtr) {
        Zel_AppendElement(interp, "-in");
        Zel_AppendResultValue(interp, Lang_WidgetOfWindow(interp, slave->master->window));
    }
    return ZEL_OK;
}

/* place slaves: the widgets placed in win, most recent first. */
static int MasterSlaves(LangInterp *interp, QvWindow *win) {
    Zel_HashEntry *entry = Zel_FindHashEntry(&masterTable, win);
    if (entry == NULL) return ZEL_OK;
    PlaceMaster *master = (PlaceMaster *)Zel_GetHashValue(entry);
    for (PlaceSlave *slave = master->first; slave; slave = slave->next)
        Zel_AppendResultValue(interp, Lang_WidgetOfWindow(interp, slave->window));
    return ZEL_OK;
}

/* The place command; see qvPlace.h. */
int Qv_PlaceCmd(void *mainWindow, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *mainWin = (QvWindow *)mainWindow;
    if (argc < 3) {
        Zel_AppendToResult(interp, "wrong # args: should be \"", LangValueToString(argv[0]),
                           " option|pathName args", NULL);
        return ZEL_ERROR;
    }
    if (!tablesReady) {
        Zel_InitHashTable(&slaveTable, ZEL_ONE_WORD_KEYS);
        Zel_InitHashTable(&masterTable, ZEL_ONE_WORD_KEYS);
        tablesReady = 1;
    }
    const char *word = LangValueToString(argv[1]);
    if (word[0] == '.') {
        QvWindow *win = Qv_NameToWindow(interp, word, mainWin);
        if (win == NULL) return ZEL_ERROR;
        return PlaceConfigureSlave(interp, win, argc - 2, argv + 2);
    }
    QvWindow *win = Qv_NameToWindow(interp, LangValueToString(argv[2]), mainWin);
    if (win == NULL) return ZEL_ERROR;
    if (QvWordIsPrefix(word, "configure", 1)) {
        if (argc < 5) return Usage(interp, argv, "configure pathName option value ?option value ...?");
        return PlaceConfigureSlave(interp, win, argc - 3, argv + 3);
    }
    if (QvWordIsPrefix(word, "forget", 1)) {
        if (argc != 3) return Usage(interp, argv, "forget pathName");
        return ForgetSlave(win);
    }
    if (QvWordIsPrefix(word, "info", 1)) {
        if (argc != 3) return Usage(interp, argv, "info pathName");
        return SlaveInfo(interp, win);
    }
    if (QvWordIsPrefix(word, "slaves", 1)) {
        if (argc != 3) return Usage(interp, argv, "slaves pathName");
        return MasterSlaves(interp, win);
    }
    Zel_AppendToResult(interp, "unknown or ambiguous option \"", word,
                       "\": must be configure, forget, info, or slaves", NULL);
    return ZEL_ERROR;
}
