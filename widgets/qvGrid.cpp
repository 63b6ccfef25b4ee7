/*
 * The grid manager: a geometry manager that puts the slaves of a master in
 * the cells of a table of rows and columns, each slave in one cell or a
 * block of them, and sizes the rows and columns from the slaves, the
 * minimum sizes, pads and weights configured per slot.  One record per
 * window serves it as slave and as master (with a slot table once it
 * holds slaves); the records live in one table keyed by window.  The
 * command only records constraints; layout runs at idle time, with the
 * arithmetic in qvGridLayout.cpp.  Placing slaves dispatches events that
 * may change the grid or destroy the master, so a running layout can be
 * told to stop through its abort flag.
 */
#include <algorithm>
#include <limits.h>
#include <string.h>
#include <iterator>
#include "qvVtab.h"
#include "qvGrid.h"
#include "qvGridLayout.h"
#include "qvWords.h"

/* Record flags. */
#define REQUESTED_RELAYOUT 1 /* a GridRelayout is queued */
#define DONT_PROPAGATE 2

/* Sticky bits. */
#define STICK_NORTH 1
#define STICK_EAST 2
#define STICK_SOUTH 4
#define STICK_WEST 8

enum { AXIS_COLUMNS = 1, AXIS_ROWS = 2 };

#define INITIAL_SLOTS 25
#define SPARE_SLOTS 10   /* a slot array grows to the index asked for plus these */
#define LOCATION_ROUNDS 16 /* layouts grid location runs before it answers */

/* The slots of one axis of a master. */
typedef struct GridAxis {
    QvGridSlot *slots;
    int end;      /* largest position + span of the slaves */
    int max;      /* one more than the highest configured slot */
    int capacity; /* slots allocated */
} GridAxis;

typedef struct GridTable {
    GridAxis axis[2]; /* columns, rows */
    int startX, startY; /* the grid's origin in the master, from the last layout */
    int extentStale;    /* a slave left or moved: the ends need a full recount */
    int lastRowEnd;     /* the row end when the extent was last computed */
} GridTable;

typedef struct GridRecord {
    QvWindow *window;          /* NULL once the window is destroyed */
    struct GridRecord *master; /* NULL when not gridded */
    struct GridRecord *next;   /* next slave of the same master */
    struct GridRecord *firstSlave; /* own slaves, most recently attached first */
    GridTable *table;          /* NULL until the window is a master */
    int column, row;           /* -1 until given */
    int numCols, numRows;      /* spans, at least 1 */
    int padX, padY;            /* external padding, both sides together */
    int iPadX, iPadY;          /* internal padding, both sides together */
    int sticky;                /* STICK_NORTH ... */
    int doubleBw;              /* twice the window's border width */
    int *abortPtr;             /* set while a layout of this master runs */
    int flags;                 /* REQUESTED_RELAYOUT, DONT_PROPAGATE */
} GridRecord;

static Zel_HashTable gridTable; /* window -> GridRecord */
static int tableReady;

static void GridRequestProc(void *clientData, QvWindow *win);
static void GridLostSlaveProc(void *clientData, QvWindow *win);
static void GridWindowEventProc(void *clientData, XEvent *eventPtr);
static void GridRelayout(void *clientData);

static const Qv_GeomMgr gridMgrType = {"grid", GridRequestProc, GridLostSlaveProc};

/* Puts the settings of a record never gridded.  A queued relayout stays
 * marked, so that it is never queued twice. */
static void ResetSettings(GridRecord *rec) {
    rec->column = rec->row = -1;
    rec->numCols = rec->numRows = 1;
    rec->padX = rec->padY = rec->iPadX = rec->iPadY = 0;
    rec->sticky = 0;
    rec->flags &= REQUESTED_RELAYOUT;
    rec->doubleBw = 2 * rec->window->changes.border_width;
}

/* The record of win, made when there is none yet; NULL for a window being
 * destroyed that has none.  A record ends at its window's DestroyNotify,
 * which may have gone by already (a <Destroy> binding of the window or of
 * one of its children runs scripts), so a record made now would outlive
 * the window, and a master would keep a freed slave. */
static GridRecord *GridRecordOf(QvWindow *win) {
    if (!tableReady) {
        Zel_InitHashTable(&gridTable, ZEL_ONE_WORD_KEYS);
        tableReady = 1;
    }
    if (win->flags & QV_ALREADY_DEAD) {
        Zel_HashEntry *entry = Zel_FindHashEntry(&gridTable, win);
        return entry ? (GridRecord *)Zel_GetHashValue(entry) : NULL;
    }
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&gridTable, win, &isNew);
    if (!isNew) return (GridRecord *)Zel_GetHashValue(entry);
    GridRecord *rec = (GridRecord *)Zel_MemAlloc(sizeof(GridRecord));
    memset(rec, 0, sizeof *rec);
    rec->window = win;
    ResetSettings(rec);
    Zel_SetHashValue(entry, rec);
    Qv_CreateEventHandler(win, StructureNotifyMask, GridWindowEventProc, rec);
    return rec;
}

/* Gives the record a slot table unless it has one. */
static GridTable *GridEnsureTable(GridRecord *rec) {
    if (rec->table) return rec->table;
    GridTable *table = (GridTable *)Zel_MemAlloc(sizeof(GridTable));
    memset(table, 0, sizeof *table);
    for (GridAxis &axis : table->axis) {
        axis.slots = (QvGridSlot *)Zel_MemAlloc(INITIAL_SLOTS * (long)sizeof(QvGridSlot));
        memset(axis.slots, 0, INITIAL_SLOTS * sizeof(QvGridSlot));
        axis.capacity = INITIAL_SLOTS;
    }
    rec->table = table;
    return table;
}

/* Makes room for slots 0..count-1 (count at most QV_GRID_MAX_SLOTS + 1). */
static void EnsureRoom(GridAxis *axis, int count) {
    if (count <= axis->capacity) return;
    int capacity = count + SPARE_SLOTS;
    axis->slots = (QvGridSlot *)Zel_MemRealloc(axis->slots, (long)capacity * (long)sizeof(QvGridSlot));
    memset(axis->slots + axis->capacity, 0, (size_t)(capacity - axis->capacity) * sizeof(QvGridSlot));
    axis->capacity = capacity;
}

/* The number of slots of an axis that take part in a layout. */
static int SlotCount(const GridAxis *axis) { return axis->end > axis->max ? axis->end : axis->max; }

/* Raises the ends of master's table to hold one slave. */
static void ExtendExtent(GridTable *table, const GridRecord *slave) {
    int columnEnd = slave->column + slave->numCols, rowEnd = slave->row + slave->numRows;
    if (columnEnd > table->axis[0].end) table->axis[0].end = columnEnd;
    if (rowEnd > table->axis[1].end) table->axis[1].end = rowEnd;
}

/* Brings the axis ends of master up to date and makes room for them.  Ends
 * only grow while slaves are added, so the full count runs only after a
 * slave left or moved. */
static void GridComputeExtent(GridRecord *master) {
    GridTable *table = GridEnsureTable(master);
    if (table->extentStale) {
        table->axis[0].end = table->axis[1].end = 0;
        for (GridRecord *slave = master->firstSlave; slave; slave = slave->next) ExtendExtent(table, slave);
        table->extentStale = 0;
    }
    for (GridAxis &axis : table->axis) EnsureRoom(&axis, axis.end);
    table->lastRowEnd = table->axis[1].end;
}

/* Queues a relayout of master unless one is queued. */
static void ScheduleRelayout(GridRecord *master) {
    if (master->flags & REQUESTED_RELAYOUT) return;
    master->flags |= REQUESTED_RELAYOUT;
    Zel_DoWhenIdle(GridRelayout, master);
}

/* Stops a running layout of master and queues a new one. */
static void Relayout(GridRecord *master) {
    if (master->abortPtr) *master->abortPtr = 1;
    ScheduleRelayout(master);
}

/* Takes slave out of its master's list; nothing without a master. */
static void GridUnlink(GridRecord *slave) {
    GridRecord *master = slave->master;
    if (master == NULL) return;
    GridRecord **link = &master->firstSlave;
    while (*link != slave) {
        if (*link == NULL) Zel_Panic("Unlink couldn't find previous window");
        link = &(*link)->next;
    }
    *link = slave->next;
    if (master->table) master->table->extentStale = 1;
    Relayout(master);
    slave->master = NULL;
    slave->next = NULL;
}

/* Stops the maintained geometry of a slave whose master is not its parent. */
static void StopMaintaining(GridRecord *slave) {
    if (slave->master && slave->master->window != slave->window->parentPtr)
        Qv_UnmaintainGeometry(slave->window, slave->master->window);
}

/* Takes a window off the grid (forget, remove, a bad configuration);
 * lost = 1 when the registry has let go of it already. */
static void ReleaseSlave(GridRecord *slave, int lost) {
    QvWindow *win = slave->window;
    if (!lost) Qv_ManageGeometry(win, NULL, NULL);
    /* ending the maintained geometry unmaps the window, and its <Unmap>
     * binding may destroy it: GridDestroyed has then unlinked the slave */
    Zel_Preserve(slave);
    Zel_Preserve(win);
    StopMaintaining(slave);
    if (slave->window != NULL) {
        GridUnlink(slave);
        Qv_UnmapWindow(win);
    }
    Zel_Release(win);
    Zel_Release(slave);
}

/* ---- sticky values ---- */

/* The sticky bits of a text, or -1 for a bad one. */
static int GridParseSticky(const char *text) {
    int sticky = 0;
    for (; *text; text++) {
        switch (*text) {
        case 'n': case 'N': sticky |= STICK_NORTH; break;
        case 'e': case 'E': sticky |= STICK_EAST; break;
        case 's': case 'S': sticky |= STICK_SOUTH; break;
        case 'w': case 'W': sticky |= STICK_WEST; break;
        case ' ': case ',': case '\t': case '\n': case '\r': break;
        default: return -1;
        }
    }
    return sticky;
}

/* Appends the sticky bits as letters in the order n, e, s, w ("{}" for none). */
static void GridStickyToText(LangInterp *interp, int sticky) {
    char text[5], *p = text;
    if (sticky & STICK_NORTH) *p++ = 'n';
    if (sticky & STICK_EAST) *p++ = 'e';
    if (sticky & STICK_SOUTH) *p++ = 's';
    if (sticky & STICK_WEST) *p++ = 'w';
    *p = '\0';
    Zel_AppendElement(interp, p == text ? "{}" : text);
}

/* ---- configure ---- */

enum { OPT_COLUMN, OPT_COLUMNSPAN, OPT_IN, OPT_IPADX, OPT_IPADY, OPT_PADX, OPT_PADY, OPT_ROW, OPT_ROWSPAN,
       OPT_STICKY };

static const QvWord gridOptions[] = {
    {"column", 1}, {"columnspan", 1}, {"in", 1},  {"ipadx", 1},   {"ipady", 1},
    {"padx", 1},   {"pady", 1},       {"row", 1}, {"rowspan", 1}, {"sticky", 1},
};

/* What each numeric option calls its value in messages, the least value
 * it takes, and the end of the message. */
typedef struct NumberOption {
    const char *label;
    int least;
    int pixels; /* a screen distance, stored doubled */
} NumberOption;

static const NumberOption numberOptions[] = {
    /* OPT_COLUMN */ {"column", 0, 0}, /* OPT_COLUMNSPAN */ {"columnspan", 1, 0}, /* OPT_IN */ {NULL, 0, 0},
    /* OPT_IPADX */ {"ipadx", 0, 1},   /* OPT_IPADY */ {"ipady", 0, 1},          /* OPT_PADX */ {"padx", 0, 1},
    /* OPT_PADY */ {"pady", 0, 1},     /* OPT_ROW */ {"grid", 0, 0},             /* OPT_ROWSPAN */ {"rowspan", 1, 0},
};

/* The field of rec a numeric option sets. */
static int *NumberField(GridRecord *rec, int which) {
    switch (which) {
    case OPT_COLUMN: return &rec->column;
    case OPT_COLUMNSPAN: return &rec->numCols;
    case OPT_IPADX: return &rec->iPadX;
    case OPT_IPADY: return &rec->iPadY;
    case OPT_PADX: return &rec->padX;
    case OPT_PADY: return &rec->padY;
    case OPT_ROW: return &rec->row;
    default: return &rec->numRows;
    }
}

/* Reads an integer whose value an int holds: 0, or 1 for any other value
 * (a number past the int range is refused, not wrapped). */
static int GetWholeNumber(LangInterp *interp, Arg value, int *out) {
    double real;
    if (Zel_ArgToDouble(interp, value, &real) != ZEL_OK) return ZEL_ERROR;
    if (!(real > (double)INT_MIN - 1.0 && real < (double)INT_MAX + 1.0)) return ZEL_ERROR;
    return Zel_ArgToInt(interp, value, out);
}

/* Reads a numeric option's value into its field. */
static int SetNumber(LangInterp *interp, GridRecord *rec, int which, Arg value) {
    const NumberOption *opt = &numberOptions[which];
    const char *text = LangValueToString(value);
    int number;
    int status = opt->pixels ? Qv_GetPixels(interp, rec->window, text, &number) : GetWholeNumber(interp, value, &number);
    if (status != ZEL_OK || number < opt->least) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad ", opt->label, " value \"", text, "\": must be ",
                           opt->pixels ? "positive screen distance"
                           : opt->least ? "a positive integer"
                                        : "a non-negative integer",
                           NULL);
        return ZEL_ERROR;
    }
    /* pads are stored doubled: clamped first, they cannot wrap */
    *NumberField(rec, which) = opt->pixels ? 2 * Qv_ClampCoord(number) : number;
    return ZEL_OK;
}

/* Fails with the message of a name that is no window: one being
 * destroyed takes no part in the grid. */
static int DeadWindow(LangInterp *interp, QvWindow *win) {
    Zel_AppendToResult(interp, "bad window path name \"", win->pathName, "\"", NULL);
    return ZEL_ERROR;
}

/* Applies the option pairs to one slave; -in sets *masterOut. */

static int ApplyOptions(LangInterp *interp, QvWindow *mainWin, GridRecord *slave, int count, Arg *words,
                        GridRecord **masterOut) {
    for (int i = 0; i + 1 < count; i += 2) {
        const char *word = LangValueToString(words[i]);
        int which = strlen(word) < 2 ? -1 : QvLookupWord(word, gridOptions, (int)std::size(gridOptions), QV_WORD_SKIP_DASH);
        if (which < 0) {
            Zel_AppendToResult(interp, "unknown or ambiguous option \"", word, "\": must be ",
                               "-column, -columnspan, -in, -ipadx, -ipady, ",
                               "-padx, -pady, -row, -rowspan, or -sticky", NULL);
            return ZEL_ERROR;
        }
        Arg value = words[i + 1];
        if (which == OPT_STICKY) {
            int sticky = GridParseSticky(LangValueToString(value));
            if (sticky < 0) {
                Zel_AppendToResult(interp, "bad stickyness value \"", LangValueToString(value),
                                   "\": must be a string containing n, e, s, and/or w", NULL);
                return ZEL_ERROR;
            }
            slave->sticky = sticky;
        } else if (which == OPT_IN) {
            QvWindow *other = Qv_NameToWindow(interp, LangValueToString(value), mainWin);
            if (other == NULL) return ZEL_ERROR;
            if (other == slave->window) {
                Zel_AppendToResult(interp, "Window can't be managed in itself", NULL);
                return ZEL_ERROR;
            }
            *masterOut = GridRecordOf(other);
            if (*masterOut == NULL) return DeadWindow(interp, other);
            GridEnsureTable(*masterOut);
        } else if (SetNumber(interp, slave, which, value) != ZEL_OK) {
            return ZEL_ERROR;
        }
    }
    return ZEL_OK;
}

/* Takes a refused slave out of its new master again; one that was gridded
 * there before leaves the grid altogether. */
static void RefuseSlave(GridRecord *slave, int wasLinked) {
    if (wasLinked) ReleaseSlave(slave, 0);
    else GridUnlink(slave);
}

/* The grid's slaves in master other than except. */
static int GridSlaveCount(QvWindow *master, QvWindow *except) {
    Zel_HashEntry *entry = tableReady ? Zel_FindHashEntry(&gridTable, master) : NULL;
    GridRecord *rec = entry ? (GridRecord *)Zel_GetHashValue(entry) : NULL;
    int count = 0;
    for (GridRecord *slave = rec ? rec->firstSlave : NULL; slave; slave = slave->next)
        if (slave->window != except) count++;
    return count;
}

/* Fails (unlinking the slave) unless master may hold slave: the master's
 * window lies inside the slave's parent without crossing a toplevel or the
 * slave itself, the master is not gridded (at any depth) inside the slave,
 * which would make the two follow each other for ever, and no other
 * manager sizes it from its slaves. */
static int CheckMaster(LangInterp *interp, GridRecord *slave, GridRecord *master, int wasLinked) {
    QvWindow *win = slave->window, *mwin = master->window;
    const char *loop = NULL;
    for (QvWindow *w = mwin; w != win->parentPtr && loop == NULL; w = w->parentPtr)
        if (w == NULL || w == win || (w->flags & QV_TOP_LEVEL)) loop = "";
    for (GridRecord *m = master; m && loop == NULL; m = m->master)
        if (m == slave) loop = ", would cause management loop.";
    if (loop == NULL) {
        if (QvCheckSizingManager(interp, win, mwin, &gridMgrType, GridSlaveCount) == ZEL_OK) return ZEL_OK;
    } else {
        Zel_AppendToResult(interp, "can't put ", win->pathName, " inside ", mwin->pathName, loop, NULL);
    }
    RefuseSlave(slave, wasLinked);
    return ZEL_ERROR;
}

/* Does the slave reach past the last slot of an axis? */
static int BeyondGrid(const GridRecord *slave) {
    return (long long)slave->column + slave->numCols > QV_GRID_MAX_SLOTS ||
           (long long)slave->row + slave->numRows > QV_GRID_MAX_SLOTS;
}

/* State of one configure request while its windows are handled. */
typedef struct ConfigureState {
    GridRecord *master; /* from -in or an earlier window of the request */
    int column;         /* the column counter */
} ConfigureState;

/* Handles one window word of a configure request, which defaultSpan - 1
 * "-" words follow, with the request's count option words. */
static int ConfigureWindow(LangInterp *interp, QvWindow *mainWin, const char *name, int defaultSpan, int count,
                           Arg *options, ConfigureState *state) {
    QvWindow *win = Qv_NameToWindow(interp, name, mainWin);
    if (win == NULL) return ZEL_ERROR;
    if (win->flags & QV_TOP_LEVEL) {
        Zel_AppendToResult(interp, "can't manage \"", name, "\": it's a top-level window", NULL);
        return ZEL_ERROR;
    }
    if (win->flags & QV_ALREADY_DEAD) return DeadWindow(interp, win);
    GridRecord *slave = GridRecordOf(win);
    if (ApplyOptions(interp, mainWin, slave, count, options, &state->master) != ZEL_OK) {
        if (slave->master && BeyondGrid(slave)) {
            ReleaseSlave(slave, 0); /* never lay out past the slots */
        } else if (slave->master) {
            /* the options set before the refused one stand: the table
             * counts the slave's new cells and lays it out there */
            if (slave->master->table) slave->master->table->extentStale = 1;
            Relayout(slave->master);
        }
        return ZEL_ERROR;
    }
    if (state->master == NULL) state->master = slave->master;
    if (state->master == NULL) state->master = GridRecordOf(win->parentPtr);
    GridRecord *master = state->master;
    if (master == NULL || (master->window->flags & QV_ALREADY_DEAD))
        return DeadWindow(interp, master ? master->window : win->parentPtr); /* the slave stays where it was */
    GridTable *table = GridEnsureTable(master);

    int wasLinked = slave->master == master;
    if (slave->master && !wasLinked) {
        StopMaintaining(slave);
        GridUnlink(slave);
    }
    if (slave->master == NULL) {
        slave->next = master->firstSlave;
        master->firstSlave = slave;
        slave->master = master;
    }
    if (CheckMaster(interp, slave, master, wasLinked) != ZEL_OK) return ZEL_ERROR;

    if (slave->column == -1) slave->column = state->column;
    slave->numCols += defaultSpan - 1;
    if (slave->row == -1) slave->row = table->lastRowEnd;
    if (BeyondGrid(slave)) {
        Zel_AppendToResult(interp, "can't put ", win->pathName,
                           " beyond the grid: row and column plus span must not exceed 10000", NULL);
        RefuseSlave(slave, wasLinked);
        return ZEL_ERROR;
    }
    /* the old manager unmaps the window, and an <Unmap> binding may
     * destroy it or the master */
    Zel_Preserve(slave);
    Zel_Preserve(master);
    Qv_ManageGeometry(win, &gridMgrType, slave);
    int alive = slave->window != NULL && master->window != NULL && slave->master == master;
    Zel_Release(master);
    Zel_Release(slave);
    if (!alive) {
        Zel_AppendToResult(interp, "a window died while it was being gridded", NULL);
        return ZEL_ERROR;
    }
    state->column = slave->column + slave->numCols;
    if (wasLinked) table->extentStale = 1; /* it may have moved in from the far edge */
    ExtendExtent(table, slave);
    Relayout(master);
    return ZEL_OK;
}

/* Extends by one row the slaves above a run of width "^" words; window is
 * the last window word before the run (NULL for none). */
static int ExtendRun(LangInterp *interp, QvWindow *mainWin, GridRecord *master, const char *window, int width) {
    int column = 0, row = 0;
    if (window == NULL) {
        if (master->table) {
            GridComputeExtent(master);
            row = master->table->axis[1].end - 1;
        }
    } else {
        QvWindow *win = Qv_NameToWindow(interp, window, mainWin); /* gone if a script destroyed it */
        if (win == NULL) return ZEL_ERROR;
        GridRecord *other = GridRecordOf(win);
        if (other == NULL) return DeadWindow(interp, win);
        column = other->column + other->numCols;
        row = other->row;
    }
    int match = 0;
    for (GridRecord *slave = master->firstSlave; slave; slave = slave->next) {
        if (slave->numCols == width && slave->column == column && slave->row + slave->numRows == row) {
            slave->numRows++;
            ExtendExtent(master->table, slave);
            match = 1;
        }
    }
    if (!match) {
        Zel_AppendToResult(interp, "can't find slave to extend with \"^\".", NULL);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* Checks the leading words of a configure request (windows and the
 * shortcuts "x", "^" and "-") and returns how many there are, or -1. */
static int ClassifyWords(LangInterp *interp, int count, Arg *words) {
    int windows = 0, i;
    char prev = '\0';
    for (i = 0; i < count; i++) {
        const char *word = LangValueToString(words[i]);
        size_t length = strlen(word);
        char first = word[0];
        if (first == '.') {
            windows++;
        } else if (length > 1 && first == '-') {
            break;
        } else if (length > 1) {
            Zel_AppendToResult(interp, "unexpected parameter, \"", word, "\", in configure list. ",
                               "Should be window name or option", NULL);
            return -1;
        } else if (first == '-' && (windows == 0 || prev == 'x' || prev == '^')) {
            Zel_AppendToResult(interp, "Must specify window before shortcut '-'.", NULL);
            return -1;
        } else if (first != 'x' && first != '^' && first != '-') {
            Zel_AppendToResult(interp, "invalid window shortcut, \"", word, "\" should be '-', 'x', or '^'", NULL);
            return -1;
        }
        prev = first;
    }
    if ((count - i) & 1) {
        Zel_AppendToResult(interp, "extra option or", " option with no value", NULL);
        return -1;
    }
    return i;
}

/* A configure request: windows and shortcuts, then option pairs that
 * apply to every window.  Options and windows handled before an error
 * stay in effect. */
static int GridApplyConfigure(LangInterp *interp, QvWindow *mainWin, int count, Arg *words) {
    int positional = ClassifyWords(interp, count, words);
    if (positional < 0) return ZEL_ERROR;
    ConfigureState state = {NULL, 0};
    for (int j = 0; j < positional; j++) {
        const char *word = LangValueToString(words[j]);
        if (word[0] == 'x' || word[0] == '^') state.column++;
        if (word[0] != '.') continue;
        int span = 1;
        while (j + span < positional && strcmp(LangValueToString(words[j + span]), "-") == 0) span++;
        if (ConfigureWindow(interp, mainWin, word, span, count - positional, words + positional, &state) != ZEL_OK)
            return ZEL_ERROR;
    }
    const char *lastWindow = NULL;
    for (int j = 0; j < positional; j++) {
        const char *word = LangValueToString(words[j]);
        if (word[0] == '.') lastWindow = word;
        if (word[0] != '^') continue;
        if (state.master == NULL) {
            Zel_AppendToResult(interp, "can't use '^', cant find master", NULL);
            return ZEL_ERROR;
        }
        int width = 1;
        while (j + width < positional && LangValueToString(words[j + width])[0] == '^') width++;
        if (ExtendRun(interp, mainWin, state.master, lastWindow, width) != ZEL_OK) return ZEL_ERROR;
        j += width - 1;
    }
    if (state.master == NULL) {
        Zel_AppendToResult(interp, "can't determine master window", NULL);
        return ZEL_ERROR;
    }
    GridComputeExtent(state.master);
    return ZEL_OK;
}

/* ---- layout ---- */

/* The requested extent of a slave on one axis, paddings and border included. */
static int SlaveSize(const GridRecord *slave, int axis) {
    return axis == AXIS_COLUMNS ? slave->window->reqWidth + slave->padX + slave->iPadX + slave->doubleBw
                                : slave->window->reqHeight + slave->padY + slave->iPadY + slave->doubleBw;
}

/* Solves one axis of master with count slaves into the table's slots;
 * returns the axis's minimum size. */
static int GridSolveAxis(GridRecord *master, int axisNumber, QvGridSpan *spans, int count) {
    GridAxis *axis = &master->table->axis[axisNumber - 1];
    int i = 0;
    for (GridRecord *slave = master->firstSlave; slave && i < count; slave = slave->next, i++) {
        spans[i].position = axisNumber == AXIS_COLUMNS ? slave->column : slave->row;
        spans[i].span = axisNumber == AXIS_COLUMNS ? slave->numCols : slave->numRows;
        spans[i].size = SlaveSize(slave, axisNumber);
    }
    return QvGridSolveAxis(axis->slots, axis->max, SlotCount(axis), spans, i);
}

/* Shrinks a slave's cell to its requested size (plus internal pad) where
 * it is not sticky, keeping it centred or against the sides it sticks to. */
static void GridFitInCell(const GridRecord *slave, int *x, int *y, int *width, int *height) {
    *x += slave->padX / 2;
    *width -= slave->padX;
    *y += slave->padY / 2;
    *height -= slave->padY;
    int diffX = 0, diffY = 0;
    int wantX = slave->window->reqWidth + slave->iPadX, wantY = slave->window->reqHeight + slave->iPadY;
    if (*width > wantX) {
        diffX = *width - wantX;
        *width = wantX;
    }
    if (*height > wantY) {
        diffY = *height - wantY;
        *height = wantY;
    }
    int sticky = slave->sticky;
    if ((sticky & STICK_EAST) && (sticky & STICK_WEST)) *width += diffX;
    if ((sticky & STICK_NORTH) && (sticky & STICK_SOUTH)) *height += diffY;
    if (!(sticky & STICK_WEST)) *x += (sticky & STICK_EAST) ? diffX : diffX / 2;
    if (!(sticky & STICK_NORTH)) *y += (sticky & STICK_SOUTH) ? diffY : diffY / 2;
}

/* The far edge of slot index of an axis (0 before the first slot). */
static int EdgeBefore(const GridAxis *axis, int index) { return index <= 0 ? 0 : axis->slots[index - 1].offset; }

/* Puts one slave in its cell.  Moving and mapping can run scripts:
 * nothing is touched after they set *abort. */
static void PlaceSlave(GridRecord *master, GridRecord *slave, int *abort) {
    GridTable *table = master->table;
    int x = EdgeBefore(&table->axis[0], slave->column), y = EdgeBefore(&table->axis[1], slave->row);
    int width = EdgeBefore(&table->axis[0], slave->column + slave->numCols) - x;
    int height = EdgeBefore(&table->axis[1], slave->row + slave->numRows) - y;
    x += table->startX;
    y += table->startY;
    GridFitInCell(slave, &x, &y, &width, &height);
    QvWindow *win = slave->window, *mwin = master->window;
    int fits = width > 0 && height > 0;
    if (mwin != win->parentPtr) {
        if (fits) Qv_MaintainGeometry(win, mwin, x, y, width, height);
        else Qv_UnmaintainGeometry(win, mwin);
        return;
    }
    if (!fits) {
        Qv_UnmapWindow(win);
        return;
    }
    if (x != win->changes.x || y != win->changes.y || width != win->changes.width || height != win->changes.height)
        Qv_MoveResizeWindow(win, x, y, width, height);
    if (!*abort && (mwin->flags & QV_MAPPED)) Qv_MapWindow(win);
}

/* Idle procedure: asks for the size the grid needs, or, once the master
 * has it (or does not propagate), lays the slaves out. */
static void GridRelayout(void *clientData) {
    GridRecord *master = (GridRecord *)clientData;
    master->flags &= ~REQUESTED_RELAYOUT;
    if (master->firstSlave == NULL || master->table == NULL) return;
    if (master->abortPtr) *master->abortPtr = 1;
    int abort = 0;
    master->abortPtr = &abort;
    Zel_Preserve(master);

    GridComputeExtent(master);
    int count = 0;
    for (GridRecord *slave = master->firstSlave; slave; slave = slave->next) count++;
    QvGridSpan *spans = (QvGridSpan *)Zel_MemAlloc((long)count * (long)sizeof(QvGridSpan));
    QvWindow *mwin = master->window;
    int border = mwin->internalBorderWidth;
    /* the border added in 64 bits and the sum clamped: a wrapped request
     * would never match the master's own */
    int width = (int)std::min<long long>(GridSolveAxis(master, AXIS_COLUMNS, spans, count) + 2LL * border, INT_MAX);
    int height = (int)std::min<long long>(GridSolveAxis(master, AXIS_ROWS, spans, count) + 2LL * border, INT_MAX);
    Zel_MemFree(spans);
    GridTable *table = master->table;
    if ((width != mwin->reqWidth || height != mwin->reqHeight) && !(master->flags & DONT_PROPAGATE)) {
        Qv_GeometryRequest(mwin, width, height);
        if (!abort && width > 1 && height > 1) ScheduleRelayout(master);
    } else {
        table->startX = QvGridDistributeExtra(mwin->changes.width - 2 * border, SlotCount(&table->axis[0]),
                                              table->axis[0].slots) + border;
        table->startY = QvGridDistributeExtra(mwin->changes.height - 2 * border, SlotCount(&table->axis[1]),
                                              table->axis[1].slots) + border;
        GridRecord *slave = master->firstSlave;
        while (slave && !abort) {
            GridRecord *next = slave->next; /* read first: the slave may go while it is placed */
            PlaceSlave(master, slave, &abort);
            slave = next;
        }
    }
    master->abortPtr = NULL;
    Zel_Release(master);
}

/* ---- manager and event procedures ---- */

/* A slave asked for a new size. */
static void GridRequestProc(void *clientData, QvWindow *win) {
    (void)win;
    GridRecord *slave = (GridRecord *)clientData;
    if (slave->master) ScheduleRelayout(slave->master);
}

/* Another manager took the slave. */
static void GridLostSlaveProc(void *clientData, QvWindow *win) {
    (void)win;
    ReleaseSlave((GridRecord *)clientData, 1);
}

/* Frees a record with its table. */
static void GridFreeRecord(void *block) {
    GridRecord *rec = (GridRecord *)block;
    if (rec->table) {
        for (GridAxis &axis : rec->table->axis) Zel_MemFree(axis.slots);
        Zel_MemFree(rec->table);
    }
    Zel_MemFree(rec);
}

/* Unmaps every slave of rec; with release, they first lose it as master.
 * An <Unmap> binding may destroy any of them, or the master, so the
 * slaves are held and taken from a copy of the list. */
static void UnmapSlaves(GridRecord *rec, int release) {
    int count = 0;
    for (GridRecord *r = rec->firstSlave; r; r = r->next) count++;
    if (count == 0) return;
    GridRecord **slaves = (GridRecord **)Zel_MemAlloc((long)count * (long)sizeof(GridRecord *));
    int i = 0;
    for (GridRecord *r = rec->firstSlave; r; r = r->next) {
        Zel_Preserve(r);
        slaves[i++] = r;
    }
    if (release) {
        for (i = 0; i < count; i++) slaves[i]->master = slaves[i]->next = NULL;
        rec->firstSlave = NULL;
    }
    for (i = 0; i < count; i++) {
        QvWindow *win = slaves[i]->window;
        if (win && !(win->flags & QV_ALREADY_DEAD)) Qv_UnmapWindow(win);
        Zel_Release(slaves[i]);
    }
    Zel_MemFree(slaves);
}

/* The window's destruction: it leaves its master, its slaves lose it, a
 * running layout of it stops, and the record goes once no layout holds it. */
static void GridDestroyed(GridRecord *rec) {
    GridUnlink(rec);
    Zel_HashEntry *entry = Zel_FindHashEntry(&gridTable, rec->window);
    if (entry) Zel_DeleteHashEntry(entry);
    if (rec->flags & REQUESTED_RELAYOUT) Zel_CancelIdleCall(GridRelayout, rec);
    if (rec->abortPtr) *rec->abortPtr = 1;
    rec->window = NULL;
    UnmapSlaves(rec, 1);
    Zel_EventuallyFree(rec, GridFreeRecord);
}

/* Structure changes of a window with a record. */
static void GridWindowEventProc(void *clientData, XEvent *eventPtr) {
    GridRecord *rec = (GridRecord *)clientData;
    switch (eventPtr->type) {
    case ConfigureNotify: {
        if (rec->firstSlave) ScheduleRelayout(rec);
        int doubleBw = 2 * rec->window->changes.border_width;
        if (rec->doubleBw != doubleBw && rec->master && !(rec->master->flags & REQUESTED_RELAYOUT)) {
            rec->doubleBw = doubleBw;
            ScheduleRelayout(rec->master);
        }
        break;
    }
    case MapNotify:
        if (rec->firstSlave) ScheduleRelayout(rec);
        break;
    case UnmapNotify: UnmapSlaves(rec, 0); break;
    case DestroyNotify:
        /* a generated <Destroy> of a live window is no end */
        if (rec->window != NULL && (rec->window->flags & QV_ALREADY_DEAD)) GridDestroyed(rec);
        break;
    default: break;
    }
}

/* ---- subcommands ---- */

/* Sets "wrong # args: should be \"<command> <rest>\"". */
static int Usage(LangInterp *interp, Arg *argv, const char *rest) {
    Zel_WrongArgsMessage(interp, 1, argv, rest);
    return ZEL_ERROR;
}

/* The record of the window named by value, or NULL with a message. */
static GridRecord *RecordOfArg(LangInterp *interp, QvWindow *mainWin, Arg value) {
    QvWindow *win = Qv_NameToWindow(interp, LangValueToString(value), mainWin);
    if (win == NULL) return NULL;
    GridRecord *rec = GridRecordOf(win);
    if (rec == NULL) DeadWindow(interp, win);
    return rec;
}

/* The pixel edge of cell index on one axis for bbox: the far edge of the
 * slot before it, clipped to the axis. */
static int BboxEdge(const GridAxis *axis, int index) {
    int n = SlotCount(axis);
    if (index <= 0) return 0;
    return axis->slots[(index < n ? index : n) - 1].offset;
}

/* grid bbox master ?column row ?column2 row2??. */
static int GridBbox(LangInterp *interp, QvWindow *mainWin, int argc, Arg *argv) {
    if (argc != 3 && argc != 5 && argc != 7) {
        Zel_AppendToResult(interp, "wrong number of arguments: ", "must be \"", LangValueToString(argv[0]),
                           " bbox master ?column row ?column row??\"", NULL);
        return ZEL_ERROR;
    }
    GridRecord *master = RecordOfArg(interp, mainWin, argv[2]);
    if (master == NULL) return ZEL_ERROR;
    int cell[4] = {0, 0, 0, 0}; /* column, row, column2, row2 */
    for (int i = 3; i < argc; i++)
        if (Zel_ArgToInt(interp, argv[i], &cell[i - 3]) != ZEL_OK) return ZEL_ERROR;
    if (master->table) GridComputeExtent(master);
    GridTable *table = master->table;
    if (table == NULL || SlotCount(&table->axis[0]) == 0 || SlotCount(&table->axis[1]) == 0) {
        Zel_IntResults(interp, 4, 0, 0, 0, 0, 0);
        return ZEL_OK;
    }
    if (argc == 3) {
        cell[2] = SlotCount(&table->axis[0]);
        cell[3] = SlotCount(&table->axis[1]);
    } else if (argc == 5) {
        cell[2] = cell[0];
        cell[3] = cell[1];
    }
    int box[4]; /* x, y, width, height */
    for (int a = 0; a < 2; a++) {
        int from = cell[a] < cell[a + 2] ? cell[a] : cell[a + 2], to = cell[a] < cell[a + 2] ? cell[a + 2] : cell[a];
        box[a] = BboxEdge(&table->axis[a], from);
        box[a + 2] = to < 0 ? 0 : BboxEdge(&table->axis[a], to + 1) - box[a];
    }
    Zel_IntResults(interp, 4, 0, box[0] + table->startX, box[1] + table->startY, box[2], box[3]);
    return ZEL_OK;
}

/* grid forget|remove windows...: forget also drops the settings.  The
 * <Unmap> binding of a window let go may destroy the application: the
 * names after it are not looked up then. */
static int GridForget(LangInterp *interp, QvWindow *mainWin, int forget, int argc, Arg *argv) {
    Zel_Preserve(mainWin);
    int status = ZEL_OK;
    for (int i = 2; i < argc && !(mainWin->flags & QV_ALREADY_DEAD); i++) {
        GridRecord *slave = RecordOfArg(interp, mainWin, argv[i]);
        if (slave == NULL) {
            status = ZEL_ERROR;
            break;
        }
        if (slave->master == NULL) continue;
        if (forget) ResetSettings(slave);
        ReleaseSlave(slave, 0);
    }
    Zel_Release(mainWin);
    return status;
}

/* grid info window. */
static int GridInfo(LangInterp *interp, QvWindow *mainWin, int argc, Arg *argv) {
    if (argc != 3) return Usage(interp, argv, "info window");
    GridRecord *slave = RecordOfArg(interp, mainWin, argv[2]);
    if (slave == NULL) return ZEL_ERROR;
    if (slave->master == NULL) return ZEL_OK;
    Zel_AppendElement(interp, "-in");
    Zel_AppendResultValue(interp, Lang_WidgetOfWindow(interp, slave->master->window));
    static const char *const names[] = {"-column", "-row", "-columnspan", "-rowspan", "-ipadx", "-ipady", "-padx",
                                        "-pady"};
    int values[] = {slave->column,    slave->row,      slave->numCols,  slave->numRows,
                    slave->iPadX / 2, slave->iPadY / 2, slave->padX / 2, slave->padY / 2};
    for (size_t i = 0; i < std::size(names); i++) {
        Zel_AppendElement(interp, names[i]);
        Zel_IntResults(interp, 1, 1, values[i]);
    }
    Zel_AppendElement(interp, "-sticky");
    GridStickyToText(interp, slave->sticky);
    return ZEL_OK;
}

/* The index of the slot that holds pixel position p of an axis: -1 before
 * the grid, the slot count after it. */
static int SlotAt(const GridAxis *axis, int p, int start) {
    if (p < start) return -1;
    int n = SlotCount(axis), i = 0;
    while (i < n && axis->slots[i].offset < p - start) i++;
    return i;
}

/* grid location master x y. */
static int GridLocation(LangInterp *interp, QvWindow *mainWin, int argc, Arg *argv) {
    if (argc != 5) return Usage(interp, argv, "location master x y");
    GridRecord *master = RecordOfArg(interp, mainWin, argv[2]);
    if (master == NULL) return ZEL_ERROR;
    int x, y;
    if (Qv_GetPixels(interp, master->window, LangValueToString(argv[3]), &x) != ZEL_OK ||
        Qv_GetPixels(interp, master->window, LangValueToString(argv[4]), &y) != ZEL_OK)
        return ZEL_ERROR;
    if (master->table == NULL) {
        Zel_IntResults(interp, 2, 0, -1, -1);
        return ZEL_OK;
    }
    /* a layout runs scripts that may destroy the master, and a master whose
     * manager keeps changing its size would ask for layouts for ever */
    Zel_Preserve(master);
    for (int round = 0; round < LOCATION_ROUNDS && (master->flags & REQUESTED_RELAYOUT) && master->window; round++) {
        Zel_CancelIdleCall(GridRelayout, master);
        GridRelayout(master);
    }
    int column = -1, row = -1;
    if (master->window) {
        GridComputeExtent(master);
        column = SlotAt(&master->table->axis[0], x, master->table->startX);
        row = SlotAt(&master->table->axis[1], y, master->table->startY);
    }
    Zel_Release(master);
    Zel_IntResults(interp, 2, 0, column, row);
    return ZEL_OK;
}

/* grid propagate master ?boolean?. */
static int GridPropagate(LangInterp *interp, QvWindow *mainWin, int argc, Arg *argv) {
    if (argc > 4) return Usage(interp, argv, "propagate window ?boolean?");
    GridRecord *master = RecordOfArg(interp, mainWin, argv[2]);
    if (master == NULL) return ZEL_ERROR;
    int off = (master->flags & DONT_PROPAGATE) != 0;
    if (argc == 3) {
        Zel_IntResults(interp, 1, 0, !off);
        return ZEL_OK;
    }
    int on;
    if (Zel_ArgToBoolean(interp, argv[3], &on) != ZEL_OK) return ZEL_ERROR;
    if (on == !off) return ZEL_OK; /* already as asked */
    master->flags ^= DONT_PROPAGATE;
    Relayout(master);
    return ZEL_OK;
}

/* grid size master. */
static int GridSize(LangInterp *interp, QvWindow *mainWin, int argc, Arg *argv) {
    if (argc != 3) return Usage(interp, argv, "size window");
    GridRecord *master = RecordOfArg(interp, mainWin, argv[2]);
    if (master == NULL) return ZEL_ERROR;
    if (master->table == NULL) {
        Zel_IntResults(interp, 2, 0, 0, 0);
        return ZEL_OK;
    }
    GridComputeExtent(master);
    Zel_IntResults(interp, 2, 0, SlotCount(&master->table->axis[0]), SlotCount(&master->table->axis[1]));
    return ZEL_OK;
}

/* grid slaves master ?-row n? ?-column n?. */
static int GridSlaves(LangInterp *interp, QvWindow *mainWin, int argc, Arg *argv) {
    if (argc < 3 || !(argc & 1)) return Usage(interp, argv, "slaves window ?-option value...?");
    int filter[2] = {-1, -1}; /* column, row */
    for (int i = 3; i < argc; i += 2) {
        const char *option = LangValueToString(argv[i]);
        size_t length = strlen(option);
        if (option[0] != '-' || length < 2) {
            Zel_AppendToResult(interp, "invalid args: should be \"", LangValueToString(argv[0]),
                               " slaves window ?-option value...?\"", NULL);
            return ZEL_ERROR;
        }
        int value;
        if (Zel_ArgToInt(interp, argv[i + 1], &value) != ZEL_OK) return ZEL_ERROR;
        if (value < 0) {
            Zel_AppendToResult(interp, LangValueToString(argv[i + 1]), " is an invalid value: should NOT be < 0", NULL);
            return ZEL_ERROR;
        }
        if (QvWordIsPrefix(option, "-column", 2)) filter[0] = value;
        else if (QvWordIsPrefix(option, "-row", 2)) filter[1] = value;
        else {
            Zel_AppendToResult(interp, option, " is an invalid option: should be \"", "-row, -column\"", NULL);
            return ZEL_ERROR;
        }
    }
    GridRecord *master = RecordOfArg(interp, mainWin, argv[2]);
    if (master == NULL) return ZEL_ERROR;
    for (GridRecord *slave = master->firstSlave; slave; slave = slave->next) {
        if (filter[0] >= 0 && (filter[0] < slave->column || filter[0] > slave->column + slave->numCols - 1)) continue;
        if (filter[1] >= 0 && (filter[1] < slave->row || filter[1] > slave->row + slave->numRows - 1)) continue;
        Zel_AppendResultValue(interp, Lang_WidgetOfWindow(interp, slave->window));
    }
    return ZEL_OK;
}

/* ---- columnconfigure and rowconfigure ---- */

enum { SLOT_MINSIZE, SLOT_WEIGHT, SLOT_PAD };

static const QvWord slotOptions[] = {{"-minsize", 2}, {"-weight", 2}, {"-pad", 2}};

/* The slot option a word names, or -1 with a message. */
static int SlotOption(LangInterp *interp, const char *word) {
    int which = word[0] == '-' ? QvLookupWord(word, slotOptions, (int)std::size(slotOptions), 0) : -1;
    if (which < 0)
        Zel_AppendToResult(interp, "invalid arg \"", word,
                           strlen(word) < 2 || word[0] != '-' ? "\" :expecting -minsize, -pad, or -weight."
                                                              : "\": expecting -minsize, -pad, or -weight.",
                           NULL);
    return which;
}

/* Answers the query forms: all three values, or the one named. */
static int SlotQuery(LangInterp *interp, GridRecord *master, GridAxis *axis, Arg index, int argc, Arg *argv) {
    int slot;
    if (Zel_ArgToInt(interp, index, &slot) != ZEL_OK) return ZEL_ERROR;
    int values[3] = {0, 0, 0};
    if (master->table && slot >= 0 && slot < axis->max) {
        values[SLOT_MINSIZE] = axis->slots[slot].minSize;
        values[SLOT_WEIGHT] = axis->slots[slot].weight;
        values[SLOT_PAD] = axis->slots[slot].pad;
    }
    if (argc == 4) {
        Zel_AppendElement(interp, "-minsize");
        Zel_IntResults(interp, 1, 1, values[SLOT_MINSIZE]);
        Zel_AppendElement(interp, "-pad");
        Zel_IntResults(interp, 1, 1, values[SLOT_PAD]);
        Zel_AppendElement(interp, "-weight");
        Zel_IntResults(interp, 1, 1, values[SLOT_WEIGHT]);
        return ZEL_OK;
    }
    int which = SlotOption(interp, LangValueToString(argv[4]));
    if (which < 0) return ZEL_ERROR;
    Zel_IntResults(interp, 1, 0, values[which]);
    return ZEL_OK;
}

/* Sets the option pairs on one slot. */
static int SlotSet(LangInterp *interp, QvWindow *mwin, QvGridSlot *slot, int argc, Arg *argv) {
    for (int i = 4; i < argc; i += 2) {
        const char *option = LangValueToString(argv[i]);
        int which = SlotOption(interp, option);
        if (which < 0) return ZEL_ERROR;
        int value;
        int status = which == SLOT_WEIGHT ? Zel_ArgToInt(interp, argv[i + 1], &value)
                                          : Qv_GetPixels(interp, mwin, LangValueToString(argv[i + 1]), &value);
        if (status != ZEL_OK) return ZEL_ERROR;
        if (which != SLOT_MINSIZE && value < 0) {
            Zel_AppendToResult(interp, "invalid arg \"", option, "\": should be non-negative", NULL);
            return ZEL_ERROR;
        }
        /* distances past the coordinate range are clamped */
        if (which != SLOT_WEIGHT) value = Qv_ClampCoord(value);
        *(which == SLOT_MINSIZE ? &slot->minSize : which == SLOT_WEIGHT ? &slot->weight : &slot->pad) = value;
    }
    return ZEL_OK;
}

/* The setting form over every index of the list. */
static int SlotConfigure(LangInterp *interp, GridRecord *master, int axisNumber, int count, Arg *indices, int argc,
                         Arg *argv) {
    GridAxis *axis = &GridEnsureTable(master)->axis[axisNumber - 1];
    for (int k = 0; k < count; k++) {
        int slot;
        if (Zel_ArgToInt(interp, indices[k], &slot) != ZEL_OK) return ZEL_ERROR;
        if (slot < 0 || slot >= QV_GRID_MAX_SLOTS) {
            Zel_AppendToResult(interp, LangValueToString(argv[0]), " ", LangValueToString(argv[1]), ": \"",
                               LangValueToString(indices[k]), "\" is out of range", NULL);
            return ZEL_ERROR;
        }
        EnsureRoom(axis, slot + 1);
        if (slot >= axis->max) axis->max = slot + 1;
        if (SlotSet(interp, master->window, &axis->slots[slot], argc, argv) != ZEL_OK) return ZEL_ERROR;
    }
    while (axis->max > 0) {
        const QvGridSlot *last = &axis->slots[axis->max - 1];
        if (last->minSize != 0 || last->pad != 0 || last->weight != 0) break;
        axis->max--;
    }
    Relayout(master);
    return ZEL_OK;
}

/* grid columnconfigure|rowconfigure master index ?-option value...?. */
static int GridSlotCommand(LangInterp *interp, QvWindow *mainWin, int axisNumber, int argc, Arg *argv) {
    if (argc < 4 || ((argc & 1) && argc > 5)) {
        Zel_WrongArgsMessage(interp, 2, argv, "master index ?-option value...?");
        return ZEL_ERROR;
    }
    GridRecord *master = RecordOfArg(interp, mainWin, argv[2]);
    if (master == NULL) return ZEL_ERROR;
    int count;
    Arg *indices;
    LangFreeProc *release = NULL;
    if (LangValueVector(interp, argv[3], &count, &indices, &release) != ZEL_OK) return ZEL_ERROR;
    int result;
    if (argc > 5) {
        result = SlotConfigure(interp, master, axisNumber, count, indices, argc, argv);
    } else if (count != 1) {
        for (int k = 0; k < count; k++) Zel_AppendToResult(interp, k ? " " : "", LangValueToString(indices[k]), NULL);
        Zel_AppendToResult(interp, " must be a single element.", NULL);
        result = ZEL_ERROR;
    } else {
        GridAxis *axis = master->table ? &master->table->axis[axisNumber - 1] : NULL;
        result = SlotQuery(interp, master, axis, indices[0], argc, argv);
    }
    if (release) release(count, indices);
    return result;
}

/* ---- the command ---- */

enum { CMD_BBOX, CMD_CONFIGURE, CMD_FORGET, CMD_REMOVE, CMD_INFO, CMD_LOCATION, CMD_PROPAGATE, CMD_SIZE,
       CMD_SLAVES, CMD_COLUMNCONFIGURE, CMD_ROWCONFIGURE };

static const QvWord gridCommands[] = {
    {"bbox", 1},     {"configure", 1}, {"forget", 1}, {"remove", 1},          {"info", 1},        {"location", 1},
    {"propagate", 1}, {"size", 2},     {"slaves", 2}, {"columnconfigure", 3}, {"rowconfigure", 2},
};

/* The grid command; see qvGrid.h. */
int Qv_GridCmd(void *mainWindow, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *mainWin = (QvWindow *)mainWindow;
    if (mainWin == NULL) {
        Zel_AppendToResult(interp, "no application window for \"", LangValueToString(argv[0]), "\"", NULL);
        return ZEL_ERROR;
    }
    char first = argc >= 2 ? LangValueToString(argv[1])[0] : '\0';
    if (first == '.' || first == 'x' || first == '^') return GridApplyConfigure(interp, mainWin, argc - 1, argv + 1);
    if (argc < 3) return Usage(interp, argv, "option arg ?arg ...?");
    const char *word = LangValueToString(argv[1]);
    switch (QvLookupWord(word, gridCommands, (int)std::size(gridCommands), 0)) {
    case CMD_BBOX: return GridBbox(interp, mainWin, argc, argv);
    case CMD_CONFIGURE:
        if (LangValueToString(argv[2])[0] != '.') {
            Zel_AppendToResult(interp, "bad argument \"", LangValueToString(argv[2]), "\": must be name of window",
                               NULL);
            return ZEL_ERROR;
        }
        return GridApplyConfigure(interp, mainWin, argc - 2, argv + 2);
    case CMD_FORGET: return GridForget(interp, mainWin, 1, argc, argv);
    case CMD_REMOVE: return GridForget(interp, mainWin, 0, argc, argv);
    case CMD_INFO: return GridInfo(interp, mainWin, argc, argv);
    case CMD_LOCATION: return GridLocation(interp, mainWin, argc, argv);
    case CMD_PROPAGATE: return GridPropagate(interp, mainWin, argc, argv);
    case CMD_SIZE: return GridSize(interp, mainWin, argc, argv);
    case CMD_SLAVES: return GridSlaves(interp, mainWin, argc, argv);
    case CMD_COLUMNCONFIGURE: return GridSlotCommand(interp, mainWin, AXIS_COLUMNS, argc, argv);
    case CMD_ROWCONFIGURE: return GridSlotCommand(interp, mainWin, AXIS_ROWS, argc, argv);
    }
    Zel_AppendToResult(interp, "bad option \"", word, "\":  must be bbox, columnconfigure, configure, forget, info, ",
                       "location, propagate, remove, rowconfigure, size, or slaves.", NULL);
    return ZEL_ERROR;
}
