/*
 * Virtual events and the event command.  A virtual event <<name>> stands
 * for physical sequences kept in the application's virtual event table: a
 * pattern table like a binding table's (the object always NULL), whose
 * sequences know the virtual events they define, and a name table from
 * each virtual event to the sequences it owns.  The binding dispatcher
 * (qvBind.cpp) matches those sequences.  The event command defines,
 * deletes and lists virtual events and synthesises events, dispatching
 * them at once or queueing them.
 */
#include <iterator>
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include "qvWords.h"
#include "qvBindInt.h"
#include "qvKeysym.h"
#include "qvResource.h"
#include "qvWm.h"


/* ---- the virtual event table ---- */

void QvInitVirtualEventTable(QvVirtualEventTable *vetPtr) {
    QvInitPatternTable(&vetPtr->patternTable);
    Zel_InitHashTable(&vetPtr->nameTable, ZEL_ONE_WORD_KEYS);
}

void QvDeleteVirtualEventTable(QvVirtualEventTable *vetPtr) {
    Zel_HashSearch search;
    for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&vetPtr->patternTable.entries, &search); hPtr != NULL;
         hPtr = Zel_NextHashEntry(&search)) {
        QvPatSeq *next;
        for (QvPatSeq *psPtr = (QvPatSeq *)Zel_GetHashValue(hPtr); psPtr != NULL; psPtr = next) {
            next = psPtr->nextSeqPtr;
            Zel_MemFree(psPtr->voPtr);
            Zel_MemFree(psPtr);
        }
    }
    QvDeletePatternTable(&vetPtr->patternTable);
    for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&vetPtr->nameTable, &search); hPtr != NULL;
         hPtr = Zel_NextHashEntry(&search))
        Zel_MemFree(Zel_GetHashValue(hPtr));
    Zel_DeleteHashTable(&vetPtr->nameTable);
}

/* The uid of a virtual event written <<name>>, or NULL with the error. */
static Qv_Uid GetVirtualEventUid(LangInterp *interp, const char *text) {
    size_t length = strlen(text);
    if (length < 5 || text[0] != '<' || text[1] != '<' || text[length - 2] != '>' || text[length - 1] != '>') {
        Zel_AppendToResult(interp, "virtual event \"", text, "\" is badly formed", NULL);
        return NULL;
    }
    char *name = (char *)Zel_MemAlloc((long)length - 3);
    memcpy(name, text + 2, length - 4);
    name[length - 4] = '\0';
    Qv_Uid uid = Qv_InternString(name);
    Zel_MemFree(name);
    return uid;
}

/* The virtual event table of the command's application, or NULL. */
static QvVirtualEventTable *TableOf(QvWindow *mainWin) {
    if (mainWin == NULL || mainWin->mainPtr == NULL || mainWin->mainPtr->bindInfo == NULL) return NULL;
    return &((QvBindInfo *)mainWin->mainPtr->bindInfo)->virtualEventTable;
}

/* Adds the sequence to the virtual event's owned list and the event to
 * the sequence's owners, unless it owns it already. */
static void AddOwnership(Zel_HashEntry *vhPtr, QvPatSeq *psPtr) {
    QvPhysicalsOwned *poPtr = (QvPhysicalsOwned *)Zel_GetHashValue(vhPtr);
    if (poPtr == NULL) {
        poPtr = (QvPhysicalsOwned *)Zel_MemAlloc(sizeof(QvPhysicalsOwned));
    } else {
        for (int i = 0; i < poPtr->numOwned; i++)
            if (poPtr->patSeqs[i] == psPtr) return;
        poPtr = (QvPhysicalsOwned *)Zel_MemRealloc(
            poPtr, (long)(offsetof(QvPhysicalsOwned, patSeqs) + (poPtr->numOwned + 1) * sizeof(QvPatSeq *)));
    }
    poPtr->patSeqs[poPtr->numOwned++] = psPtr;
    Zel_SetHashValue(vhPtr, poPtr);

    QvVirtualOwners *voPtr = psPtr->voPtr;
    if (voPtr == NULL)
        voPtr = (QvVirtualOwners *)Zel_MemAlloc(sizeof(QvVirtualOwners));
    else
        voPtr = (QvVirtualOwners *)Zel_MemRealloc(
            voPtr, (long)(offsetof(QvVirtualOwners, owners) + (voPtr->numOwners + 1) * sizeof(Zel_HashEntry *)));
    voPtr->owners[voPtr->numOwners++] = vhPtr;
    psPtr->voPtr = voPtr;
}

/* Defines the sequence as one of the virtual event's. */
static int CreateVirtualEvent(LangInterp *interp, QvVirtualEventTable *vetPtr, const char *virtString,
                              const char *eventString) {
    Qv_Uid name = GetVirtualEventUid(interp, virtString);
    if (name == NULL) return ZEL_ERROR;
    unsigned long mask;
    QvPatSeq *psPtr = QvFindSequence(interp, &vetPtr->patternTable, NULL, eventString, 1, 0, &mask);
    if (psPtr == NULL) return ZEL_ERROR;
    int isNew;
    AddOwnership(Zel_CreateHashEntry(&vetPtr->nameTable, (char *)name, &isNew), psPtr);
    return ZEL_OK;
}

/* Takes the virtual event off the sequence's owners; the sequence goes
 * when no owner is left. */
static void DropOwner(QvPatSeq *psPtr, Zel_HashEntry *vhPtr) {
    QvVirtualOwners *voPtr = psPtr->voPtr;
    int i = 0;
    while (i < voPtr->numOwners && voPtr->owners[i] != vhPtr) i++;
    if (i == voPtr->numOwners) Zel_Panic("DeleteVirtualEvent: couldn't find owner");
    voPtr->numOwners--;
    if (voPtr->numOwners > 0) {
        voPtr->owners[i] = voPtr->owners[voPtr->numOwners];
        return;
    }
    QvUnlinkFromHashChain(psPtr, "Qv_DeleteVirtualEvent couldn't find on hash chain");
    Zel_MemFree(voPtr);
    Zel_MemFree(psPtr);
}

/* Deletes one sequence of the virtual event (all of them for NULL); an
 * unknown event or sequence is no error. */
static int DeleteVirtualEvent(LangInterp *interp, QvVirtualEventTable *vetPtr, const char *virtString,
                              const char *eventString) {
    Qv_Uid name = GetVirtualEventUid(interp, virtString);
    if (name == NULL) return ZEL_ERROR;
    Zel_HashEntry *vhPtr = Zel_FindHashEntry(&vetPtr->nameTable, (char *)name);
    if (vhPtr == NULL) return ZEL_OK;
    QvPhysicalsOwned *poPtr = (QvPhysicalsOwned *)Zel_GetHashValue(vhPtr);
    QvPatSeq *onePtr = NULL;
    if (eventString != NULL) {
        unsigned long mask;
        onePtr = QvFindSequence(interp, &vetPtr->patternTable, NULL, eventString, 0, 0, &mask);
        if (onePtr == NULL) return Zel_GetResult(interp)[0] != '\0' ? ZEL_ERROR : ZEL_OK;
    }
    for (int i = poPtr->numOwned - 1; i >= 0; i--) {
        QvPatSeq *psPtr = poPtr->patSeqs[i];
        if (onePtr != NULL && psPtr != onePtr) continue;
        DropOwner(psPtr, vhPtr);
        poPtr->numOwned--;
        if (onePtr != NULL && poPtr->numOwned > 0) {
            poPtr->patSeqs[i] = poPtr->patSeqs[poPtr->numOwned];
            return ZEL_OK;
        }
    }
    if (poPtr->numOwned == 0) {
        Zel_MemFree(poPtr);
        Zel_DeleteHashEntry(vhPtr);
    }
    return ZEL_OK;
}

/* The sequences of one virtual event as result elements. */
static int GetVirtualEventInfo(LangInterp *interp, QvVirtualEventTable *vetPtr, const char *virtString) {
    Qv_Uid name = GetVirtualEventUid(interp, virtString);
    if (name == NULL) return ZEL_ERROR;
    Zel_HashEntry *vhPtr = Zel_FindHashEntry(&vetPtr->nameTable, (char *)name);
    if (vhPtr == NULL) return ZEL_OK;
    QvPhysicalsOwned *poPtr = (QvPhysicalsOwned *)Zel_GetHashValue(vhPtr);
    for (int i = 0; i < poPtr->numOwned; i++) {
        ZelDynString ds;
        Zel_DynStringInit(&ds);
        QvGetPatternString(poPtr->patSeqs[i], &ds);
        Zel_AppendElement(interp, Zel_DynStringValue(&ds));
        Zel_DynStringFree(&ds);
    }
    return ZEL_OK;
}

/* Every virtual event, as <<name>>, in the name table's order. */
static void GetAllVirtualEvents(LangInterp *interp, QvVirtualEventTable *vetPtr) {
    Zel_HashSearch search;
    for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&vetPtr->nameTable, &search); hPtr != NULL;
         hPtr = Zel_NextHashEntry(&search)) {
        ZelDynString ds;
        Zel_DynStringInit(&ds);
        Zel_DynStringAppend(&ds, "<<", 2);
        Zel_DynStringAppend(&ds, Zel_GetHashKey(&vetPtr->nameTable, hPtr), -1);
        Zel_DynStringAppend(&ds, ">>", 2);
        Zel_AppendElement(interp, Zel_DynStringValue(&ds));
        Zel_DynStringFree(&ds);
    }
}

/* ---- event generate ---- */

/* The names of detail, mode, place and visibility values; the closing
 * row's -1 marks an unknown name. */
static const QvStateMap notifyDetail[] = {
    {NotifyAncestor, "NotifyAncestor"},     {NotifyVirtual, "NotifyVirtual"},
    {NotifyInferior, "NotifyInferior"},     {NotifyNonlinear, "NotifyNonlinear"},
    {NotifyNonlinearVirtual, "NotifyNonlinearVirtual"}, {NotifyPointer, "NotifyPointer"},
    {NotifyPointerRoot, "NotifyPointerRoot"}, {NotifyDetailNone, "NotifyDetailNone"},
    {-1, NULL},
};
static const QvStateMap notifyMode[] = {
    {NotifyNormal, "NotifyNormal"}, {NotifyGrab, "NotifyGrab"}, {NotifyUngrab, "NotifyUngrab"},
    {NotifyWhileGrabbed, "NotifyWhileGrabbed"}, {-1, NULL},
};
static const QvStateMap circPlace[] = {{0, "PlaceOnTop"}, {1, "PlaceOnBottom"}, {-1, NULL}};
static const QvStateMap visNotify[] = {
    {VisibilityUnobscured, "VisibilityUnobscured"}, {VisibilityPartiallyObscured, "VisibilityPartiallyObscured"},
    {VisibilityFullyObscured, "VisibilityFullyObscured"}, {-1, NULL},
};

/* Where -when sends the event. */
enum { WHEN_NOW = -1 };
static const struct {
    const char *name;
    int position;
} whenPositions[] = {
    {"now", WHEN_NOW}, {"head", ZEL_QUEUE_HEAD}, {"mark", ZEL_QUEUE_MARK}, {"tail", ZEL_QUEUE_TAIL},
};

/* The event being built and what its options need. */
typedef struct Generate {
    LangInterp *interp;
    QvWindow *mainWin;  /* window names are looked up in its application */
    QvWindow *win;      /* the event's window */
    XEvent event;
    int category;
    int position;       /* WHEN_NOW or a queue position */
} Generate;

/* The pointer fields of the event's own layout, for the categories that
 * have them. */
typedef struct PointerFields {
    Window *root, *subwindow;
    Time *time;
    int *x, *y, *xRoot, *yRoot;
    unsigned int *state;
} PointerFields;

static int PointerFieldsOf(XEvent *e, int category, PointerFields *f) {
#define QV_POINTER_FIELDS(m)                                                                        \
    f->root = &e->m.root, f->subwindow = &e->m.subwindow, f->time = &e->m.time, f->x = &e->m.x,   \
    f->y = &e->m.y, f->xRoot = &e->m.x_root, f->yRoot = &e->m.y_root, f->state = &e->m.state
    switch (category) {
    case QV_CAT_KEY: QV_POINTER_FIELDS(xkey); return 1;
    case QV_CAT_BUTTON: QV_POINTER_FIELDS(xbutton); return 1;
    case QV_CAT_MOTION: QV_POINTER_FIELDS(xmotion); return 1;
    case QV_CAT_VIRTUAL: QV_POINTER_FIELDS(xvirtual); return 1;
    case QV_CAT_CROSSING: QV_POINTER_FIELDS(xcrossing); return 1;
    default: return 0;
    }
#undef QV_POINTER_FIELDS
}

/* The second window field ("window") of the structure events, or NULL. */
static Window *StructureWindowOf(XEvent *e, int category) {
    switch (category) {
    case QV_CAT_CREATE: return &((XCreateWindowEvent *)e)->window;
    case QV_CAT_DESTROY: return &e->xdestroywindow.window;
    case QV_CAT_UNMAP: return &e->xunmap.window;
    case QV_CAT_MAP: return &e->xmap.window;
    case QV_CAT_REPARENT: return &e->xreparent.window;
    case QV_CAT_CONFIGURE: return &e->xconfigure.window;
    case QV_CAT_GRAVITY: return &((XGravityEvent *)e)->window;
    case QV_CAT_CIRCULATE: return &((XCirculateEvent *)e)->window;
    default: return NULL;
    }
}

/* The window of a path name or a window id of the application, or NULL
 * with the error. */
static QvWindow *NameOrId(LangInterp *interp, QvWindow *mainWin, const char *text) {
    if (text[0] == '.') return Qv_NameToWindow(interp, text, mainWin);
    char *end;
    unsigned long id = strtoul(text, &end, 0);
    if (text[0] == '\0' || *end != '\0' || isspace((unsigned char)text[0]) || text[0] == '-') {
        Zel_AppendToResult(interp, "bad window name/identifier \"", text, "\"", NULL);
        return NULL;
    }
    QvWindow *win = Qv_IdToWindow(mainWin->display, (Window)id);
    if (win == NULL || win->mainPtr != mainWin->mainPtr) {
        Zel_AppendToResult(interp, "window id \"", text, "\" doesn't exist in this application", NULL);
        return NULL;
    }
    return win;
}

/* The key of a keysym and the state bits its position on the key needs:
 * Shift for the odd positions, Mode_switch for positions 2 and 3. */
static KeyCode KeyOfKeysym(QvWindow *win, KeySym keysym, unsigned int *stateBits) {
    KeyCode code = XKeysymToKeycode(win->display, keysym);
    *stateBits = 0;
    if (code == 0) return 0;
    for (int i = 0; i < 4; i++) {
        if (XKeycodeToKeysym(win->display, code, i) != keysym) continue;
        if (i & 1) *stateBits |= ShiftMask;
        if (i & 2) {
            if (win->dispPtr->bindInfoStale) ScanKeyboardModifiers(win->dispPtr);
            *stateBits |= win->dispPtr->modeModMask;
        }
        break;
    }
    return code;
}

/* Fills the event of a cleared record from its parsed pattern (step one
 * of generate). */
static void BuildEvent(Generate *g, const QvPattern *pat) {
    XEvent *e = &g->event;
    QvWindow *win = g->win;
    /* the event is clear already: the whole record was */
    e->type = pat->eventType;
    e->xany.serial = NextRequest(win->display);
    e->xany.send_event = False;
    e->xany.display = win->display;
    e->xany.window = win->window;
    PointerFields f = {};
    if (g->category != QV_CAT_CROSSING && PointerFieldsOf(e, g->category, &f)) *f.state = (unsigned)pat->needMods;
    if (g->category == QV_CAT_KEY && pat->detail.keysym != NoSymbol) {
        unsigned int bits;
        KeyCode code = KeyOfKeysym(win, pat->detail.keysym, &bits);
        e->xkey.keycode = code;
        e->xkey.state |= bits;
    } else if (g->category == QV_CAT_BUTTON) {
        e->xbutton.button = (unsigned int)pat->detail.button;
    } else if (g->category == QV_CAT_VIRTUAL) {
        e->xvirtual.name = pat->detail.name;
    }
    Window *structureWindow = StructureWindowOf(e, g->category);
    if (structureWindow != NULL) *structureWindow = win->window;
}

/* ---- the options of generate, one procedure each ---- */

typedef int OptionProc(Generate *g, Arg value);

static const char *Text(Arg value) { return LangValueToString(value); }

/* The window of generate's window argument.  A widget of the application
 * is looked up by its path name directly, without making its text first
 * (every generate names one); anything else goes by its text. */
static QvWindow *GenerateWindow(LangInterp *interp, QvWindow *mainWin, Arg value) {
    LangCommandRecord *rec = LangValueToRecord(value, NULL, 0);
    QvWindow *win = rec != NULL && rec->interp != NULL ? rec->qvwin : NULL;
    if (win != NULL && win->pathName != NULL && win->mainPtr == mainWin->mainPtr)
        return Qv_NameToWindow(interp, win->pathName, mainWin);
    return NameOrId(interp, mainWin, Text(value));
}

static int GetWindowId(Generate *g, Arg value, Window *out) {
    QvWindow *win = NameOrId(g->interp, g->mainWin, Text(value));
    if (win == NULL) return ZEL_ERROR;
    *out = win->window;
    return ZEL_OK;
}

static int GetPixels(Generate *g, Arg value, int *out) { return Qv_GetPixels(g->interp, g->win, Text(value), out); }

/* A name of the map, or the error. */
static int GetState(Generate *g, const char *option, const QvStateMap *map, Arg value, int *out) {
    int number = QvFindStateNum(g->interp, option, map, Text(value));
    if (number < 0) return ZEL_ERROR;
    *out = number;
    return ZEL_OK;
}

static int OptWhen(Generate *g, Arg value) {
    const char *text = Text(value);
    for (int i = 0; i < int(std::size(whenPositions)); i++) {
        if (strcmp(text, whenPositions[i].name) != 0) continue;
        g->position = whenPositions[i].position;
        return ZEL_OK;
    }
    Zel_AppendToResult(g->interp, "bad position \"", text, "\": should be now, head, mark, tail", NULL);
    return ZEL_ERROR;
}

static int OptAbove(Generate *g, Arg value) { return GetWindowId(g, value, &g->event.xconfigure.above); }

static int OptBorderWidth(Generate *g, Arg value) {
    int *field = g->category == QV_CAT_CREATE ? &((XCreateWindowEvent *)&g->event)->border_width
                                              : &g->event.xconfigure.border_width;
    return GetPixels(g, value, field);
}

static int OptButton(Generate *g, Arg value) {
    int number;
    if (Zel_ArgToInt(g->interp, value, &number) != ZEL_OK) return ZEL_ERROR;
    g->event.xbutton.button = (unsigned int)number;
    return ZEL_OK;
}

static int OptCount(Generate *g, Arg value) { return Zel_ArgToInt(g->interp, value, &g->event.xexpose.count); }

static int OptDetail(Generate *g, Arg value) {
    int *field = g->category == QV_CAT_FOCUS ? &g->event.xfocus.detail : &g->event.xcrossing.detail;
    return GetState(g, "-detail", notifyDetail, value, field);
}

static int OptFocus(Generate *g, Arg value) { return Zel_ArgToBoolean(g->interp, value, &g->event.xcrossing.focus); }

static int OptHeight(Generate *g, Arg value) {
    int *field = g->category == QV_CAT_EXPOSE ? &g->event.xexpose.height : &g->event.xconfigure.height;
    return GetPixels(g, value, field);
}

static int OptKeycode(Generate *g, Arg value) {
    int number;
    if (Zel_ArgToInt(g->interp, value, &number) != ZEL_OK) return ZEL_ERROR;
    g->event.xkey.keycode = (unsigned int)number;
    return ZEL_OK;
}

static int OptKeysym(Generate *g, Arg value) {
    const char *text = Text(value);
    KeySym keysym = QvStringToKeysym(text);
    if (keysym == NoSymbol) {
        Zel_AppendToResult(g->interp, "unknown keysym \"", text, "\"", NULL);
        return ZEL_ERROR;
    }
    unsigned int bits;
    KeyCode code = KeyOfKeysym(g->win, keysym, &bits);
    if (code == 0) {
        Zel_AppendToResult(g->interp, "no keycode for keysym \"", text, "\"", NULL);
        return ZEL_ERROR;
    }
    g->event.xkey.keycode = code;
    g->event.xkey.state |= bits;
    return ZEL_OK;
}

static int OptMode(Generate *g, Arg value) {
    int *field = g->category == QV_CAT_FOCUS ? &g->event.xfocus.mode : &g->event.xcrossing.mode;
    return GetState(g, "-mode", notifyMode, value, field);
}

static int OptOverride(Generate *g, Arg value) {
    XEvent *e = &g->event;
    Bool *field = g->category == QV_CAT_CREATE ? &((XCreateWindowEvent *)e)->override_redirect
                : g->category == QV_CAT_MAP    ? &e->xmap.override_redirect
                : g->category == QV_CAT_REPARENT ? &e->xreparent.override_redirect
                                               : &e->xconfigure.override_redirect;
    return Zel_ArgToBoolean(g->interp, value, field);
}

static int OptPlace(Generate *g, Arg value) {
    return GetState(g, "-place", circPlace, value, &((XCirculateEvent *)&g->event)->place);
}

static int OptRoot(Generate *g, Arg value) {
    PointerFields f = {};
    PointerFieldsOf(&g->event, g->category, &f);
    return GetWindowId(g, value, f.root);
}

static int OptRootX(Generate *g, Arg value) {
    PointerFields f = {};
    PointerFieldsOf(&g->event, g->category, &f);
    return GetPixels(g, value, f.xRoot);
}

static int OptRootY(Generate *g, Arg value) {
    PointerFields f = {};
    PointerFieldsOf(&g->event, g->category, &f);
    return GetPixels(g, value, f.yRoot);
}

static int OptSendEvent(Generate *g, Arg value) {
    if (isdigit((unsigned char)Text(value)[0])) return Zel_ArgToInt(g->interp, value, &g->event.xany.send_event);
    return Zel_ArgToBoolean(g->interp, value, &g->event.xany.send_event);
}

static int OptSerial(Generate *g, Arg value) {
    long number;
    if (Zel_ValueGetLong(g->interp, value, &number) != ZEL_OK) return ZEL_ERROR;
    g->event.xany.serial = (unsigned long)number;
    return ZEL_OK;
}

static int OptState(Generate *g, Arg value) {
    if (g->category == QV_CAT_VISIBILITY) return GetState(g, "-state", visNotify, value, &g->event.xvisibility.state);
    int number;
    if (Zel_ArgToInt(g->interp, value, &number) != ZEL_OK) return ZEL_ERROR;
    PointerFields f = {};
    PointerFieldsOf(&g->event, g->category, &f);
    *f.state = (unsigned int)number;
    return ZEL_OK;
}

static int OptSubwindow(Generate *g, Arg value) {
    PointerFields f = {};
    PointerFieldsOf(&g->event, g->category, &f);
    return GetWindowId(g, value, f.subwindow);
}

static int OptTime(Generate *g, Arg value) {
    long number;
    if (Zel_ValueGetLong(g->interp, value, &number) != ZEL_OK) return ZEL_ERROR;
    PointerFields f = {};
    if (g->category == QV_CAT_PROPERTY)
        g->event.xproperty.time = (Time)number;
    else if (PointerFieldsOf(&g->event, g->category, &f))
        *f.time = (Time)number;
    return ZEL_OK;
}

static int OptWidth(Generate *g, Arg value) {
    int *field = g->category == QV_CAT_EXPOSE ? &g->event.xexpose.width
               : g->category == QV_CAT_CREATE ? &((XCreateWindowEvent *)&g->event)->width
                                              : &g->event.xconfigure.width;
    return GetPixels(g, value, field);
}

static int OptWindow(Generate *g, Arg value) {
    return GetWindowId(g, value, StructureWindowOf(&g->event, g->category));
}

/* -x and -y: the position in the event's own layout; on pointer events the
 * root position follows from the window's. */
static int OptXY(Generate *g, Arg value, int wantY) {
    int number;
    if (GetPixels(g, value, &number) != ZEL_OK) return ZEL_ERROR;
    XEvent *e = &g->event;
    PointerFields f = {};
    if (PointerFieldsOf(e, g->category, &f)) {
        int rootX, rootY;
        Qv_GetRootCoords(g->win, &rootX, &rootY);
        *(wantY ? f.y : f.x) = number;
        *(wantY ? f.yRoot : f.xRoot) = number + (wantY ? rootY : rootX);
    } else if (g->category == QV_CAT_EXPOSE) {
        *(wantY ? &e->xexpose.y : &e->xexpose.x) = number;
    } else if (g->category == QV_CAT_CREATE) {
        XCreateWindowEvent *c = (XCreateWindowEvent *)e;
        *(wantY ? &c->y : &c->x) = number;
    } else if (g->category == QV_CAT_GRAVITY) {
        XGravityEvent *gr = (XGravityEvent *)e;
        *(wantY ? &gr->y : &gr->x) = number;
    } else if (g->category == QV_CAT_REPARENT) {
        *(wantY ? &e->xreparent.y : &e->xreparent.x) = number;
    } else {
        *(wantY ? &e->xconfigure.y : &e->xconfigure.x) = number;
    }
    return ZEL_OK;
}

static int OptX(Generate *g, Arg value) { return OptXY(g, value, 0); }
static int OptY(Generate *g, Arg value) { return OptXY(g, value, 1); }

#define C(cat) (1u << (cat))
#define POINTER_CATS (C(QV_CAT_KEY) | C(QV_CAT_BUTTON) | C(QV_CAT_MOTION) | C(QV_CAT_VIRTUAL) | C(QV_CAT_CROSSING))
#define INPUT_CATS (C(QV_CAT_KEY) | C(QV_CAT_BUTTON) | C(QV_CAT_MOTION) | C(QV_CAT_VIRTUAL))
#define STRUCTURE_CATS                                                                                         \
    (C(QV_CAT_CREATE) | C(QV_CAT_DESTROY) | C(QV_CAT_UNMAP) | C(QV_CAT_MAP) | C(QV_CAT_REPARENT) |            \
     C(QV_CAT_CONFIGURE) | C(QV_CAT_GRAVITY) | C(QV_CAT_CIRCULATE))
#define ALL_CATS 0xffffffffu

/* The options: name (compared exactly), the event categories it applies
 * to, and its procedure. */
static const struct {
    const char *name;
    unsigned int categories;
    OptionProc *apply;
} eventOptions[] = {
    {"-when", ALL_CATS, OptWhen},
    {"-above", C(QV_CAT_CONFIGURE), OptAbove},
    {"-borderwidth", C(QV_CAT_CREATE) | C(QV_CAT_CONFIGURE), OptBorderWidth},
    {"-button", C(QV_CAT_BUTTON), OptButton},
    {"-count", C(QV_CAT_EXPOSE), OptCount},
    {"-detail", C(QV_CAT_FOCUS) | C(QV_CAT_CROSSING), OptDetail},
    {"-focus", C(QV_CAT_CROSSING), OptFocus},
    {"-height", C(QV_CAT_EXPOSE) | C(QV_CAT_CONFIGURE), OptHeight},
    {"-keycode", C(QV_CAT_KEY), OptKeycode},
    {"-keysym", C(QV_CAT_KEY), OptKeysym},
    {"-mode", C(QV_CAT_CROSSING) | C(QV_CAT_FOCUS), OptMode},
    {"-override", C(QV_CAT_CREATE) | C(QV_CAT_MAP) | C(QV_CAT_REPARENT) | C(QV_CAT_CONFIGURE), OptOverride},
    {"-place", C(QV_CAT_CIRCULATE), OptPlace},
    {"-root", POINTER_CATS, OptRoot},
    {"-rootx", POINTER_CATS, OptRootX},
    {"-rooty", POINTER_CATS, OptRootY},
    {"-sendevent", ALL_CATS, OptSendEvent},
    {"-serial", ALL_CATS, OptSerial},
    {"-state", POINTER_CATS | C(QV_CAT_VISIBILITY), OptState},
    {"-subwindow", POINTER_CATS, OptSubwindow},
    {"-time", POINTER_CATS | C(QV_CAT_PROPERTY), OptTime},
    {"-width", C(QV_CAT_EXPOSE) | C(QV_CAT_CREATE) | C(QV_CAT_CONFIGURE), OptWidth},
    {"-window", STRUCTURE_CATS, OptWindow},
    {"-x", POINTER_CATS | C(QV_CAT_EXPOSE) | C(QV_CAT_CREATE) | C(QV_CAT_CONFIGURE) | C(QV_CAT_GRAVITY) |
               C(QV_CAT_REPARENT), OptX},
    {"-y", POINTER_CATS | C(QV_CAT_EXPOSE) | C(QV_CAT_CREATE) | C(QV_CAT_CONFIGURE) | C(QV_CAT_GRAVITY) |
               C(QV_CAT_REPARENT), OptY},
};

/* Applies one option, or gives the error for an option the event does not
 * take. */
static int ApplyOption(Generate *g, const char *eventWord, const char *option, Arg value) {
    for (int i = 0; i < int(std::size(eventOptions)); i++) {
        if (strcmp(option, eventOptions[i].name) != 0) continue;
        if (!(eventOptions[i].categories & C(g->category))) break;
        return eventOptions[i].apply(g, value);
    }
    Zel_AppendToResult(g->interp, "bad option to ", eventWord, " event: \"", option, "\"", NULL);
    return ZEL_ERROR;
}

/* The description generate parsed last, with its pattern: scripts
 * generate the same event again and again, and parsing depends on the
 * text alone. */
static struct {
    char text[64]; /* "" for none */
    QvPattern pat;
} lastGenerated;

/* Parses the one event description of generate into *pat. */
static int ParseGenerated(LangInterp *interp, const char *text, QvPattern *pat) {
    if (lastGenerated.text[0] != '\0' && strcmp(text, lastGenerated.text) == 0) {
        *pat = lastGenerated.pat;
        return ZEL_OK;
    }
    unsigned long mask = 0;
    const char *p = text;
    int count = QvParseEventDescription(interp, &p, pat, &mask);
    if (count == 0) return ZEL_ERROR;
    if (count != 1) {
        Zel_AppendToResult(interp, "Double or Triple modifier not allowed", NULL);
        return ZEL_ERROR;
    }
    while (isspace((unsigned char)*p)) p++;
    if (*p != '\0') {
        Zel_AppendToResult(interp, "only one event specification allowed", NULL);
        return ZEL_ERROR;
    }
    size_t length = strlen(text);
    if (length > 0 && length < sizeof lastGenerated.text) {
        memcpy(lastGenerated.text, text, length + 1);
        lastGenerated.pat = *pat;
    }
    return ZEL_OK;
}

/* A clear generate record for the application, dispatching at once. */
static void StartGenerate(Generate *g, LangInterp *interp, QvWindow *mainWin) {
    memset(g, 0, sizeof *g);
    g->interp = interp;
    g->mainWin = mainWin;
    g->position = WHEN_NOW;
}

/* generate window event ?option value ...?: argv holds the words from the
 * window on. */
static int HandleEventGenerate(LangInterp *interp, QvWindow *mainWin, int argc, Arg *argv) {
    Generate g;
    StartGenerate(&g, interp, mainWin);
    g.win = GenerateWindow(interp, mainWin, argv[0]);
    if (g.win == NULL) return ZEL_ERROR;
    const char *eventWord = Text(argv[1]);
    QvPattern pat;
    if (ParseGenerated(interp, eventWord, &pat) != ZEL_OK) return ZEL_ERROR;
    if ((argc - 2) % 2 == 1) {
        Zel_AppendToResult(interp, "value for \"", Text(argv[argc - 1]), "\" missing", NULL);
        return ZEL_ERROR;
    }
    g.category = QvEventCategory(pat.eventType);
    BuildEvent(&g, &pat);
    for (int i = 2; i < argc; i += 2)
        if (ApplyOption(&g, eventWord, Text(argv[i]), argv[i + 1]) != ZEL_OK) return ZEL_ERROR;
    if (g.position == WHEN_NOW)
        Qv_HandleEvent(&g.event);
    else
        Qv_QueueWindowEvent(&g.event, g.position);
    Zel_ResetResult(interp);
    return ZEL_OK;
}

/*
 * generate window event, without options, as the command frame asks for
 * it when the call is nothing more: win is the window of the widget the
 * call names and text the event description.  Dispatches the event at
 * once as the command would and returns 1 with the result reset; returns 0,
 * having done nothing and left the result as it was, when the call must go
 * the general way: the application is gone, the window is no longer its
 * window of that name, or the description is not the one generate parsed
 * last (parsing is the general way's, with its messages).
 */
int QvGenerateQuick(LangInterp *interp, QvWindow *mainWin, QvWindow *win, const char *text) {
    if (TableOf(mainWin) == NULL || win->pathName == NULL || win->mainPtr != mainWin->mainPtr) return 0;
    if (lastGenerated.text[0] == '\0' || strcmp(text, lastGenerated.text) != 0) return 0;
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&mainWin->mainPtr->nameTable, win->pathName);
    if (hPtr == NULL || (QvWindow *)Zel_GetHashValue(hPtr) != win) return 0;
    Generate g;
    StartGenerate(&g, interp, mainWin);
    g.win = win;
    g.category = QvEventCategory(lastGenerated.pat.eventType);
    BuildEvent(&g, &lastGenerated.pat);
    Qv_HandleEvent(&g.event);
    Zel_ResetResult(interp);
    return 1;
}

/* ---- the command ---- */

typedef int SubcommandProc(LangInterp *interp, QvWindow *mainWin, QvVirtualEventTable *vetPtr, int argc,
                           Arg *argv);

static int EventAdd(LangInterp *interp, QvWindow *, QvVirtualEventTable *vetPtr, int argc, Arg *argv) {
    const char *name = Text(argv[2]);
    for (int i = 3; i < argc; i++)
        if (CreateVirtualEvent(interp, vetPtr, name, Text(argv[i])) != ZEL_OK) return ZEL_ERROR;
    return ZEL_OK;
}

static int EventDelete(LangInterp *interp, QvWindow *, QvVirtualEventTable *vetPtr, int argc, Arg *argv) {
    const char *name = Text(argv[2]);
    if (argc == 3) return DeleteVirtualEvent(interp, vetPtr, name, NULL);
    for (int i = 3; i < argc; i++)
        if (DeleteVirtualEvent(interp, vetPtr, name, Text(argv[i])) != ZEL_OK) return ZEL_ERROR;
    return ZEL_OK;
}

static int EventGenerate(LangInterp *interp, QvWindow *mainWin, QvVirtualEventTable *, int argc, Arg *argv) {
    return HandleEventGenerate(interp, mainWin, argc - 2, argv + 2);
}

static int EventInfo(LangInterp *interp, QvWindow *, QvVirtualEventTable *vetPtr, int argc, Arg *argv) {
    if (argc == 2) {
        GetAllVirtualEvents(interp, vetPtr);
        return ZEL_OK;
    }
    return GetVirtualEventInfo(interp, vetPtr, Text(argv[2]));
}

/* The subcommands in matching order, with their word counts (-1: no
 * limit) and usage texts. */
static const struct {
    const char *name;
    SubcommandProc *proc;
    int minArgs, maxArgs;
    const char *usage;
} subcommands[] = {
    {"add", EventAdd, 4, -1, "add virtual sequence ?sequence ...?"},
    {"delete", EventDelete, 3, -1, "delete virtual ?sequence sequence ...?"},
    {"generate", EventGenerate, 4, -1, "generate window event ?options?"},
    {"info", EventInfo, 2, 3, "info ?virtual?"},
};

static int WrongArgs(LangInterp *interp, Arg word, const char *usage) {
    Zel_WrongArgsMessage(interp, 1, &word, usage);
    return ZEL_ERROR;
}

/*
 * event add|delete|generate|info ...: defines, deletes and lists the
 * application's virtual events and synthesises events.  Client data: the
 * application's main window.
 */
int Qv_EventCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *mainWin = (QvWindow *)clientData;
    if (argc < 2) return WrongArgs(interp, argv[0], "option ?arg1?");
    const char *option = Text(argv[1]);
    for (int i = 0; i < int(std::size(subcommands)); i++) {
        if (!QvWordIsPrefix(option, subcommands[i].name, 1)) continue;
        if (argc < subcommands[i].minArgs || (subcommands[i].maxArgs >= 0 && argc > subcommands[i].maxArgs))
            return WrongArgs(interp, argv[0], subcommands[i].usage);
        QvVirtualEventTable *vetPtr = TableOf(mainWin);
        if (vetPtr == NULL) {
            Zel_AppendToResult(interp, "can't invoke \"", Text(argv[0]),
                               "\" command:  application has been destroyed", NULL);
            return ZEL_ERROR;
        }
        return subcommands[i].proc(interp, mainWin, vetPtr, argc, argv);
    }
    Zel_AppendToResult(interp, "bad option \"", option, "\": should be add, delete, generate, info", NULL);
    return ZEL_ERROR;
}
