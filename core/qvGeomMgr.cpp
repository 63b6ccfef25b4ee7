/*
 * The geometry-manager registry and maintained geometry.  A window is placed
 * by at most one geometry manager; this unit binds a window to its manager,
 * passes the window's requested size on to it, keeps the internal border,
 * and keeps a slave window at a position relative to a master that is not
 * its parent ("maintained geometry"), following the master and its
 * ancestors as they move, map, unmap and die.
 */
#include <assert.h>
#include <string.h>
#include "qvWindowInt.h"

typedef struct QvMaintainSlave {
    QvWindow *slave;
    QvWindow *master;
    int x, y, width, height; /* relative to the master's outer corner */
    struct QvMaintainSlave *nextPtr;
    int ended;               /* out of its master's list; freed once no check holds it */
} QvMaintainSlave;

typedef struct QvMaintainMaster {
    QvWindow *ancestor;      /* the next window up that does not carry the master's handler yet */
    int checkScheduled;      /* MaintainCheckProc is pending */
    QvMaintainSlave *slavePtr;
    int ended;               /* out of the table; freed once no check holds it */
} QvMaintainMaster;

static Zel_HashTable maintainTable; /* master windows to QvMaintainMaster */
static int maintainInitialised = 0;

static void MaintainMasterProc(void *clientData, XEvent *eventPtr);
static void MaintainSlaveProc(void *clientData, XEvent *eventPtr);
static void MaintainCheckProc(void *clientData);

/* How many managers in a row a window's bindings may hand it to while it
 * is being taken over, each told in turn that it lost the window. */
enum { MAX_LOST_TURNS = 8 };

/*
 * Makes mgr (NULL for none) the window's manager with its client data.  A
 * different manager or client data replacing an existing one is told that
 * it lost the slave first; when the window dies meanwhile (the old manager
 * unmaps it, and bindings run), it gets no manager.  While the old
 * manager lets go the window has none: a binding it runs that hands the
 * window to a third manager does not reach the record being let go, and
 * that third manager is told in its turn that it lost the window.
 */
void Qv_ManageGeometry(QvWindow *win, const Qv_GeomMgr *mgr, void *clientData) {
    int wasDying = win->flags & QV_ALREADY_DEAD;
    for (int turn = 0; turn < MAX_LOST_TURNS; turn++) {
        const Qv_GeomMgr *old = win->geomMgrPtr;
        void *oldData = win->geomData;
        if (old == NULL || mgr == NULL || (old == mgr && oldData == clientData) || old->lostSlaveProc == NULL) break;
        win->geomMgrPtr = NULL;
        win->geomData = NULL;
        Zel_Preserve(win);
        old->lostSlaveProc(oldData, win);
        int died = !wasDying && (win->flags & QV_ALREADY_DEAD);
        Zel_Release(win);
        if (died) return;
    }
    win->geomMgrPtr = mgr;
    win->geomData = clientData;
}

/* The managers that size a master from its slaves (pack, grid, form ...),
 * each with the count of its slaves in a master.  Two of them in one master
 * would each resize it after the other for ever. */
enum { MAX_SIZING_MANAGERS = 8 };
static struct {
    const Qv_GeomMgr *mgr;
    QvSlaveCountProc *countProc;
} sizingManagers[MAX_SIZING_MANAGERS];
static int numSizingManagers = 0;

/* Adds the manager to the sizing managers when it is not there yet. */
static void RegisterSizingManager(const Qv_GeomMgr *mgr, QvSlaveCountProc *countProc) {
    for (int i = 0; i < numSizingManagers; i++)
        if (sizingManagers[i].mgr == mgr) return;
    assert(numSizingManagers < MAX_SIZING_MANAGERS);
    if (numSizingManagers == MAX_SIZING_MANAGERS) return;
    sizingManagers[numSizingManagers].mgr = mgr;
    sizingManagers[numSizingManagers].countProc = countProc;
    numSizingManagers++;
}

/*
 * May mgr, which sizes its masters from their slaves, take slave into
 * master?  Not while another such manager has slaves (other than this one)
 * there: returns 1 with a message naming both managers then, else 0.  A
 * manager calls this before each slave it adds, which also makes it known
 * here (countProc tells how many slaves it has in a master).
 */
int QvCheckSizingManager(LangInterp *interp, QvWindow *slave, QvWindow *master, const Qv_GeomMgr *mgr,
                         QvSlaveCountProc *countProc) {
    RegisterSizingManager(mgr, countProc);
    for (int i = 0; i < numSizingManagers; i++) {
        if (sizingManagers[i].mgr == mgr || sizingManagers[i].countProc(master, slave) == 0) continue;
        Zel_AppendToResult(interp, "can't manage ", slave->pathName, " with ", mgr->name, " inside ",
                           master->pathName, ": its slaves are managed by ", sizingManagers[i].mgr->name, NULL);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* Records the window's preferred size (at least 1 by 1) and tells its
 * manager when it changed.  A request is kept as made, however large:
 * managers compare it with what they asked for, and only the geometry a
 * window is given is clamped to the coordinate range. */
void Qv_GeometryRequest(QvWindow *win, int width, int height) {
    if (width <= 0) width = 1;
    if (height <= 0) height = 1;
    if (width == win->reqWidth && height == win->reqHeight) return;
    win->reqWidth = width;
    win->reqHeight = height;
    if (win->geomMgrPtr != NULL && win->geomMgrPtr->requestProc != NULL)
        win->geomMgrPtr->requestProc(win->geomData, win);
}

/* Sets the internal border (at least 0); a ConfigureNotify tells the
 * window's managers and widget of the change. */
void Qv_SetInternalBorder(QvWindow *win, int width) {
    width = width < 0 ? 0 : Qv_ClampCoord(width);
    if (width == win->internalBorderWidth) return;
    win->internalBorderWidth = width;
    Qv_ResizeWindow(win, win->changes.width, win->changes.height);
}

/* The slave's position in its parent for a position relative to the master,
 * clamped to the coordinate range as the window keeps it (else a position
 * past the range would move the slave, and so place it again, for ever),
 * and whether every window from the master up to the slave's parent
 * (excluded) is mapped. */
static int SlavePosition(QvMaintainSlave *s, int *xOut, int *yOut) {
    long long x = s->x, y = s->y;
    int mapped = 1;
    for (QvWindow *w = s->master; w != NULL && w != s->slave->parentPtr; w = w->parentPtr) {
        x += (long long)w->changes.x + w->changes.border_width;
        y += (long long)w->changes.y + w->changes.border_width;
        if (!(w->flags & QV_MAPPED)) mapped = 0;
    }
    *xOut = Qv_ClampCoord(x);
    *yOut = Qv_ClampCoord(y);
    return mapped;
}

static void MapOrUnmap(QvWindow *win, int mapped) {
    if (mapped)
        Qv_MapWindow(win);
    else
        Qv_UnmapWindow(win);
}

/*
 * Keeps slave at (x, y) relative to master, width by height, from now on:
 * it moves with the master and its ancestors, and is mapped exactly while
 * they all are.  A toplevel is placed by the window manager and is never
 * a managed slave: asking for one does nothing, and so does a master that
 * is the slave or inside it (it would follow itself).  A <Configure>
 * binding of the slave may destroy it: the caller must look before
 * touching it.
 */
void Qv_MaintainGeometry(QvWindow *slave, QvWindow *master, int x, int y, int width, int height) {
    if (slave->flags & QV_TOP_LEVEL) return;
    for (QvWindow *w = master; w != NULL; w = w->parentPtr)
        if (w == slave) return;
    if (!maintainInitialised) {
        Zel_InitHashTable(&maintainTable, ZEL_ONE_WORD_KEYS);
        maintainInitialised = 1;
    }
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&maintainTable, (char *)master, &isNew);
    QvMaintainMaster *m;
    if (isNew) {
        m = (QvMaintainMaster *)Zel_MemAlloc(sizeof(QvMaintainMaster));
        m->ancestor = master;
        m->checkScheduled = 0;
        m->slavePtr = NULL;
        m->ended = 0;
        Zel_SetHashValue(entry, m);
    } else {
        m = (QvMaintainMaster *)Zel_GetHashValue(entry);
    }
    QvMaintainSlave *s = m->slavePtr;
    while (s != NULL && s->slave != slave) s = s->nextPtr;
    if (s == NULL) {
        s = (QvMaintainSlave *)Zel_MemAlloc(sizeof(QvMaintainSlave));
        s->slave = slave;
        s->master = master;
        s->nextPtr = m->slavePtr;
        s->ended = 0;
        m->slavePtr = s;
        Qv_CreateEventHandler(slave, StructureNotifyMask, MaintainSlaveProc, s);
        for (QvWindow *w = master; w != NULL && w != slave->parentPtr; w = w->parentPtr) {
            if (w != m->ancestor) continue;
            Qv_CreateEventHandler(w, StructureNotifyMask, MaintainMasterProc, m);
            m->ancestor = w->parentPtr;
        }
    }
    s->x = x;
    s->y = y;
    s->width = width = Qv_ClampSize(width); /* as the window will keep it */
    s->height = height = Qv_ClampSize(height);
    int px, py;
    int mapped = SlavePosition(s, &px, &py);
    /* the move's ConfigureNotify runs bindings, which may destroy the slave */
    Zel_Preserve(slave);
    if (px != slave->changes.x || py != slave->changes.y || width != slave->changes.width ||
        height != slave->changes.height)
        Qv_MoveResizeWindow(slave, px, py, width, height);
    if (!(slave->flags & QV_ALREADY_DEAD)) MapOrUnmap(slave, mapped);
    Zel_Release(slave);
}

/* Ends the maintained relation of slave and master and unmaps the slave
 * (unless it is being destroyed); the master's entry goes with its last
 * slave, with every handler installed for it. */
void Qv_UnmaintainGeometry(QvWindow *slave, QvWindow *master) {
    if (!(slave->flags & QV_ALREADY_DEAD)) Qv_UnmapWindow(slave);
    if (!maintainInitialised) return;
    Zel_HashEntry *entry = Zel_FindHashEntry(&maintainTable, (char *)master);
    if (entry == NULL) return;
    QvMaintainMaster *m = (QvMaintainMaster *)Zel_GetHashValue(entry);
    QvMaintainSlave **link = &m->slavePtr;
    while (*link != NULL && (*link)->slave != slave) link = &(*link)->nextPtr;
    QvMaintainSlave *s = *link;
    if (s == NULL) return;
    *link = s->nextPtr;
    Qv_DeleteEventHandler(slave, StructureNotifyMask, MaintainSlaveProc, s);
    s->ended = 1;
    Zel_EventuallyFree(s, ZEL_DYNAMIC);
    if (m->slavePtr != NULL) return;
    for (QvWindow *w = master; w != NULL; w = w->parentPtr) {
        Qv_DeleteEventHandler(w, StructureNotifyMask, MaintainMasterProc, m);
        if (w == m->ancestor) break;
    }
    if (m->checkScheduled) Zel_CancelIdleCall(MaintainCheckProc, m);
    Zel_DeleteHashEntry(entry);
    m->ended = 1;
    Zel_EventuallyFree(m, ZEL_DYNAMIC);
}

/*
 * Handler on the master and its ancestors: a move, map or unmap schedules
 * one check; the master's death ends all its relations.  The slaves to end
 * are taken from a copy of the list, since each end changes it and the last
 * one frees the entry.
 */
static void MaintainMasterProc(void *clientData, XEvent *eventPtr) {
    QvMaintainMaster *m = (QvMaintainMaster *)clientData;
    int type = eventPtr->type;
    if (type == ConfigureNotify || type == MapNotify || type == UnmapNotify) {
        if (!m->checkScheduled) {
            m->checkScheduled = 1;
            Zel_DoWhenIdle(MaintainCheckProc, m);
        }
        return;
    }
    if (type != DestroyNotify) return;
    int count = 0;
    for (QvMaintainSlave *s = m->slavePtr; s != NULL; s = s->nextPtr) count++;
    QvWindow **pairs = (QvWindow **)Zel_MemAlloc((long)(2 * count * sizeof(QvWindow *)));
    int i = 0;
    for (QvMaintainSlave *s = m->slavePtr; s != NULL; s = s->nextPtr) {
        pairs[i++] = s->slave;
        pairs[i++] = s->master;
    }
    for (i = 0; i < 2 * count; i += 2) Qv_UnmaintainGeometry(pairs[i], pairs[i + 1]);
    Zel_MemFree(pairs);
}

/* Handler on a slave: its death ends its relation. */
static void MaintainSlaveProc(void *clientData, XEvent *eventPtr) {
    QvMaintainSlave *s = (QvMaintainSlave *)clientData;
    if (eventPtr->type == DestroyNotify) Qv_UnmaintainGeometry(s->slave, s->master);
}

/* Idle check: follows the master's new position and mapped state.  The
 * move and the map run bindings, which may end any relation (a slave that
 * dies) and the master's entry with its last: the entry and the slave are
 * held, and the walk starts over when the slave's relation ended (the
 * slaves placed already are left as they are). */
static void MaintainCheckProc(void *clientData) {
    QvMaintainMaster *m = (QvMaintainMaster *)clientData;
    m->checkScheduled = 0;
    Zel_Preserve(m);
    QvMaintainSlave *s = m->slavePtr;
    while (s != NULL && !m->ended) {
        Zel_Preserve(s);
        int x, y;
        int mapped = SlavePosition(s, &x, &y);
        if (x != s->slave->changes.x || y != s->slave->changes.y) Qv_MoveWindow(s->slave, x, y);
        if (!s->ended) MapOrUnmap(s->slave, mapped);
        QvMaintainSlave *next = s->ended ? m->slavePtr : s->nextPtr;
        Zel_Release(s);
        s = next;
    }
    Zel_Release(m);
}
