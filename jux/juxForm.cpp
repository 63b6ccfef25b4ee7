/*
 * The form geometry manager: each side of a client window is attached on
 * its own, to a grid position over the master (a fraction of the master's
 * size plus an offset), to a side of another client, or to nothing (the
 * side follows from the client's requested size); springs share the free
 * space between chained clients.  Layout runs at idle time in two passes:
 * the first pins every side as (percentage, displacement) and from that
 * the master's requested size; the second places every side in pixels.
 * Records for clients and masters live in two tables keyed by window;
 * the command is "form" (its messages call it juxForm).
 */
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include "qvVtab.h"
#include "qvWords.h"

enum { ATT_NONE, ATT_GRID, ATT_OPPOSITE, ATT_SAME };

/* Side flags of an axis: which sides the pass has resolved. */
#define SIDE_FLAG(s) ((s) ? 8 : 4)

/* Master flags. */
#define MASTER_DELETED 1
#define ARRANGE_PENDING 2
#define CYCLE_REPORTED 4

typedef struct FormMaster FormMaster;

typedef struct FormClient {
    QvWindow *window; /* NULL once the window is gone */
    FormMaster *master;
    struct FormClient *next;
    int depend; /* > 0 while a side of this client is being resolved */
    union {
        int grid;
        struct FormClient *widget;
    } att[2][2];
    int off[2][2];
    char attType[2][2];
    int pad[2][2];
    struct {
        int pcnt, disp;
    } side[2][2];        /* pinned by the first pass */
    int sideFlags[2];    /* SIDE_FLAG bits */
    int posn[2][2];      /* placed by the second pass, inside the master's inner area */
    int spring[2][2];    /* strength; -1 for none */
    struct FormClient *strWidget[2][2]; /* the partner at the other end of a spring */
    int springFail[2];
    int fill[2];
} FormClient;

struct FormMaster {
    QvWindow *window;
    FormClient *client, *client_tail;
    int numClients;
    int reqSize[2];     /* the size last asked for the master */
    int numRequests;    /* requests in a row for that same size */
    int grids[2];
    int flags;
};

static Zel_HashTable clientTable; /* window -> FormClient */
static Zel_HashTable masterTable; /* window -> FormMaster */
static int tablesReady;

static void JuxFormRequestProc(void *clientData, QvWindow *window);
static void JuxFormLostSlaveProc(void *clientData, QvWindow *window);
static void JuxFormClientEventProc(void *clientData, XEvent *eventPtr);
static void JuxFormMasterEventProc(void *clientData, XEvent *eventPtr);
static void JuxFormArrange(void *clientData);

static const Qv_GeomMgr juxFormType = {"juxForm", JuxFormRequestProc, JuxFormLostSlaveProc};

static void TablesInit(void) {
    if (tablesReady) return;
    Zel_InitHashTable(&clientTable, ZEL_ONE_WORD_KEYS);
    Zel_InitHashTable(&masterTable, ZEL_ONE_WORD_KEYS);
    tablesReady = 1;
}

/* ---- records ---- */

static FormClient *FindClient(QvWindow *window) {
    TablesInit();
    Zel_HashEntry *entry = Zel_FindHashEntry(&clientTable, window);
    return entry ? (FormClient *)Zel_GetHashValue(entry) : NULL;
}

/* The client record of a window, made when missing. */
static FormClient *GetClient(QvWindow *window) {
    TablesInit();
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&clientTable, window, &isNew);
    if (!isNew) return (FormClient *)Zel_GetHashValue(entry);
    FormClient *c = (FormClient *)Zel_MemAlloc(sizeof(FormClient));
    c->window = window;
    for (int a = 0; a < 2; a++)
        for (int s = 0; s < 2; s++) c->spring[a][s] = -1;
    Zel_SetHashValue(entry, c);
    Qv_CreateEventHandler(window, StructureNotifyMask, JuxFormClientEventProc, c);
    return c;
}

static FormMaster *FindMaster(QvWindow *window) {
    TablesInit();
    Zel_HashEntry *entry = Zel_FindHashEntry(&masterTable, window);
    return entry ? (FormMaster *)Zel_GetHashValue(entry) : NULL;
}

/* The master record of a window, made when missing. */
static FormMaster *GetMaster(QvWindow *window) {
    TablesInit();
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&masterTable, window, &isNew);
    if (!isNew) return (FormMaster *)Zel_GetHashValue(entry);
    FormMaster *m = (FormMaster *)Zel_MemAlloc(sizeof(FormMaster));
    m->window = window;
    m->grids[0] = m->grids[1] = 100;
    Zel_SetHashValue(entry, m);
    Qv_CreateEventHandler(window, StructureNotifyMask, JuxFormMasterEventProc, m);
    return m;
}

/* Queues the layout of a live master unless it is queued. */
static void JuxFormScheduleArrange(FormMaster *m) {
    if (m->flags & (MASTER_DELETED | ARRANGE_PENDING)) return;
    m->flags |= ARRANGE_PENDING;
    Zel_DoWhenIdle(JuxFormArrange, m);
}

/* The form's clients in master other than except. */
static int FormClientCount(QvWindow *master, QvWindow *except) {
    FormMaster *m = FindMaster(master);
    int count = 0;
    for (FormClient *c = m ? m->client : NULL; c != NULL; c = c->next)
        if (c->window != except) count++;
    return count;
}

/* The master of a formed window, from its client record. */
static QvWindow *FormMasterOf(void *clientData) {
    FormClient *c = (FormClient *)clientData;
    return c->master != NULL ? c->master->window : NULL;
}

/* May the form of m take the client's window?  Not while another manager
 * sizes m's window from its slaves, nor while m's window is managed inside
 * the client's (1 with the message then). */
static int CheckSizing(LangInterp *interp, FormMaster *m, FormClient *c) {
    QvSetMasterOfProc(&juxFormType, FormMasterOf);
    return QvCheckSizingManager(interp, c->window, m->window, &juxFormType, FormClientCount);
}

/* Appends a client to a master and takes its window under juxForm. */
static void JuxFormLinkClient(FormMaster *m, FormClient *c) {
    c->master = m;
    c->next = NULL;
    if (m->client_tail) m->client_tail->next = c;
    else m->client = c;
    m->client_tail = c;
    m->numClients++;
    Qv_ManageGeometry(c->window, &juxFormType, c);
}

/* An attachment of side (a, s) of o to another client becomes a fixed
 * offset where the side is now. */
static void FixAttachment(FormClient *o, int a, int s) {
    o->attType[a][s] = ATT_GRID;
    o->att[a][s].grid = 0;
    o->off[a][s] = o->posn[a][s];
}

/* Takes a client out of its master: the clients attached to it keep their
 * place as fixed offsets, and springs to it are cut; so are its own
 * attachments and springs to the master's clients (it may go to another
 * master, and they may go before it). */
static void JuxFormUnlinkClient(FormClient *c) {
    FormMaster *m = c->master;
    if (m == NULL) return;
    for (FormClient *o = m->client; o; o = o->next) {
        if (o == c) continue;
        for (int a = 0; a < 2; a++)
            for (int s = 0; s < 2; s++) {
                if ((o->attType[a][s] == ATT_OPPOSITE || o->attType[a][s] == ATT_SAME) && o->att[a][s].widget == c)
                    FixAttachment(o, a, s);
                if (o->strWidget[a][s] == c) o->strWidget[a][s] = NULL;
            }
    }
    for (int a = 0; a < 2; a++)
        for (int s = 0; s < 2; s++)
            if (c->attType[a][s] == ATT_OPPOSITE || c->attType[a][s] == ATT_SAME) FixAttachment(c, a, s);
    FormClient **link = &m->client;
    FormClient *before = NULL;
    while (*link && *link != c) {
        before = *link;
        link = &(*link)->next;
    }
    if (*link == c) {
        *link = c->next;
        if (m->client_tail == c) m->client_tail = before;
        m->numClients--;
    }
    c->next = NULL;
    c->master = NULL;
    for (int a = 0; a < 2; a++)
        for (int s = 0; s < 2; s++) c->strWidget[a][s] = NULL;
}

/* Ends the maintained geometry of a client whose master is not its parent. */
static void StopMaintaining(FormClient *c) {
    if (c->master && c->window && c->master->window != c->window->parentPtr)
        Qv_UnmaintainGeometry(c->window, c->master->window);
}

/* Frees a client: out of its master (whose layout follows), out of the
 * table, its handler gone. */
static void JuxFormFreeClient(FormClient *c) {
    FormMaster *m = c->master;
    JuxFormUnlinkClient(c);
    if (m) JuxFormScheduleArrange(m);
    if (c->window) {
        Zel_HashEntry *entry = Zel_FindHashEntry(&clientTable, c->window);
        if (entry && Zel_GetHashValue(entry) == c) Zel_DeleteHashEntry(entry);
        Qv_DeleteEventHandler(c->window, StructureNotifyMask, JuxFormClientEventProc, c);
    }
    c->window = NULL;
    Zel_EventuallyFree(c, ZEL_DYNAMIC);
}

/* Lets a client go: forget and a lost slave.  Ending the maintained
 * geometry unmaps the window, and its <Unmap> binding may destroy it:
 * its DestroyNotify has freed the client then, and nothing is left to do. */
static void ReleaseClient(FormClient *c, int clearManager) {
    QvWindow *window = c->window;
    Zel_Preserve(c);
    Zel_Preserve(window);
    StopMaintaining(c);
    int gone = c->window == NULL;
    Zel_Release(c);
    if (!gone) {
        JuxFormFreeClient(c);
        if (clearManager && !(window->flags & QV_ALREADY_DEAD)) Qv_ManageGeometry(window, NULL, NULL);
        Qv_UnmapWindow(window);
    }
    Zel_Release(window);
}

/* May slave be managed in master: not itself, and master its parent or a
 * descendant of the parent inside the same toplevel? */
static int InMasterTree(QvWindow *slave, QvWindow *master) {
    if (master == slave || (master->flags & QV_ALREADY_DEAD)) return 0;
    for (QvWindow *w = master; w != slave->parentPtr; w = w->parentPtr)
        if (w == NULL || w == slave || (w->flags & QV_TOP_LEVEL)) return 0;
    return 1;
}

/* ---- options ---- */

/* Reads a screen distance relative to the master window, clamped to the
 * coordinate range, so that the sums a layout makes of pads and offsets
 * cannot wrap. */
static int GetPixels(LangInterp *interp, FormClient *c, Arg value, int *out) {
    QvWindow *ref = c->master ? c->master->window : c->window;
    int status = Qv_GetPixels(interp, ref, LangValueToString(value), out);
    *out = Qv_ClampCoord(*out);
    return status;
}

/* Makes the client named by path (made a client of c's master when it has
 * no master yet) the target of an attachment of c. */
static FormClient *AttachTarget(LangInterp *interp, FormClient *c, const char *path) {
    QvWindow *window = Qv_NameToWindow(interp, path, c->window);
    if (window == NULL) return NULL;
    if (window->flags & QV_TOP_LEVEL) {
        Zel_AppendToResult(interp, "can't attach to \"", path, "\": it's a top-level window", NULL);
        return NULL;
    }
    if (window == c->window || (c->master && !InMasterTree(window, c->master->window))) {
        Zel_AppendToResult(interp, "can't attach \"", c->window->pathName, "\" to \"", path, "\"", NULL);
        return NULL;
    }
    FormClient *target = FindClient(window);
    if (target && target->master && target->master != c->master) {
        Zel_AppendToResult(interp, "can't attach \"", c->window->pathName, "\" to \"", path,
                           "\": it is in another form", NULL);
        return NULL;
    }
    target = GetClient(window);
    if (target->master == NULL && c->master) {
        if (CheckSizing(interp, c->master, target) != ZEL_OK) return NULL;
        /* taking the target from another manager unmaps it, and its
         * <Unmap> binding may destroy it or c's window */
        Zel_Preserve(target);
        JuxFormLinkClient(c->master, target);
        int gone = target->window == NULL || c->window == NULL;
        Zel_Release(target);
        if (gone) {
            Zel_AppendToResult(interp, "a window died while it was being put in a form", NULL);
            return NULL;
        }
    }
    return target;
}

/* The attachment of one side from its n words el (value: the whole, for
 * messages). */
static int ParseAttachmentWords(LangInterp *interp, FormClient *c, int a, int s, Arg value, int n, Arg *el) {
    const char *first = n > 0 ? LangValueToString(el[0]) : "";
    int type = ATT_NONE, grid = 0, offset = 0, next = 1;
    FormClient *target = NULL;
    if (n == 1 && strcmp(first, "none") == 0) {
        next = 1;
    } else if (n >= 1 && (first[0] == '%' || first[0] == '#')) {
        type = ATT_GRID;
        Arg number = Zel_ValueNewString(first + 1, -1);
        int ok = Zel_ArgToInt(interp, number, &grid);
        Zel_ValueRefDecr(number);
        if (ok != ZEL_OK) goto error;
    } else if (n >= 1 && first[0] == '.') {
        type = ATT_OPPOSITE;
        if ((target = AttachTarget(interp, c, first)) == NULL) goto error;
    } else if (n >= 1 && first[0] == '&') {
        type = ATT_SAME;
        const char *path = first + 1;
        if (*path == '\0') {
            if (n < 2) goto malformed;
            path = LangValueToString(el[1]);
            next = 2;
        }
        if ((target = AttachTarget(interp, c, path)) == NULL) goto error;
    } else if (n == 1) {
        type = ATT_GRID;
        if (GetPixels(interp, c, el[0], &offset) != ZEL_OK) goto error;
        next = 1;
        if (offset < 0 || strcmp(first, "-0") == 0) grid = c->master ? c->master->grids[a] : 100;
        goto done;
    } else {
        goto malformed;
    }
    if (n > next + 1) goto malformed;
    if (n == next + 1 && GetPixels(interp, c, el[next], &offset) != ZEL_OK) goto error;
done:
    c->attType[a][s] = (char)type;
    if (type == ATT_GRID) c->att[a][s].grid = grid;
    else c->att[a][s].widget = target;
    c->off[a][s] = offset;
    return ZEL_OK;
malformed:
    Zel_AppendToResult(interp, "Malformed attachment value \"", LangValueToString(value), "\"", NULL);
error:
    c->attType[a][s] = ATT_NONE;
    c->off[a][s] = 0;
    return ZEL_ERROR;
}

/* The words of an attachment value, *n of them in *el: a list value's own
 * elements, or those of a copy of its text, so that the caller's value is
 * never turned into a list.  Returns the copy (NULL when none) for the
 * caller to let go with Zel_ValueRefDecr once it has read the words. */
static Arg AttachmentWords(LangInterp *interp, Arg value, int *n, Arg **el) {
    LangFreeProc *release;
    LangValueVector(interp, value, n, el, &release);
    if (release == NULL) return NULL; /* an array: reading it changes nothing */
    (*release)(*n, *el);
    Arg copy = Zel_ValueNewString(LangValueToString(value), -1);
    Zel_ListElements(interp, copy, n, el);
    return copy;
}

/* Parses the attachment of one side: none, a grid position with offset,
 * the opposite or (after "&") the same side of another client with
 * offset, or a lone distance from the near (or, negative, the far) side. */
static int JuxFormParseAttachment(LangInterp *interp, FormClient *c, int a, int s, Arg value) {
    int n;
    Arg *el;
    Arg words = AttachmentWords(interp, value, &n, &el);
    int result = ParseAttachmentWords(interp, c, a, s, value, n, el);
    Zel_ValueRefDecr(words);
    return result;
}

/* Sets a spring strength, pairing the side with the client it is attached
 * to (opposite side) when it has no partner yet. */
static void SetSpring(FormClient *c, int a, int s, int strength) {
    c->spring[a][s] = strength;
    if (c->attType[a][s] != ATT_OPPOSITE) return;
    FormClient *other = c->att[a][s].widget;
    other->spring[a][!s] = strength;
    if (strength == 0 || c->strWidget[a][s] != NULL) return;
    c->strWidget[a][s] = other;
    FormClient *third = other->strWidget[a][!s];
    if (third && third != c) {
        third->strWidget[a][s] = NULL;
        third->spring[a][s] = 0;
    }
    other->strWidget[a][!s] = c;
}

/* The client options, by exact name: what they set. */
enum { O_ATT, O_PAD, O_PADS, O_SPRING, O_FILL, O_IN };
typedef struct FormOption {
    const char *name;
    int kind;
    int axis, side; /* side -1: both (pads) */
} FormOption;

static const FormOption formOptions[] = {
    {"-l", O_ATT, 0, 0}, {"-left", O_ATT, 0, 0}, {"-r", O_ATT, 0, 1}, {"-right", O_ATT, 0, 1},
    {"-t", O_ATT, 1, 0}, {"-top", O_ATT, 1, 0}, {"-b", O_ATT, 1, 1}, {"-bottom", O_ATT, 1, 1},
    {"-padx", O_PADS, 0, -1}, {"-pady", O_PADS, 1, -1},
    {"-padleft", O_PAD, 0, 0}, {"-lp", O_PAD, 0, 0}, {"-padright", O_PAD, 0, 1}, {"-rp", O_PAD, 0, 1},
    {"-padtop", O_PAD, 1, 0}, {"-tp", O_PAD, 1, 0}, {"-padbottom", O_PAD, 1, 1}, {"-bp", O_PAD, 1, 1},
    {"-leftspring", O_SPRING, 0, 0}, {"-ls", O_SPRING, 0, 0}, {"-rightspring", O_SPRING, 0, 1},
    {"-rs", O_SPRING, 0, 1}, {"-topspring", O_SPRING, 1, 0}, {"-ts", O_SPRING, 1, 0},
    {"-bottomspring", O_SPRING, 1, 1}, {"-bs", O_SPRING, 1, 1},
    {"-fill", O_FILL, 0, 0}, {"-in", O_IN, 0, 0},
};

/* Parses -fill: x, y, both or none by prefix in that order. */
static int ParseFill(LangInterp *interp, FormClient *c, const char *value) {
    static const char *const names[] = {"x", "y", "both", "none"};
    static const int fills[][2] = {{1, 0}, {0, 1}, {1, 1}, {0, 0}};
    for (int i = 0; i < 4; i++)
        if (QvWordIsPrefix(value, names[i], 0)) {
            c->fill[0] = fills[i][0];
            c->fill[1] = fills[i][1];
            return ZEL_OK;
        }
    Zel_AppendToResult(interp, "bad fill style \"", value, "\": must be none, x, y, or both", NULL);
    return ZEL_ERROR;
}

/* Applies option pairs in order; the first failure stops with the ones
 * before it applied. */
static int JuxFormApplyOptions(LangInterp *interp, FormClient *c, int argc, Arg *argv) {
    for (int i = 0; i + 1 < argc; i += 2) {
        const char *word = LangValueToString(argv[i]);
        const FormOption *opt = NULL;
        for (size_t k = 0; k < sizeof formOptions / sizeof formOptions[0]; k++)
            if (strcmp(word, formOptions[k].name) == 0) opt = &formOptions[k];
        if (opt == NULL) {
            Zel_AppendToResult(interp, "Wrong option \"", word, "\".", NULL);
            return ZEL_ERROR;
        }
        int value, a = opt->axis, s = opt->side, r = ZEL_OK;
        switch (opt->kind) {
        case O_ATT: r = JuxFormParseAttachment(interp, c, a, s, argv[i + 1]); break;
        case O_PADS:
        case O_PAD:
            r = GetPixels(interp, c, argv[i + 1], &value);
            if (r == ZEL_OK && s < 0) c->pad[a][0] = c->pad[a][1] = value;
            else if (r == ZEL_OK) c->pad[a][s] = value;
            break;
        case O_SPRING:
            r = Zel_ArgToInt(interp, argv[i + 1], &value);
            if (r == ZEL_OK) SetSpring(c, a, s, value);
            break;
        case O_FILL: r = ParseFill(interp, c, LangValueToString(argv[i + 1])); break;
        case O_IN:
            Zel_AppendToResult(interp, "\"-in \" must be the first option given to juxForm", NULL);
            r = ZEL_ERROR;
            break;
        }
        if (r != ZEL_OK) return r;
    }
    return ZEL_OK;
}

/* ---- the first pass: pinning ---- */

static int ReqSize(FormClient *c, int a) {
    return (a == 0 ? c->window->reqWidth : c->window->reqHeight) + c->pad[a][0] + c->pad[a][1];
}

static int PinSide(FormClient *c, int a, int s);

/* Pins a side of another client; 1 for a circular dependency. */
static int PinOther(FormClient *o, int a, int s) {
    if (o->sideFlags[a] & SIDE_FLAG(s)) return 0;
    if (o->depend > 0) return 1;
    return PinSide(o, a, s);
}

/* Pins one side as (percentage, displacement); 1 for a cycle. */
static int PinSide(FormClient *c, int a, int s) {
    if (c->sideFlags[a] & SIDE_FLAG(s)) return 0;
    int cycle = 0;
    c->depend++;
    switch (c->attType[a][s]) {
    case ATT_NONE:
        if (s == 0 && c->attType[a][1] == ATT_NONE) {
            c->side[a][s].pcnt = c->side[a][s].disp = 0;
        } else if (!(cycle = PinSide(c, a, !s))) {
            c->side[a][s].pcnt = c->side[a][!s].pcnt;
            c->side[a][s].disp = c->side[a][!s].disp + (s ? ReqSize(c, a) : -ReqSize(c, a));
        }
        break;
    case ATT_GRID:
        c->side[a][s].pcnt = c->att[a][s].grid;
        c->side[a][s].disp = c->off[a][s];
        break;
    default: {
        FormClient *o = c->att[a][s].widget;
        int os = c->attType[a][s] == ATT_OPPOSITE ? !s : s;
        if (!(cycle = PinOther(o, a, os))) {
            c->side[a][s].pcnt = o->side[a][os].pcnt;
            c->side[a][s].disp = o->side[a][os].disp + c->off[a][s];
        }
        break;
    }
    }
    c->depend--;
    if (!cycle) c->sideFlags[a] |= SIDE_FLAG(s);
    return cycle;
}

/* Pins every side of every client; 1 for a cycle. */
static int JuxFormPinAll(FormMaster *m) {
    for (FormClient *c = m->client; c; c = c->next) {
        c->sideFlags[0] = c->sideFlags[1] = 0;
        c->depend = 0;
        memset(c->side, 0, sizeof c->side);
    }
    for (FormClient *c = m->client; c; c = c->next) {
        if (c->window == NULL) continue;
        for (int a = 0; a < 2; a++)
            for (int s = 0; s < 2; s++)
                if (PinSide(c, a, s)) return 1;
    }
    return 0;
}

/* The size the master needs on one axis for the pinned sides. */
static int AxisSize(FormMaster *m, int a) {
    int64_t ib2 = 2 * (int64_t)m->window->internalBorderWidth, value = ib2;
    int64_t G = m->grids[a];
    for (FormClient *c = m->client; c; c = c->next) {
        if (c->window == NULL) continue;
        int64_t p0 = c->side[a][0].pcnt, d0 = c->side[a][0].disp;
        int64_t p1 = c->side[a][1].pcnt, d1 = c->side[a][1].disp;
        int64_t h = d0 < 0 && p0 != 0 ? -d0 * G / p0 : 0;
        int64_t l = d1 > 0 && p1 != G ? d1 * G / (G - p1) : 0;
        int64_t mid = 0;
        if (p0 == p1) {
            if (d0 >= d1) h = l = 0;
        } else if (p0 < p1) {
            int64_t o = ReqSize(c, a);
            if (p0 != 0 || d0 > 0) o += d0;
            if (p1 != G || d1 < 0) o -= d1;
            if (o > 0) mid = o * G / (p1 - p0);
        } else if (!(d0 < 0 && d1 > 0)) {
            h = l = 0;
        }
        if (h > value) value = h;
        if (l > value) value = l;
        if (mid > value) value = mid;
    }
    value += ib2;
    if (value > INT_MAX / 2) value = INT_MAX / 2;
    return value < 1 ? 1 : (int)value;
}

/* ---- the second pass: placing ---- */

static int PlaceSide(FormClient *c, int a, int s, int size);

/* The position of a pinned side in an inner size. */
static double PinnedPos(FormClient *c, int a, int s, int size) {
    return (double)size * c->side[a][s].pcnt / c->master->grids[a] + c->side[a][s].disp;
}

/* Places a spring chain through c on axis a; 0 on success. */
static int JuxFormPlaceSprings(FormClient *c, int a, int size) {
    FormMaster *m = c->master;
    int max = m->numClients;
    FormClient **chain = (FormClient **)Zel_MemAlloc((long)(2 * max + 1) * (long)sizeof(FormClient *));
    int lo = max, hi = max; /* chain[lo .. hi-1] */
    for (FormClient *cur = c; cur && hi - max < max;) {
        chain[hi++] = cur;
        if (cur->attType[a][1] == ATT_GRID || cur->attType[a][1] == ATT_SAME) break;
        cur = cur->strWidget[a][1];
        if (cur && (cur->attType[a][0] == ATT_GRID || cur->attType[a][0] == ATT_SAME)) break;
    }
    for (FormClient *cur = c; cur && lo > 0 && hi - lo <= max;) {
        if (cur != c) chain[--lo] = cur;
        if (cur->attType[a][0] == ATT_GRID || cur->attType[a][0] == ATT_SAME) break;
        cur = cur->strWidget[a][0];
        if (cur && cur->attType[a][1] == ATT_SAME) break;
    }
    int n = hi - lo, failed = n == 0;
    FormClient **mem = chain + lo;
    if (!failed && (mem[0]->attType[a][0] == ATT_NONE || mem[n - 1]->attType[a][1] == ATT_NONE)) failed = 1;
    float start = 0, end = 0, total = 0, freeSpace = 0, strength = 0;
    if (!failed) {
        start = (float)PinnedPos(mem[0], a, 0, size);
        end = (float)PinnedPos(mem[n - 1], a, 1, size);
        for (int i = 0; i < n; i++) {
            total += (float)ReqSize(mem[i], a);
            if (mem[i]->spring[a][0] > 0) strength += (float)mem[i]->spring[a][0];
        }
        if (mem[n - 1]->spring[a][1] > 0) strength += (float)mem[n - 1]->spring[a][1];
        if (strength <= 0) strength = 1;
        freeSpace = end - start - total;
        failed = freeSpace < 0;
    }
    if (failed) {
        for (int i = 0; i < n; i++) mem[i]->springFail[a] = 1;
        Zel_MemFree(chain);
        return 1;
    }
    float running = start;
    for (int i = 0; i < n; i++) {
        FormClient *k = mem[i];
        int s0 = k->spring[a][0] > 0 ? k->spring[a][0] : 0, s1 = k->spring[a][1] > 0 ? k->spring[a][1] : 0;
        int extra = 0;
        if (i > 0) {
            extra = s0 % 2;
            s0 /= 2;
        }
        if (i < n - 1) s1 /= 2;
        float sa = (float)(int)(s0 * freeSpace / strength) + (float)extra;
        float sb = (float)(int)(s1 * freeSpace / strength);
        float req = (float)ReqSize(k, a);
        if (k->fill[a]) {
            k->posn[a][0] = (int)running;
            running = i == n - 1 ? end : running + sa + sb + req;
            k->posn[a][1] = (int)running;
        } else {
            k->posn[a][0] = (int)(running + sa);
            k->posn[a][1] = (int)(running + sa + req);
            if (i == n - 1 && sb < 0.001f) k->posn[a][1] = (int)end;
            running = running + sa + req + sb;
        }
        k->sideFlags[a] |= SIDE_FLAG(0) | SIDE_FLAG(1);
    }
    Zel_MemFree(chain);
    return 0;
}

/* Places a side of another client; 1 for a cycle. */
static int PlaceOther(FormClient *o, int a, int s, int size) {
    if (o->sideFlags[a] & SIDE_FLAG(s)) return 0;
    if (o->depend > 0) return 1;
    return PlaceSide(o, a, s, size);
}

/* Places one side in pixels; 1 for a cycle. */
static int PlaceSide(FormClient *c, int a, int s, int size) {
    if (c->sideFlags[a] & SIDE_FLAG(s)) return 0;
    if (c->spring[a][s] >= 0 && !c->springFail[a] && JuxFormPlaceSprings(c, a, size) == 0) return 0;
    int cycle = 0;
    c->depend++;
    switch (c->attType[a][s]) {
    case ATT_NONE:
        if (s == 0 && c->attType[a][1] == ATT_NONE) c->posn[a][s] = 0;
        else if (!(cycle = PlaceSide(c, a, !s, size)))
            c->posn[a][s] = c->posn[a][!s] + (s ? ReqSize(c, a) : -ReqSize(c, a));
        break;
    case ATT_GRID:
        c->posn[a][s] = Qv_ClampCoord((int64_t)size * c->side[a][s].pcnt / c->master->grids[a] + c->side[a][s].disp);
        break;
    default: {
        FormClient *o = c->att[a][s].widget;
        int os = c->attType[a][s] == ATT_OPPOSITE ? !s : s;
        if (!(cycle = PlaceOther(o, a, os, size))) c->posn[a][s] = o->posn[a][os] + c->off[a][s];
        break;
    }
    }
    c->depend--;
    if (!cycle) c->sideFlags[a] |= SIDE_FLAG(s);
    return cycle;
}

/* Places every side of every client in the inner size; 1 for a cycle. */
static int JuxFormPlaceAll(FormMaster *m, int W, int H) {
    for (FormClient *c = m->client; c; c = c->next) {
        c->sideFlags[0] = c->sideFlags[1] = 0;
        c->springFail[0] = c->springFail[1] = 0;
        c->depend = 0;
    }
    for (FormClient *c = m->client; c; c = c->next) {
        if (c->window == NULL) continue;
        for (int a = 0; a < 2; a++)
            for (int s = 0; s < 2; s++)
                if (PlaceSide(c, a, s, a ? H : W)) return 1;
    }
    return 0;
}

/* Puts one client where the second pass placed it, or hides it when
 * nothing of it shows. */
static void PlaceClient(FormMaster *m, FormClient *c, int W, int H) {
    QvWindow *window = c->window;
    int ib = m->window->internalBorderWidth;
    int w = c->posn[0][1] - c->posn[0][0] - c->pad[0][0] - c->pad[0][1];
    int h = c->posn[1][1] - c->posn[1][0] - c->pad[1][0] - c->pad[1][1];
    if (w < 1 || h < 1 || c->posn[0][1] - 1 < 0 || c->posn[1][1] - 1 < 0 || c->posn[0][0] > W ||
        c->posn[1][0] > H) {
        StopMaintaining(c);
        Qv_UnmapWindow(window);
        return;
    }
    /* compared as the window keeps them: a size past the coordinate range
     * would otherwise move the window, and arrange again, for ever */
    int x = Qv_ClampCoord((long long)c->posn[0][0] + c->pad[0][0] + ib);
    int y = Qv_ClampCoord((long long)c->posn[1][0] + c->pad[1][0] + ib);
    w = Qv_ClampSize(w);
    h = Qv_ClampSize(h);
    if (m->window == window->parentPtr) {
        if (x != window->changes.x || y != window->changes.y || w != window->changes.width ||
            h != window->changes.height)
            Qv_MoveResizeWindow(window, x, y, w, h);
        /* the move's <Configure> binding may have destroyed the client */
        if (c->master == m && c->window) Qv_MapWindow(window);
    } else {
        Qv_MaintainGeometry(window, m->window, x, y, w, h);
    }
}

/* A circular dependency the first pass let through: reported once as a
 * background error of the master's application. */
static void ReportCycle(FormMaster *m) {
    if (m->flags & CYCLE_REPORTED) return;
    m->flags |= CYCLE_REPORTED;
    LangInterp *interp = NULL;
    LangWindowToWidget(m->window, &interp);
    if (interp == NULL) return;
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "circular dependency among the juxForm clients of ", m->window->pathName, NULL);
    Zel_BackgroundError(interp);
}

/* Idle procedure: the layout of one master. */
static void JuxFormArrange(void *clientData) {
    FormMaster *m = (FormMaster *)clientData;
    m->flags &= ~ARRANGE_PENDING;
    if ((m->window->flags & QV_ALREADY_DEAD) || (m->flags & MASTER_DELETED) || m->client == NULL) return;
    if (JuxFormPinAll(m)) return;
    int w = AxisSize(m, 0), h = AxisSize(m, 1);
    if (w != m->window->reqWidth || h != m->window->reqHeight) {
        /* the size asked for last time, replaced since by another request
         * (a grid sizes itself again on every ConfigureNotify): after 51
         * such turns in a row the layout goes on with the size given, so
         * that the two never take turns for ever; a new size starts over */
        if (w != m->reqSize[0] || h != m->reqSize[1]) m->numRequests = 0;
        if (m->numRequests <= 50) {
            m->numRequests++;
            m->reqSize[0] = w;
            m->reqSize[1] = h;
            /* a geometry manager in Perl hears of the request and may
             * destroy the master, and the record with it */
            Zel_Preserve(m);
            Qv_GeometryRequest(m->window, w, h);
            JuxFormScheduleArrange(m);
            Zel_Release(m);
            return;
        }
    }
    if (!(m->window->flags & QV_MAPPED)) return;
    int ib = m->window->internalBorderWidth;
    int W = m->window->changes.width - 2 * ib, H = m->window->changes.height - 2 * ib;
    if (W < 1 || H < 1) return;
    if (JuxFormPlaceAll(m, W, H)) {
        ReportCycle(m);
        return;
    }
    m->flags &= ~CYCLE_REPORTED;
    Zel_Preserve(m);
    for (FormClient *c = m->client; c;) {
        if (c->window == NULL) {
            c = c->next;
            continue;
        }
        Zel_Preserve(c);
        PlaceClient(m, c, W, H);
        FormClient *next = c->next;
        int linked = c->master == m;
        Zel_Release(c);
        if (!linked || (m->flags & MASTER_DELETED)) {
            JuxFormScheduleArrange(m);
            break;
        }
        c = next;
    }
    Zel_Release(m);
}

/* ---- manager and event procedures ---- */

static void JuxFormRequestProc(void *clientData, QvWindow *) {
    FormClient *c = (FormClient *)clientData;
    if (c->master) JuxFormScheduleArrange(c->master);
}

static void JuxFormLostSlaveProc(void *clientData, QvWindow *) { ReleaseClient((FormClient *)clientData, 0); }

static void JuxFormClientEventProc(void *clientData, XEvent *eventPtr) {
    FormClient *c = (FormClient *)clientData;
    if (eventPtr->type == DestroyNotify) {
        if (c->window && (c->window->flags & QV_ALREADY_DEAD)) JuxFormFreeClient(c);
    } else if (eventPtr->type == ConfigureNotify && c->master) {
        JuxFormScheduleArrange(c->master);
    }
}

/* Forgets a client as the forget subcommand does. */
static void ForgetClient(FormClient *c) { ReleaseClient(c, 1); }

static void JuxFormMasterEventProc(void *clientData, XEvent *eventPtr) {
    FormMaster *m = (FormMaster *)clientData;
    switch (eventPtr->type) {
    case ConfigureNotify:
    case MapNotify:
        if (m->client) JuxFormScheduleArrange(m);
        break;
    case DestroyNotify: {
        if (!(m->window->flags & QV_ALREADY_DEAD) || (m->flags & MASTER_DELETED)) break;
        m->flags |= MASTER_DELETED;
        Qv_DeleteEventHandler(m->window, StructureNotifyMask, JuxFormMasterEventProc, m);
        while (m->client) {
            FormClient *c = m->client;
            if (c->window) ForgetClient(c);
            else JuxFormFreeClient(c);
        }
        Zel_HashEntry *entry = Zel_FindHashEntry(&masterTable, m->window);
        if (entry) Zel_DeleteHashEntry(entry);
        if (m->flags & ARRANGE_PENDING) Zel_CancelIdleCall(JuxFormArrange, m);
        Zel_EventuallyFree(m, ZEL_DYNAMIC);
        break;
    }
    default: break;
    }
}

/* ---- the command ---- */

static int WrongArgs(LangInterp *interp, const char *usage) {
    Zel_AppendToResult(interp, "Wrong # of arguments, should be ", usage, NULL);
    return ZEL_ERROR;
}

/* The window of a path, relative to the application's main window. */
static QvWindow *WindowArg(LangInterp *interp, void *clientData, Arg value) {
    return Qv_NameToWindow(interp, LangValueToString(value), (QvWindow *)clientData);
}

/* The client record of a window that must be one. */
static FormClient *ClientArg(LangInterp *interp, void *clientData, Arg value) {
    QvWindow *window = WindowArg(interp, clientData, value);
    if (window == NULL) return NULL;
    FormClient *c = FindClient(window);
    if (c == NULL)
        Zel_AppendToResult(interp, "Window \"", window->pathName, "\" is not managed by the juxForm manager", NULL);
    return c;
}

static int FormCheck(void *clientData, LangInterp *interp, int, Arg *argv) {
    QvWindow *window = WindowArg(interp, clientData, argv[0]);
    if (window == NULL) return ZEL_ERROR;
    FormMaster *m = FindMaster(window);
    Zel_IntResults(interp, 1, 0, m && JuxFormPinAll(m) ? 1 : 0);
    return ZEL_OK;
}

/* configure slave ?-in master? ?-option value ...? */
static int FormConfigure(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    if (argc % 2 == 0) return WrongArgs(interp, "juxForm configure slave ?-flag value ...?");
    QvWindow *window = WindowArg(interp, clientData, argv[0]);
    if (window == NULL) return ZEL_ERROR;
    if (window->flags & QV_TOP_LEVEL) {
        Zel_AppendToResult(interp, "can't put \"", window->pathName, "\"in a form: it's a top-level window", NULL);
        return ZEL_ERROR;
    }
    if (window->flags & QV_ALREADY_DEAD) return ZEL_OK;
    QvWindow *masterWin = NULL;
    int first = 1;
    if (argc >= 3 && strcmp(LangValueToString(argv[1]), "-in") == 0) {
        masterWin = WindowArg(interp, clientData, argv[2]);
        if (masterWin == NULL) return ZEL_ERROR;
        if (!InMasterTree(window, masterWin)) {
            Zel_AppendToResult(interp, "can't put \"", window->pathName, "\" in a form inside \"",
                               masterWin->pathName, "\"", NULL);
            return ZEL_ERROR;
        }
        first = 3;
    }
    FormClient *c = GetClient(window);
    if (masterWin == NULL) masterWin = c->master ? c->master->window : window->parentPtr;
    if (masterWin == NULL) return ZEL_ERROR;
    FormMaster *m = GetMaster(masterWin);
    if (c->master != m) {
        if (CheckSizing(interp, m, c) != ZEL_OK) return ZEL_ERROR;
        if (c->master) {
            FormMaster *old = c->master;
            Qv_ManageGeometry(window, NULL, NULL);
            StopMaintaining(c);
            JuxFormUnlinkClient(c);
            JuxFormScheduleArrange(old);
        }
        /* taking the window from another manager unmaps it, and its
         * <Unmap> binding may destroy it */
        Zel_Preserve(c);
        JuxFormLinkClient(m, c);
        int gone = c->window == NULL;
        Zel_Release(c);
        if (gone) {
            Zel_AppendToResult(interp, "a window died while it was being put in a form", NULL);
            return ZEL_ERROR;
        }
    }
    Zel_Preserve(c); /* an attachment may take its target from another manager: see AttachTarget */
    int result = JuxFormApplyOptions(interp, c, argc - first, argv + first);
    if (c->master) JuxFormScheduleArrange(c->master);
    Zel_Release(c);
    return result;
}

static int CheckPath(void *, LangInterp *, int argc, Arg *argv) {
    return argc > 0 && LangValueToString(argv[0])[0] == '.';
}

static int FormForget(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    for (int i = 0; i < argc; i++) {
        FormClient *c = ClientArg(interp, clientData, argv[i]);
        if (c == NULL) return ZEL_ERROR;
        ForgetClient(c);
    }
    return ZEL_OK;
}

static int FormGrid(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 1 && argc != 3) return WrongArgs(interp, "juxForm grid master ?x_grids y_grids?");
    QvWindow *window = WindowArg(interp, clientData, argv[0]);
    if (window == NULL) return ZEL_ERROR;
    FormMaster *m = GetMaster(window);
    if (argc == 1) {
        Zel_IntResults(interp, 2, 0, m->grids[0], m->grids[1]);
        return ZEL_OK;
    }
    int x, y;
    if (Zel_ArgToInt(interp, argv[1], &x) != ZEL_OK || Zel_ArgToInt(interp, argv[2], &y) != ZEL_OK)
        return ZEL_ERROR;
    if (x <= 0 || y <= 0) {
        Zel_AppendToResult(interp, "Grid sizes must be positive integers", NULL);
        return ZEL_ERROR;
    }
    m->grids[0] = x;
    m->grids[1] = y;
    JuxFormScheduleArrange(m);
    return ZEL_OK;
}

/* The text of one side's attachment. */
static void AttachmentText(FormClient *c, int a, int s, char *buffer, size_t size) {
    switch (c->attType[a][s]) {
    case ATT_GRID: snprintf(buffer, size, "%%%d %d", c->att[a][s].grid, c->off[a][s]); break;
    case ATT_OPPOSITE:
    case ATT_SAME: {
        FormClient *o = c->att[a][s].widget;
        snprintf(buffer, size, "%s%s %d", c->attType[a][s] == ATT_SAME ? "&" : "",
                 o->window ? o->window->pathName : "", c->off[a][s]);
        break;
    }
    default: snprintf(buffer, size, "none"); break;
    }
}

static const char *const sideNames[2][2] = {{"-left", "-right"}, {"-top", "-bottom"}};
static const char *const padNames[2][2] = {{"-padleft", "-padright"}, {"-padtop", "-padbottom"}};

/* Appends the attachment or pad of one side. */
static void AppendSide(LangInterp *interp, FormClient *c, int a, int s, int pad) {
    if (pad) {
        Zel_IntResults(interp, 1, 1, c->pad[a][s]);
        return;
    }
    char buffer[1024];
    AttachmentText(c, a, s, buffer, sizeof buffer);
    Zel_AppendElement(interp, buffer);
}

static int FormInfo(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    FormClient *c = ClientArg(interp, clientData, argv[0]);
    if (c == NULL) return ZEL_ERROR;
    if (argc == 1) {
        for (int a = 0; a < 2; a++)
            for (int s = 0; s < 2; s++) {
                Zel_AppendElement(interp, sideNames[a][s]);
                AppendSide(interp, c, a, s, 0);
                Zel_AppendElement(interp, padNames[a][s]);
                AppendSide(interp, c, a, s, 1);
            }
        return ZEL_OK;
    }
    const char *word = LangValueToString(argv[1]);
    for (int a = 0; a < 2; a++)
        for (int s = 0; s < 2; s++)
            for (int pad = 0; pad < 2; pad++)
                if (strcmp(word, pad ? padNames[a][s] : sideNames[a][s]) == 0) {
                    AppendSide(interp, c, a, s, pad);
                    return ZEL_OK;
                }
    Zel_AppendToResult(interp, "Unknown option \"", word, "\"", NULL);
    return ZEL_ERROR;
}

static int FormSlaves(void *clientData, LangInterp *interp, int, Arg *argv) {
    QvWindow *window = WindowArg(interp, clientData, argv[0]);
    if (window == NULL) return ZEL_ERROR;
    FormMaster *m = FindMaster(window);
    if (m == NULL) {
        Zel_AppendToResult(interp, "Window \"", window->pathName, "\" is not a juxForm master window", NULL);
        return ZEL_ERROR;
    }
    for (FormClient *c = m->client; c; c = c->next)
        if (c->window) Zel_AppendResultValue(interp, Lang_WidgetOfWindow(interp, c->window));
    return ZEL_OK;
}

/* spring slave side strength */
static int FormSpring(void *clientData, LangInterp *interp, int, Arg *argv) {
    FormClient *c = ClientArg(interp, clientData, argv[0]);
    if (c == NULL) return ZEL_ERROR;
    int strength;
    if (Zel_ArgToInt(interp, argv[2], &strength) != ZEL_OK) return ZEL_ERROR;
    static const QvWord sides[] = {{"-top", 1}, {"-bottom", 1}, {"-left", 1}, {"-right", 1}};
    static const int axes[][2] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};
    const char *word = LangValueToString(argv[1]);
    int i = QvLookupWord(word, sides, 4, 0);
    if (i < 0) {
        Zel_AppendToResult(interp, "Unknown option \"", word, "\"", NULL);
        return ZEL_ERROR;
    }
    SetSpring(c, axes[i][0], axes[i][1], strength);
    if (c->master) JuxFormScheduleArrange(c->master);
    return ZEL_OK;
}

#define ANY JUX_VAR_ARGS
#define LEN JUX_DEFAULT_LEN
static Jux_SubCmdRow formRows[] = {
    {LEN, "check", 1, 1, FormCheck, "master", NULL},
    {LEN, "configure", 1, ANY, FormConfigure, "slave ?-flag value ...?", NULL},
    {LEN, "forget", 1, ANY, FormForget, "slave ?slave ...?", NULL},
    {LEN, "grid", 1, ANY, FormGrid, "master ?x_grids y_grids?", NULL},
    {LEN, "info", 1, 2, FormInfo, "slave ?-flag?", NULL},
    {LEN, "slaves", 1, 1, FormSlaves, "master", NULL},
    {LEN, "spring", 3, 3, FormSpring, "slave side strength", NULL},
    {LEN, NULL, 1, ANY, FormConfigure, "slave ?-flag value ...?", CheckPath},
};
static const Jux_CmdInfo formCmdInfo = {8, 1, ANY, "?option? arg ?arg ...?"};

/* The form command; client data is the application's main window. */
int Jux_FormCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    TablesInit();
    return Jux_DispatchSubCmd(&formCmdInfo, formRows, clientData, interp, argc, argv);
}
