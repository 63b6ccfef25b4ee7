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
    QvWindow *slave; /* NULL once the relation ended while a walk was on */
    QvWindow *master;
    int x, y, width, height; /* relative to the master's outer corner */
    struct QvMaintainSlave *nextPtr, *prevPtr;
    struct QvMaintainSlave *nextOfSlave; /* the slave's next live relation (slaveTable) */
} QvMaintainSlave;

/* A master's relations.  While walks over the list run (walking > 0) an
 * ended relation stays in the list with no slave, and a master whose last
 * relation ended is only marked orphaned: the last walk to end frees them,
 * so bindings that the walk runs may end any relation. */
typedef struct QvMaintainMaster {
    QvWindow *ancestor;      /* the next window up that does not carry the master's handler yet */
    int checkScheduled;      /* MaintainCheckProc is pending */
    int live;                /* relations that have not ended */
    int walking;             /* walks over the list in progress */
    int orphaned;            /* the last relation ended during a walk: the entry is gone */
    QvMaintainSlave *slavePtr;
} QvMaintainMaster;

static Zel_HashTable maintainTable; /* master windows to QvMaintainMaster */
static Zel_HashTable relationTable; /* (slave, master) to the live QvMaintainSlave */
static Zel_HashTable slaveTable;    /* slave windows to their first live relation */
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

/* The managers that tell the master of a window they manage. */
static struct {
    const Qv_GeomMgr *mgr;
    QvMasterOfProc *proc;
} masterOfProcs[MAX_SIZING_MANAGERS];
static int numMasterOfProcs = 0;

/* Makes mgr's master-of procedure known (once). */
void QvSetMasterOfProc(const Qv_GeomMgr *mgr, QvMasterOfProc *proc) {
    for (int i = 0; i < numMasterOfProcs; i++)
        if (masterOfProcs[i].mgr == mgr) return;
    if (numMasterOfProcs == MAX_SIZING_MANAGERS) return;
    masterOfProcs[numMasterOfProcs].mgr = mgr;
    masterOfProcs[numMasterOfProcs].proc = proc;
    numMasterOfProcs++;
}

/* The master win's manager has given it, when the manager tells it. */
static QvWindow *ManagedMasterOf(QvWindow *win) {
    for (int i = 0; i < numMasterOfProcs; i++)
        if (masterOfProcs[i].mgr == win->geomMgrPtr) return masterOfProcs[i].proc(win->geomData);
    return NULL;
}

/* A chain of managed masters longer than this is taken for a loop. */
enum { MAX_MASTER_CHAIN = 1 << 20 };

/*
 * May mgr, which sizes its masters from their slaves, take slave into
 * master?  Not while another such manager has slaves (other than this one)
 * there, nor while the master is managed inside the slave by the managers
 * that tell their masters (QvSetMasterOfProc): returns 1 with a message
 * then, else 0.  A manager calls this before each slave it adds, which also
 * makes it known here (countProc tells how many slaves it has in a master).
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
    /* nor while the master is itself managed, through the managers up
     * from it, inside the slave: each would size the other for ever */
    int steps = 0;
    for (QvWindow *w = master; w != NULL; w = ManagedMasterOf(w)) {
        if (w != slave && ++steps < MAX_MASTER_CHAIN) continue;
        Zel_AppendToResult(interp, "can't manage ", slave->pathName, " with ", mgr->name, " inside ",
                           master->pathName, ", would cause management loop.", NULL);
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

/* The entry of the relation of slave and master in the table of live
 * relations (made when create is set), or NULL. */
typedef struct RelationKey {
    QvWindow *slave, *master;
} RelationKey;

static Zel_HashEntry *RelationEntry(QvWindow *slave, QvWindow *master, int create) {
    RelationKey key = {slave, master};
    int isNew;
    return create ? Zel_CreateHashEntry(&relationTable, (const char *)&key, &isNew)
                  : Zel_FindHashEntry(&relationTable, (const char *)&key);
}

/* The live relation of slave and master, or NULL. */
static QvMaintainSlave *FindRelation(QvWindow *slave, QvWindow *master) {
    Zel_HashEntry *entry = RelationEntry(slave, master, 0);
    return entry != NULL ? (QvMaintainSlave *)Zel_GetHashValue(entry) : NULL;
}

/* Takes a relation out of its master's list and frees it. */
static void FreeRelation(QvMaintainMaster *m, QvMaintainSlave *s) {
    if (s->prevPtr != NULL)
        s->prevPtr->nextPtr = s->nextPtr;
    else
        m->slavePtr = s->nextPtr;
    if (s->nextPtr != NULL) s->nextPtr->prevPtr = s->prevPtr;
    Zel_MemFree(s);
}

/* Frees the relations of m that ended, or all of them and m itself when m
 * is orphaned; for the last walk over m to end. */
static void SweepMaster(QvMaintainMaster *m) {
    for (QvMaintainSlave *s = m->slavePtr, *next; s != NULL; s = next) {
        next = s->nextPtr;
        if (s->slave == NULL || m->orphaned) FreeRelation(m, s);
    }
    if (m->orphaned) Zel_MemFree(m);
}

/* Takes a relation that ended out of its slave's chain. */
static void UnlinkOfSlave(QvMaintainSlave *s) {
    Zel_HashEntry *e = Zel_FindHashEntry(&slaveTable, (char *)s->slave);
    if (e == NULL) return;
    QvMaintainSlave *first = (QvMaintainSlave *)Zel_GetHashValue(e);
    if (first == s) {
        if (s->nextOfSlave == NULL)
            Zel_DeleteHashEntry(e);
        else
            Zel_SetHashValue(e, s->nextOfSlave);
        return;
    }
    for (QvMaintainSlave *r = first; r->nextOfSlave != NULL; r = r->nextOfSlave)
        if (r->nextOfSlave == s) {
            r->nextOfSlave = s->nextOfSlave;
            return;
        }
}

/* Adds w to the list of windows still to look at unless it is there. */
static void AddFollowed(QvWindow ***list, int *count, int *room, QvWindow *w) {
    for (int i = 0; i < *count; i++)
        if ((*list)[i] == w) return;
    if (*count == *room) {
        *room = *room * 2 + 8;
        *list = (QvWindow **)Zel_MemRealloc(*list, (long)(*room * sizeof(QvWindow *)));
    }
    (*list)[(*count)++] = w;
}

/*
 * Does master's place follow slave's?  It does when slave is master or one
 * of its ancestors, or when one of these is kept relative to a master
 * whose place follows slave's.  Keeping slave relative to such a master
 * would close a loop in which each window moves the other for ever.  Each
 * window is looked at once, through its own relations only.
 */
static int PlaceFollows(QvWindow *master, QvWindow *slave) {
    QvWindow **list = NULL;
    int count = 0, room = 0, follows = 0;
    AddFollowed(&list, &count, &room, master);
    for (int next = 0; next < count && !follows; next++) {
        for (QvWindow *w = list[next]; w != NULL && !follows; w = w->parentPtr) {
            if (w == slave) follows = 1;
            Zel_HashEntry *e = maintainInitialised ? Zel_FindHashEntry(&slaveTable, (char *)w) : NULL;
            if (e == NULL) continue;
            for (QvMaintainSlave *r = (QvMaintainSlave *)Zel_GetHashValue(e); r != NULL; r = r->nextOfSlave)
                AddFollowed(&list, &count, &room, r->master);
        }
    }
    Zel_MemFree(list);
    return follows;
}

/*
 * Keeps slave at (x, y) relative to master, width by height, from now on:
 * it moves with the master and its ancestors, and is mapped exactly while
 * they all are.  A toplevel is placed by the window manager and is never
 * a managed slave, nor is an ancestor of the master, nor a window whose
 * place the master follows (PlaceFollows): asking for one does nothing.  A
 * <Configure> binding of the slave may destroy it: the caller must look
 * before touching it.
 */
void Qv_MaintainGeometry(QvWindow *slave, QvWindow *master, int x, int y, int width, int height) {
    if (slave->flags & QV_TOP_LEVEL) return;
    /* nor is a window that holds the master: it cannot show inside it, and
     * the handlers on the master's ancestors would be put on the slave; a
     * window the master is kept relative to would chase it */
    int known = maintainInitialised && FindRelation(slave, master) != NULL;
    if (!known && PlaceFollows(master, slave)) return;
    if (!maintainInitialised) {
        Zel_InitHashTable(&maintainTable, ZEL_ONE_WORD_KEYS);
        Zel_InitHashTable(&relationTable, (int)(sizeof(RelationKey) / sizeof(int)));
        Zel_InitHashTable(&slaveTable, ZEL_ONE_WORD_KEYS);
        maintainInitialised = 1;
    }
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&maintainTable, (char *)master, &isNew);
    QvMaintainMaster *m;
    if (isNew) {
        m = (QvMaintainMaster *)Zel_MemAlloc(sizeof(QvMaintainMaster));
        m->ancestor = master;
        Zel_SetHashValue(entry, m);
    } else {
        m = (QvMaintainMaster *)Zel_GetHashValue(entry);
    }
    QvMaintainSlave *s = FindRelation(slave, master);
    if (s == NULL) {
        s = (QvMaintainSlave *)Zel_MemAlloc(sizeof(QvMaintainSlave));
        s->slave = slave;
        s->master = master;
        s->nextPtr = m->slavePtr;
        if (m->slavePtr != NULL) m->slavePtr->prevPtr = s;
        m->slavePtr = s;
        m->live++;
        Zel_SetHashValue(RelationEntry(slave, master, 1), s);
        int firstOfSlave;
        Zel_HashEntry *ofSlave = Zel_CreateHashEntry(&slaveTable, (char *)slave, &firstOfSlave);
        s->nextOfSlave = firstOfSlave ? NULL : (QvMaintainSlave *)Zel_GetHashValue(ofSlave);
        Zel_SetHashValue(ofSlave, s);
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
    Zel_HashEntry *relation = RelationEntry(slave, master, 0);
    if (relation == NULL) return;
    QvMaintainSlave *s = (QvMaintainSlave *)Zel_GetHashValue(relation);
    Zel_DeleteHashEntry(relation);
    UnlinkOfSlave(s);
    Qv_DeleteEventHandler(slave, StructureNotifyMask, MaintainSlaveProc, s);
    s->slave = NULL;
    m->live--;
    if (m->walking == 0) FreeRelation(m, s);
    if (m->live > 0) return;
    for (QvWindow *w = master; w != NULL; w = w->parentPtr) {
        Qv_DeleteEventHandler(w, StructureNotifyMask, MaintainMasterProc, m);
        if (w == m->ancestor) break;
    }
    if (m->checkScheduled) Zel_CancelIdleCall(MaintainCheckProc, m);
    Zel_DeleteHashEntry(entry);
    m->orphaned = 1;
    if (m->walking == 0) SweepMaster(m);
}

/*
 * Handler on the master and its ancestors: a move, map or unmap schedules
 * one check; the master's death ends all its relations.  Unmapping a slave
 * there runs its bindings, which may end other relations: the walk keeps
 * the list (see QvMaintainMaster).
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
    m->walking++;
    for (QvMaintainSlave *s = m->slavePtr; s != NULL && !m->orphaned; s = s->nextPtr)
        if (s->slave != NULL) Qv_UnmaintainGeometry(s->slave, s->master);
    if (--m->walking == 0) SweepMaster(m);
}

/* Handler on a slave: its death ends its relation. */
static void MaintainSlaveProc(void *clientData, XEvent *eventPtr) {
    QvMaintainSlave *s = (QvMaintainSlave *)clientData;
    if (eventPtr->type == DestroyNotify) Qv_UnmaintainGeometry(s->slave, s->master);
}

/*
 * Idle check: follows the master's new position and mapped state.  Moving
 * and mapping a slave runs its bindings, which may end any relation of the
 * master: the walk keeps the list (see QvMaintainMaster) and skips the
 * relations that ended.
 */
static void MaintainCheckProc(void *clientData) {
    QvMaintainMaster *m = (QvMaintainMaster *)clientData;
    m->checkScheduled = 0;
    m->walking++;
    for (QvMaintainSlave *s = m->slavePtr; s != NULL && !m->orphaned; s = s->nextPtr) {
        if (s->slave == NULL) continue;
        int x, y;
        int mapped = SlavePosition(s, &x, &y);
        if (x != s->slave->changes.x || y != s->slave->changes.y) Qv_MoveWindow(s->slave, x, y);
        if (s->slave != NULL && !(s->slave->flags & QV_ALREADY_DEAD)) MapOrUnmap(s->slave, mapped);
    }
    if (--m->walking == 0) SweepMaster(m);
}
