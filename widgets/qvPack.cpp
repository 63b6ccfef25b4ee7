/*
 * The packer: a geometry manager that lines the slaves of a master up along
 * the sides of the master's free space, in list order, and asks for the
 * size the master needs to hold them.  One record per window serves it as
 * slave and as master; the records live in one table keyed by window.
 * Arrangement runs at idle time, once per batch of changes; the arithmetic
 * is in qvPackLayout.cpp.  Moving and mapping slaves dispatches events
 * that may change the packing or destroy the master, so a running
 * arrangement can be told to stop through its abort flag.
 */
#include <string.h>
#include <iterator>
#include "qvVtab.h"
#include "qvPack.h"
#include "qvPackLayout.h"
#include "qvWords.h"

/* Record flags beside the fill, expand and old-style bits of qvPackLayout.h. */
#define REQUESTED_REPACK 1 /* an arrangement is queued */
#define DONT_PROPAGATE 0x20

typedef struct Packer {
    QvWindow *window;          /* NULL once the window is destroyed */
    struct Packer *master;     /* NULL when not packed */
    struct Packer *next;       /* next slave of the same master */
    struct Packer *prevSlave;  /* the slave before it there, so that unlinking is cheap */
    struct Packer *firstSlave; /* this window's own slaves, in packing order */
    struct Packer *lastSlave;  /* the tail of that list, so appending is cheap */
    int side;                  /* QV_PACK_TOP ... */
    int anchor;                /* QV_ANCHOR_N ... */
    int padX, padY;            /* external padding, both sides together */
    int iPadX, iPadY;          /* internal padding, both sides together */
    int doubleBw;              /* twice the window's border width */
    int *abortSignal;          /* set while an arrangement of this master runs */
    int flags;                 /* REQUESTED_REPACK, QV_PACK_FILL_X ... */
} Packer;

static Zel_HashTable packerTable; /* window -> Packer */
static int tableReady;

static void PackRequestProc(void *clientData, QvWindow *win);
static void PackLostSlaveProc(void *clientData, QvWindow *win);
static void PackWindowEventProc(void *clientData, XEvent *eventPtr);
static void ArrangePacking(void *clientData);

static const Qv_GeomMgr packerType = {"pack", PackRequestProc, PackLostSlaveProc};

static const char *const sideNames[] = {"top", "bottom", "left", "right", NULL};
static const char *const fillNames[] = {"none", "x", "y", "both", NULL}; /* by fill bits / 2 */

/* The record of win, made when there is none yet. */
static Packer *PackGetRecord(QvWindow *win) {
    if (!tableReady) {
        Zel_InitHashTable(&packerTable, ZEL_ONE_WORD_KEYS);
        tableReady = 1;
    }
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&packerTable, win, &isNew);
    if (!isNew) return (Packer *)Zel_GetHashValue(entry);
    Packer *packer = (Packer *)Zel_MemAlloc(sizeof(Packer));
    memset(packer, 0, sizeof *packer);
    packer->window = win;
    packer->side = QV_PACK_TOP;
    packer->anchor = QV_ANCHOR_CENTER;
    packer->doubleBw = 2 * win->changes.border_width;
    Zel_SetHashValue(entry, packer);
    Qv_CreateEventHandler(win, StructureNotifyMask, PackWindowEventProc, packer);
    return packer;
}

/* Queues the arrangement of master unless it is queued. */
static void QueueArrange(Packer *master) {
    if (master->flags & REQUESTED_REPACK) return;
    master->flags |= REQUESTED_REPACK;
    Zel_DoWhenIdle(ArrangePacking, master);
}

/* Tells a running arrangement of master to stop and queues a new one. */
static void Rearrange(Packer *master) {
    if (master->abortSignal) *master->abortSignal = 1;
    QueueArrange(master);
}

/* Takes slave out of its master's list; nothing for a slave without master. */
static void PackUnlink(Packer *slave) {
    Packer *master = slave->master;
    if (master == NULL) return;
    Packer *prev = slave->prevSlave;
    if ((prev != NULL ? prev->next : master->firstSlave) != slave) Zel_Panic("Unlink couldn't find previous window");
    if (prev != NULL)
        prev->next = slave->next;
    else
        master->firstSlave = slave->next;
    if (slave->next != NULL) slave->next->prevSlave = prev;
    if (master->lastSlave == slave) master->lastSlave = prev;
    Rearrange(master);
    slave->master = NULL;
    slave->next = slave->prevSlave = NULL;
}

/* Links slave into master after prev (at the head when prev is NULL). */
static void PackLink(Packer *slave, Packer *master, Packer *prev) {
    Packer **link = prev ? &prev->next : &master->firstSlave;
    slave->next = *link;
    *link = slave;
    slave->prevSlave = prev;
    if (slave->next != NULL)
        slave->next->prevSlave = slave;
    else
        master->lastSlave = slave;
    slave->master = master;
}

/* Gives the slave's window to the packer.  Its old manager unmaps it, and
 * an <Unmap> binding may destroy it: 0 (with a message) when it died, and
 * then the record is gone. */
static int TakeSlave(LangInterp *interp, Packer *slave) {
    Zel_Preserve(slave);
    Qv_ManageGeometry(slave->window, &packerType, slave);
    int alive = slave->window != NULL;
    Zel_Release(slave);
    if (!alive) Zel_AppendToResult(interp, "a window died while it was being packed", NULL);
    return alive;
}

/* Stops the maintained geometry of a slave whose master is not its parent. */
static void StopMaintaining(Packer *slave) {
    if (slave->master && slave->master->window != slave->window->parentPtr)
        Qv_UnmaintainGeometry(slave->window, slave->master->window);
}

/* Moves slave to master after prev, leaving an old master first; nothing
 * moves when the slave is its own predecessor.  Fails like TakeSlave; the
 * <Unmap> binding may destroy the master or prev too (held across it),
 * and then nothing moves either. */
static int PackMove(LangInterp *interp, Packer *slave, Packer *master, Packer *prev) {
    if (prev == slave) return ZEL_OK;
    Zel_Preserve(master);
    if (prev != NULL) Zel_Preserve(prev);
    int status = TakeSlave(interp, slave) ? ZEL_OK : ZEL_ERROR;
    if (status == ZEL_OK && (master->window == NULL || (prev != NULL && prev->master != master))) {
        Zel_AppendToResult(interp, "a window died while it was being packed", NULL);
        status = ZEL_ERROR;
    }
    if (status == ZEL_OK) {
        if (slave->master && slave->master != master) StopMaintaining(slave);
        PackUnlink(slave);
        PackLink(slave, master, prev);
    }
    if (prev != NULL) Zel_Release(prev);
    Zel_Release(master);
    return status;
}

/* The master of a packed window, from its record. */
static QvWindow *PackMasterOf(void *clientData) {
    Packer *slave = (Packer *)clientData;
    return slave->master != NULL ? slave->master->window : NULL;
}

/* The packer's slaves in master other than except. */
static int PackSlaveCount(QvWindow *master, QvWindow *except) {
    Zel_HashEntry *entry = tableReady ? Zel_FindHashEntry(&packerTable, master) : NULL;
    int count = 0;
    for (Packer *p = entry ? ((Packer *)Zel_GetHashValue(entry))->firstSlave : NULL; p != NULL; p = p->next)
        if (p->window != except) count++;
    return count;
}

/*
 * Checks that master may hold slave: its window lies inside the slave's
 * parent without crossing a toplevel or the slave itself, it is not packed
 * (at any depth) inside the slave, which would make the two follow each
 * other for ever, and no other manager sizes it from its slaves.
 * oldStyle: the old syntax's one message for the first two.
 */
static int CheckMaster(LangInterp *interp, Packer *slave, Packer *master, int oldStyle) {
    QvWindow *win = slave->window, *mwin = master->window;
    int bad = oldStyle && (mwin == win || (win->flags & QV_TOP_LEVEL));
    for (QvWindow *w = mwin; !bad && w != win->parentPtr; w = w->parentPtr)
        if (w == NULL || (w != mwin && w == win) || (w->flags & QV_TOP_LEVEL)) bad = 1;
    for (Packer *p = master; !bad && p != NULL; p = p->master)
        if (p == slave && p != master) bad = 1;
    if (bad) {
        Zel_AppendToResult(interp, "can't pack ", win->pathName, " inside ", mwin->pathName, NULL);
        return ZEL_ERROR;
    }
    if (mwin == win) {
        Zel_AppendToResult(interp, "can't pack ", win->pathName, " inside itself", NULL);
        return ZEL_ERROR;
    }
    QvSetMasterOfProc(&packerType, PackMasterOf);
    return QvCheckSizingManager(interp, win, mwin, &packerType, PackSlaveCount);
}

/* Takes a window off the packer: forget, unpack and the lost-slave notice
 * (which passes lost = 1, the registry having let go of it already). */
static void Unpack(Packer *slave, int lost) {
    QvWindow *win = slave->window;
    if (!lost) Qv_ManageGeometry(win, NULL, NULL);
    /* ending the maintained geometry unmaps the window, and its <Unmap>
     * binding may destroy it: PackDestroyed has then unlinked the slave */
    Zel_Preserve(slave);
    Zel_Preserve(win);
    StopMaintaining(slave);
    if (slave->window != NULL) {
        PackUnlink(slave);
        Qv_UnmapWindow(win);
    }
    Zel_Release(win);
    Zel_Release(slave);
}

/* Resets the options a slave has when it is packed afresh. */
static void ResetOptions(Packer *slave) {
    slave->side = QV_PACK_TOP;
    slave->anchor = QV_ANCHOR_CENTER;
    slave->padX = slave->padY = slave->iPadX = slave->iPadY = 0;
    slave->flags &= ~(QV_PACK_FILL_X | QV_PACK_FILL_Y | QV_PACK_EXPAND);
}

/* Appends "window \"name\" isn't packed". */
static int NotPacked(LangInterp *interp, const char *name) {
    Zel_AppendToResult(interp, "window \"", name, "\" isn't packed", NULL);
    return ZEL_ERROR;
}

/* ---- the new syntax ---- */

enum { OPT_AFTER, OPT_ANCHOR, OPT_BEFORE, OPT_EXPAND, OPT_FILL, OPT_IN, OPT_IPADX, OPT_IPADY, OPT_PADX, OPT_PADY,
       OPT_SIDE };

static const QvWord packOptions[] = {
    {"after", 1}, {"anchor", 1}, {"before", 1}, {"expand", 1}, {"fill", 1}, {"in", 1},
    {"ipadx", 1}, {"ipady", 1},  {"padx", 1},   {"pady", 1},   {"side", 1},
};

/* Where the windows of one configure call go: the master and the
 * predecessor of the next window, once a position was given. */
typedef struct PackPosition {
    Packer *master;
    Packer *prev;
    int given;
} PackPosition;

/* Reads a padding into *out, clamped to the coordinate range and doubled;
 * 1 with "bad pad value" otherwise. */
static int GetPad(LangInterp *interp, QvWindow *win, const char *value, int *out) {
    int pixels;
    if (Qv_GetPixels(interp, win, value, &pixels) != ZEL_OK || pixels < 0) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad pad value \"", value, "\": must be positive screen distance", NULL);
        return ZEL_ERROR;
    }
    *out = 2 * Qv_ClampCoord(pixels);
    return ZEL_OK;
}

/* Reads the position option (-after, -before or -in) with its window. */
static int GetPosition(LangInterp *interp, QvWindow *mainWin, int which, const char *value, PackPosition *pos) {
    QvWindow *other = Qv_NameToWindow(interp, value, mainWin);
    if (other == NULL) return ZEL_ERROR;
    Packer *rec = PackGetRecord(other);
    if (which == OPT_IN) {
        pos->master = rec;
        pos->prev = rec->lastSlave;
    } else {
        if (rec->master == NULL) return NotPacked(interp, value);
        pos->master = rec->master;
        pos->prev = rec;
        if (which == OPT_BEFORE) pos->prev = rec->prevSlave;
    }
    pos->given = 1;
    return ZEL_OK;
}

/* Applies one option pair to slave; position options only for the first
 * window of the call (first set). */
static int ApplyOption(LangInterp *interp, QvWindow *mainWin, Packer *slave, int which, Arg arg, int first,
                       PackPosition *pos) {
    QvWindow *win = slave->window;
    const char *value = LangValueToString(arg);
    int index, flag;
    switch (which) {
    case OPT_AFTER:
    case OPT_BEFORE:
    case OPT_IN: return first ? GetPosition(interp, mainWin, which, value, pos) : ZEL_OK;
    case OPT_ANCHOR: return Qv_GetAnchor(interp, value, &slave->anchor);
    case OPT_EXPAND:
        if (Zel_ArgToBoolean(interp, arg, &flag) != ZEL_OK) return ZEL_ERROR;
        slave->flags = flag ? slave->flags | QV_PACK_EXPAND : slave->flags & ~QV_PACK_EXPAND;
        return ZEL_OK;
    case OPT_FILL:
        for (index = 0; fillNames[index] && strcmp(fillNames[index], value) != 0; index++) {}
        if (fillNames[index] == NULL) {
            Zel_AppendToResult(interp, "bad fill style \"", value, "\": must be none, x, y, or both", NULL);
            return ZEL_ERROR;
        }
        slave->flags = (slave->flags & ~(QV_PACK_FILL_X | QV_PACK_FILL_Y)) | index * QV_PACK_FILL_X;
        return ZEL_OK;
    case OPT_IPADX: return GetPad(interp, win, value, &slave->iPadX);
    case OPT_IPADY: return GetPad(interp, win, value, &slave->iPadY);
    case OPT_PADX: return GetPad(interp, win, value, &slave->padX);
    case OPT_PADY: return GetPad(interp, win, value, &slave->padY);
    case OPT_SIDE:
        for (index = 0; sideNames[index] && strcmp(sideNames[index], value) != 0; index++) {}
        if (sideNames[index] == NULL) {
            Zel_AppendToResult(interp, "bad side \"", value, "\": must be top, bottom, left, or right", NULL);
            return ZEL_ERROR;
        }
        slave->side = index;
        return ZEL_OK;
    }
    return ZEL_ERROR;
}

/* Parses the option pairs for one window. */
static int ParseOptions(LangInterp *interp, QvWindow *mainWin, Packer *slave, int count, Arg *words, int first,
                        PackPosition *pos) {
    for (int i = 0; i < count; i += 2) {
        const char *word = LangValueToString(words[i]);
        if (i + 1 >= count) {
            Zel_AppendToResult(interp, "extra option \"", word, "\" (option with no value?)", NULL);
            return ZEL_ERROR;
        }
        int which = strlen(word) < 2 ? -1 : QvLookupWord(word, packOptions, (int)std::size(packOptions), QV_WORD_SKIP_DASH);
        if (which < 0) {
            Zel_AppendToResult(interp, "unknown or ambiguous option \"", word, "\": must be -after, -anchor, -before, ",
                               "-expand, -fill, -in, -ipadx, -ipady, -padx, ", "-pady, or -side", NULL);
            return ZEL_ERROR;
        }
        if (ApplyOption(interp, mainWin, slave, which, words[i + 1], first, pos) != ZEL_OK) return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* The new syntax: windows (the leading words beginning with ".") and the
 * option pairs for all of them.  Windows handled before an error keep
 * their new state. */
static int PackConfigure(LangInterp *interp, QvWindow *mainWin, int argc, Arg *argv) {
    int numWindows = 0;
    while (numWindows < argc && LangValueToString(argv[numWindows])[0] == '.') numWindows++;
    PackPosition pos = {NULL, NULL, 0};
    for (int j = 0; j < numWindows; j++) {
        const char *name = LangValueToString(argv[j]);
        QvWindow *win = Qv_NameToWindow(interp, name, mainWin);
        if (win == NULL) return ZEL_ERROR;
        if (win->flags & QV_TOP_LEVEL) {
            Zel_AppendToResult(interp, "can't pack \"", name, "\": it's a top-level window", NULL);
            return ZEL_ERROR;
        }
        Packer *slave = PackGetRecord(win);
        slave->flags &= ~QV_PACK_OLD_STYLE;
        if (slave->master == NULL) ResetOptions(slave);
        if (ParseOptions(interp, mainWin, slave, argc - numWindows, argv + numWindows, j == 0, &pos) != ZEL_OK)
            return ZEL_ERROR;
        Packer *master;
        if (!pos.given && slave->master) {
            master = slave->master; /* packed already: it keeps its place */
        } else if (pos.prev == slave) {
            master = slave->master;
        } else {
            if (!pos.given) {
                Packer *parent = PackGetRecord(win->parentPtr);
                pos.master = parent;
                pos.prev = parent->lastSlave;
            }
            master = pos.master;
            if (CheckMaster(interp, slave, master, 0) != ZEL_OK) return ZEL_ERROR;
            if (PackMove(interp, slave, master, pos.prev) != ZEL_OK) return ZEL_ERROR;
            pos.prev = slave;
        }
        Rearrange(master);
    }
    return ZEL_OK;
}

/* ---- the old syntax ---- */

/* Reads the screen distance that follows word i of an old-style option
 * list into *out (as given, not doubled, clamped to the coordinate range),
 * or fails. */
static int OldStylePad(LangInterp *interp, QvWindow *win, int count, Arg *words, int i, int *out) {
    const char *word = LangValueToString(words[i]);
    if (i + 1 >= count) {
        Zel_AppendToResult(interp, "wrong # args: \"", word, "\" option must be followed by screen distance", NULL);
        return ZEL_ERROR;
    }
    const char *value = LangValueToString(words[i + 1]);
    if (Qv_GetPixels(interp, win, value, out) != ZEL_OK || *out < 0) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad pad value \"", value, "\": must be positive screen distance", NULL);
        return ZEL_ERROR;
    }
    *out = Qv_ClampCoord(*out);
    return ZEL_OK;
}

/* Applies one old-style option list to slave. */
static int OldStyleOptions(LangInterp *interp, Packer *slave, int count, Arg *words) {
    QvWindow *win = slave->window;
    ResetOptions(slave);
    slave->flags |= QV_PACK_OLD_STYLE;
    for (int i = 0; i < count; i++) {
        const char *word = LangValueToString(words[i]);
        int side;
        for (side = 0; sideNames[side] && !QvWordIsPrefix(word, sideNames[side], 1); side++) {}
        if (sideNames[side]) slave->side = side;
        else if (QvWordIsPrefix(word, "expand", 1)) slave->flags |= QV_PACK_EXPAND;
        else if (strcmp(word, "fill") == 0) slave->flags |= QV_PACK_FILL_X | QV_PACK_FILL_Y;
        else if (strcmp(word, "fillx") == 0) slave->flags |= QV_PACK_FILL_X;
        else if (strcmp(word, "filly") == 0) slave->flags |= QV_PACK_FILL_Y;
        else if (strcmp(word, "padx") == 0 || strcmp(word, "pady") == 0) {
            int x = word[3] == 'x';
            if (OldStylePad(interp, win, count, words, i, x ? &slave->padX : &slave->padY) != ZEL_OK)
                return ZEL_ERROR;
            *(x ? &slave->iPadX : &slave->iPadY) = 0;
            i++;
        } else if (QvWordIsPrefix(word, "frame", 2)) {
            if (i + 1 >= count) {
                Zel_AppendToResult(interp, "wrong # args: \"frame\" ", "option must be followed by anchor point",
                                   NULL);
                return ZEL_ERROR;
            }
            if (Qv_GetAnchor(interp, LangValueToString(words[++i]), &slave->anchor) != ZEL_OK) return ZEL_ERROR;
        } else {
            Zel_AppendToResult(interp, "bad option \"", word, "\": should be top, bottom, left, right, ",
                               "expand, fill, fillx, filly, padx, pady, or frame", NULL);
            return ZEL_ERROR;
        }
    }
    return ZEL_OK;
}

/* The old syntax: pairs of a window name and an option list, placed into
 * master after prev (NULL: at the head). */
static int PackOldStyle(LangInterp *interp, QvWindow *mainWin, Packer *prev, Packer *master, int count, Arg *words) {
    if (count & 1) { /* a window without its option list, also after complete pairs */
        Zel_AppendToResult(interp, "wrong # args: window \"", LangValueToString(words[count - 1]),
                           "\" should be followed by options", NULL);
        return ZEL_ERROR;
    }
    for (int i = 0; i < count; i += 2) {
        const char *name = LangValueToString(words[i]);
        QvWindow *win = Qv_NameToWindow(interp, name, mainWin);
        if (win == NULL) return ZEL_ERROR;
        Packer *slave = PackGetRecord(win);
        if (CheckMaster(interp, slave, master, 1) != ZEL_OK) return ZEL_ERROR;
        int optionCount;
        Arg *options; /* the list's own elements: a text is split as a list */
        Zel_ListElements(interp, words[i + 1], &optionCount, &options);
        if (OldStyleOptions(interp, slave, optionCount, options) != ZEL_OK) return ZEL_ERROR;
        if (PackMove(interp, slave, master, prev) != ZEL_OK) return ZEL_ERROR;
        prev = slave;
    }
    Rearrange(master);
    return ZEL_OK;
}

/* pack after|append|before window pairs... */
static int OldStyleCommand(LangInterp *interp, QvWindow *mainWin, int which, int argc, Arg *argv) {
    const char *name = LangValueToString(argv[2]);
    QvWindow *win = Qv_NameToWindow(interp, name, mainWin);
    if (win == NULL) return ZEL_ERROR;
    Packer *rec = PackGetRecord(win);
    if (which == 1) return PackOldStyle(interp, mainWin, rec->lastSlave, rec, argc - 3, argv + 3);
    if (rec->master == NULL) return NotPacked(interp, name);
    Packer *prev = rec;
    if (which == 2) prev = rec->prevSlave;
    return PackOldStyle(interp, mainWin, prev, rec->master, argc - 3, argv + 3);
}

/* ---- arrangement ---- */

/* Copies the slaves' settings and requested sizes into a new slot array
 * (count entries; the caller frees it). */
static QvPackSlot *CollectSlots(Packer *master, int *countOut) {
    int count = 0;
    for (Packer *p = master->firstSlave; p; p = p->next) count++;
    QvPackSlot *slots = (QvPackSlot *)Zel_MemAlloc((long)count * (long)sizeof(QvPackSlot));
    int i = 0;
    for (Packer *p = master->firstSlave; p; p = p->next, i++) {
        QvPackSlot *s = &slots[i];
        s->side = p->side;
        s->anchor = p->anchor;
        s->padX = p->padX;
        s->padY = p->padY;
        s->iPadX = p->iPadX;
        s->iPadY = p->iPadY;
        s->doubleBw = p->doubleBw;
        s->reqWidth = p->window->reqWidth;
        s->reqHeight = p->window->reqHeight;
        s->flags = p->flags;
    }
    *countOut = count;
    return slots;
}

/* Puts one slave where the arithmetic said.  Moving and mapping can run
 * scripts: nothing is touched after they set *abort. */
static void PlaceSlave(QvWindow *mwin, QvWindow *win, const QvPackSlot *s, int *abort) {
    int fits = s->width > 0 && s->height > 0;
    if (mwin != win->parentPtr) {
        if (fits) Qv_MaintainGeometry(win, mwin, s->x, s->y, s->width, s->height);
        else Qv_UnmaintainGeometry(win, mwin);
        return;
    }
    if (!fits) {
        Qv_UnmapWindow(win);
        return;
    }
    /* compared as the window keeps them, clamped to the coordinate range */
    int x = Qv_ClampCoord(s->x), y = Qv_ClampCoord(s->y);
    int width = Qv_ClampSize(s->width), height = Qv_ClampSize(s->height);
    if (x != win->changes.x || y != win->changes.y || width != win->changes.width || height != win->changes.height)
        Qv_MoveResizeWindow(win, x, y, width, height);
    if (!*abort && (mwin->flags & QV_MAPPED)) Qv_MapWindow(win);
}

/* Idle procedure: asks for the size the slaves need, or, once the master
 * has it (or does not propagate), arranges them. */
static void ArrangePacking(void *clientData) {
    Packer *master = (Packer *)clientData;
    master->flags &= ~REQUESTED_REPACK;
    if (master->firstSlave == NULL) return;
    if (master->abortSignal) *master->abortSignal = 1;
    int abort = 0;
    master->abortSignal = &abort;
    Zel_Preserve(master);

    QvWindow *mwin = master->window;
    int border = mwin->internalBorderWidth;
    int count, width, height;
    QvPackSlot *slots = CollectSlots(master, &count);
    QvPackNeededSize(slots, count, border, &width, &height);
    if ((width != mwin->reqWidth || height != mwin->reqHeight) && !(master->flags & DONT_PROPAGATE)) {
        Qv_GeometryRequest(mwin, width, height);
        if (!abort) QueueArrange(master); /* lay out once the request has taken effect */
    } else {
        QvPackArrangeSlots(slots, count, border, mwin->changes.width, mwin->changes.height);
        Packer *slave = master->firstSlave;
        for (int i = 0; i < count && slave && !abort; i++) {
            Packer *next = slave->next; /* read first: the slave may go while it is placed */
            PlaceSlave(mwin, slave->window, &slots[i], &abort);
            slave = next;
        }
    }
    Zel_MemFree(slots);
    master->abortSignal = NULL;
    Zel_Release(master);
}

/* ---- manager and event procedures ---- */

/* A slave asked for a new size. */
static void PackRequestProc(void *clientData, QvWindow *win) {
    (void)win;
    Packer *slave = (Packer *)clientData;
    if (slave->master) QueueArrange(slave->master);
}

/* Another manager took the slave. */
static void PackLostSlaveProc(void *clientData, QvWindow *win) {
    (void)win;
    Unpack((Packer *)clientData, 1);
}

/* Unmaps every slave of packer; with release, they first lose it as
 * master and their windows lose the packer.  An <Unmap> binding may
 * destroy any of them, or the master, so the slaves are held and taken
 * from a copy of the list. */
static void UnmapSlaves(Packer *packer, int release) {
    int count = 0;
    for (Packer *p = packer->firstSlave; p; p = p->next) count++;
    if (count == 0) return;
    Packer **slaves = (Packer **)Zel_MemAlloc((long)count * (long)sizeof(Packer *));
    int i = 0;
    for (Packer *p = packer->firstSlave; p; p = p->next) {
        Zel_Preserve(p);
        slaves[i++] = p;
    }
    if (release) {
        for (i = 0; i < count; i++) slaves[i]->master = slaves[i]->next = slaves[i]->prevSlave = NULL;
        packer->firstSlave = packer->lastSlave = NULL;
    }
    for (i = 0; i < count; i++) {
        QvWindow *win = slaves[i]->window;
        if (win && release) Qv_ManageGeometry(win, NULL, NULL);
        if (win && !(win->flags & QV_ALREADY_DEAD)) Qv_UnmapWindow(win);
        Zel_Release(slaves[i]);
    }
    Zel_MemFree(slaves);
}

/* The window's destruction: it leaves its master, its slaves lose it, a
 * running arrangement of it stops, and the record goes once no
 * arrangement holds it. */
static void PackDestroyed(Packer *packer) {
    PackUnlink(packer);
    Zel_HashEntry *entry = Zel_FindHashEntry(&packerTable, packer->window);
    if (entry) Zel_DeleteHashEntry(entry);
    if (packer->flags & REQUESTED_REPACK) Zel_CancelIdleCall(ArrangePacking, packer);
    if (packer->abortSignal) *packer->abortSignal = 1;
    packer->window = NULL;
    UnmapSlaves(packer, 1);
    Zel_EventuallyFree(packer, ZEL_DYNAMIC);
}

/* Structure changes of a window with a record. */
static void PackWindowEventProc(void *clientData, XEvent *eventPtr) {
    Packer *packer = (Packer *)clientData;
    switch (eventPtr->type) {
    case ConfigureNotify: {
        if (packer->firstSlave) QueueArrange(packer);
        int doubleBw = 2 * packer->window->changes.border_width;
        if (packer->doubleBw != doubleBw && packer->master && !(packer->master->flags & REQUESTED_REPACK)) {
            packer->doubleBw = doubleBw;
            QueueArrange(packer->master);
        }
        break;
    }
    case MapNotify:
        if (packer->firstSlave) QueueArrange(packer);
        break;
    case UnmapNotify: UnmapSlaves(packer, 0); break;
    case DestroyNotify:
        /* a generated <Destroy> of a live window is no end */
        if (packer->window != NULL && (packer->window->flags & QV_ALREADY_DEAD)) PackDestroyed(packer);
        break;
    default: break;
    }
}

/* ---- the command ---- */

enum { CMD_AFTER, CMD_APPEND, CMD_BEFORE, CMD_CONFIGURE, CMD_FORGET, CMD_INFO, CMD_PROPAGATE, CMD_SLAVES,
       CMD_UNPACK };

static const QvWord packCommands[] = {
    {"after", 2}, {"append", 2}, {"before", 1}, {"configure", 1}, {"forget", 1},
    {"info", 1},  {"propagate", 1}, {"slaves", 1}, {"unpack", 1},
};

/* Sets "wrong # args: should be \"<command> <rest>\"". */
static int Usage(LangInterp *interp, Arg *argv, const char *rest) {
    Zel_WrongArgsMessage(interp, 1, argv, rest);
    return ZEL_ERROR;
}

/* pack info window. */
static int PackInfo(LangInterp *interp, QvWindow *mainWin, int argc, Arg *argv) {
    if (argc != 3) return Usage(interp, argv, "info window");
    const char *name = LangValueToString(argv[2]);
    QvWindow *win = Qv_NameToWindow(interp, name, mainWin);
    if (win == NULL) return ZEL_ERROR;
    Packer *slave = PackGetRecord(win);
    if (slave->master == NULL) return NotPacked(interp, name);
    Zel_AppendElement(interp, "-in");
    Zel_AppendResultValue(interp, Lang_WidgetOfWindow(interp, slave->master->window));
    Zel_AppendElement(interp, "-anchor");
    Zel_AppendElement(interp, Qv_NameOfAnchor(slave->anchor));
    Zel_AppendElement(interp, "-expand");
    Zel_IntResults(interp, 1, 1, (slave->flags & QV_PACK_EXPAND) ? 1 : 0);
    Zel_AppendElement(interp, "-fill");
    Zel_AppendElement(interp, fillNames[(slave->flags & (QV_PACK_FILL_X | QV_PACK_FILL_Y)) / QV_PACK_FILL_X]);
    Zel_AppendElement(interp, "-ipadx");
    Zel_IntResults(interp, 1, 1, slave->iPadX / 2);
    Zel_AppendElement(interp, "-ipady");
    Zel_IntResults(interp, 1, 1, slave->iPadY / 2);
    Zel_AppendElement(interp, "-padx");
    Zel_IntResults(interp, 1, 1, slave->padX / 2);
    Zel_AppendElement(interp, "-pady");
    Zel_IntResults(interp, 1, 1, slave->padY / 2);
    Zel_AppendElement(interp, "-side");
    Zel_AppendElement(interp, sideNames[slave->side]);
    return ZEL_OK;
}

/* pack propagate master ?boolean?. */
static int PackPropagate(LangInterp *interp, QvWindow *mainWin, int argc, Arg *argv) {
    if (argc > 4) return Usage(interp, argv, "propagate window ?boolean?");
    QvWindow *win = Qv_NameToWindow(interp, LangValueToString(argv[2]), mainWin);
    if (win == NULL) return ZEL_ERROR;
    Packer *master = PackGetRecord(win);
    if (argc == 3) {
        Zel_IntResults(interp, 1, 0, (master->flags & DONT_PROPAGATE) ? 0 : 1);
        return ZEL_OK;
    }
    int on;
    if (Zel_ArgToBoolean(interp, argv[3], &on) != ZEL_OK) return ZEL_ERROR;
    if (!on) {
        master->flags |= DONT_PROPAGATE;
        return ZEL_OK;
    }
    master->flags &= ~DONT_PROPAGATE;
    Rearrange(master);
    return ZEL_OK;
}

/* pack slaves master. */
static int PackSlaves(LangInterp *interp, QvWindow *mainWin, int argc, Arg *argv) {
    if (argc != 3) return Usage(interp, argv, "slaves window");
    QvWindow *win = Qv_NameToWindow(interp, LangValueToString(argv[2]), mainWin);
    if (win == NULL) return ZEL_ERROR;
    for (Packer *slave = PackGetRecord(win)->firstSlave; slave; slave = slave->next)
        Zel_AppendResultValue(interp, Lang_WidgetOfWindow(interp, slave->window));
    return ZEL_OK;
}

/* pack forget windows... (unknown names skipped) and pack unpack window.
 * An unmapped slave's <Unmap> binding may end the application: the names
 * after it are then names of nothing. */
static int PackForget(LangInterp *interp, QvWindow *mainWin, int which, int argc, Arg *argv) {
    if (which == CMD_UNPACK && argc != 3) return Usage(interp, argv, "unpack window");
    Zel_Preserve(mainWin);
    int status = ZEL_OK;
    for (int i = 2; i < argc && !(mainWin->flags & QV_ALREADY_DEAD); i++) {
        QvWindow *win = Qv_NameToWindow(interp, LangValueToString(argv[i]), mainWin);
        if (win == NULL) {
            if (which == CMD_UNPACK) {
                status = ZEL_ERROR;
                break;
            }
            Zel_ResetResult(interp);
            continue;
        }
        Packer *slave = PackGetRecord(win);
        if (slave->master) Unpack(slave, 0);
    }
    Zel_Release(mainWin);
    return status;
}

/* The pack command; see qvPack.h. */
int Qv_PackCmd(void *mainWindow, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *mainWin = (QvWindow *)mainWindow;
    if (mainWin == NULL) {
        Zel_AppendToResult(interp, "no main window for \"", LangValueToString(argv[0]), "\"", NULL);
        return ZEL_ERROR;
    }
    if (argc >= 2 && LangValueToString(argv[1])[0] == '.') return PackConfigure(interp, mainWin, argc - 1, argv + 1);
    if (argc < 3) return Usage(interp, argv, "option arg ?arg ...?");
    const char *word = LangValueToString(argv[1]);
    int which = QvLookupWord(word, packCommands, (int)std::size(packCommands), 0);
    switch (which) {
    case CMD_AFTER:
    case CMD_APPEND:
    case CMD_BEFORE: return OldStyleCommand(interp, mainWin, which, argc, argv);
    case CMD_CONFIGURE:
        if (LangValueToString(argv[2])[0] != '.') {
            Zel_AppendToResult(interp, "bad argument \"", LangValueToString(argv[2]), "\": must be name of window",
                               NULL);
            return ZEL_ERROR;
        }
        return PackConfigure(interp, mainWin, argc - 2, argv + 2);
    case CMD_FORGET:
    case CMD_UNPACK: return PackForget(interp, mainWin, which, argc, argv);
    case CMD_INFO: return PackInfo(interp, mainWin, argc, argv);
    case CMD_PROPAGATE: return PackPropagate(interp, mainWin, argc, argv);
    case CMD_SLAVES: return PackSlaves(interp, mainWin, argc, argv);
    }
    Zel_AppendToResult(interp, "bad option \"", word, "\": must be configure, forget, info, ",
                       "propagate, or slaves", NULL);
    return ZEL_ERROR;
}
