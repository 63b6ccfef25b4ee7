/*
 * Item bindings and the current item.  The canvas keeps its own binding
 * table, whose objects are tag uids and item records; input reaching the
 * window picks the topmost item under the pointer as "current", with
 * Leave and Enter events made up for the items it changes between, and
 * is delivered to the bindings of "all", the item's tags and the item.
 * Bound callbacks may delete items or the canvas: the record is preserved
 * for the whole handler and every step looks again at what survived.
 */
#include <string.h>
#include "canvasInt.h"

/* The events a binding on an item may ask for. */
#define ITEM_EVENT_MASK                                                                                       \
    (KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask | \
     PointerMotionMask | Button1MotionMask | (Button1MotionMask << 1) | (Button1MotionMask << 2) |           \
     (Button1MotionMask << 3) | (Button1MotionMask << 4) | (Button1MotionMask << 5) | VirtualEventMask)
#define ANY_BUTTON_MASK 0x1F00

/* "bind tagOrId ?sequence? ?command?". */
int CanvasBindCmd(CanvasWidget *canvas, LangInterp *interp, int argc, Arg *argv) {
    const char *tagOrId = LangValueToString(argv[2]);
    void *object;
    int id;
    if (CanvasParseId(tagOrId, &id)) {
        QvCanvasItem *item = CanvasItemOfId(canvas, id);
        if (item == NULL) {
            Zel_AppendToResult(interp, "item \"", tagOrId, "\" doesn't exist", (char *)NULL);
            return ZEL_ERROR;
        }
        object = item;
    } else {
        object = (void *)Qv_InternString(tagOrId);
    }
    if (canvas->bindingTable == NULL) canvas->bindingTable = Qv_CreateBindingTable(interp);
    Qv_BindingTable table = canvas->bindingTable;
    if (argc == 3) {
        Qv_GetAllBindings(interp, table, object);
        return ZEL_OK;
    }
    const char *sequence = LangValueToString(argv[3]);
    if (argc == 4) {
        Arg command = Qv_GetBinding(interp, table, object, sequence);
        if (command == NULL) return ZEL_ERROR;
        Zel_SetResultArg(interp, command);
        Zel_ValueRefDecr(command); /* the result holds its own reference */
        return ZEL_OK;
    }
    const char *text = LangValueToString(argv[4]);
    if (*text == '\0') return Qv_DeleteBinding(interp, table, object, sequence);
    Arg command = argv[4];
    int append = *text == '+';
    if (append) command = LangNewStringValue(text + 1);
    unsigned long mask = Qv_CreateBinding(interp, table, object, sequence, command, append);
    if (append) Zel_ValueRefDecr(command);
    if (mask == 0) return ZEL_ERROR;
    if (mask & ~(unsigned long)ITEM_EVENT_MASK) {
        Qv_DeleteBinding(interp, table, object, sequence);
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp,
                           "requested illegal events; only key, button, motion, enter, leave, and virtual events "
                           "may be used",
                           (char *)NULL);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/* Runs the bindings of the current item (the focus item for keys). */
static void CanvasDoItemEvent(CanvasWidget *canvas, XEvent *eventPtr) {
    if (canvas->bindingTable == NULL) return;
    QvCanvasItem *item = canvas->currentItemPtr;
    if (eventPtr->type == KeyPress || eventPtr->type == KeyRelease) item = canvas->textInfo.focusItemPtr;
    if (item == NULL || canvas->head.window == NULL) return;
    void *staticObjects[3];
    int count = item->numTags + 2;
    void **objects = count <= 3 ? staticObjects : (void **)Zel_MemAlloc((long)count * (long)sizeof(void *));
    objects[0] = (void *)canvasAllUid;
    for (int i = 0; i < item->numTags; i++) objects[i + 1] = (void *)item->tagPtr[i];
    objects[count - 1] = item;
    Qv_BindEvent(canvas->bindingTable, eventPtr, canvas->head.window, count, objects);
    if (objects != staticObjects) Zel_MemFree(objects);
}

/* The topmost item within -closeenough of the point, or NULL. */
static QvCanvasItem *CanvasFindClosest(CanvasWidget *canvas, double *point) {
    double halo = canvas->closeEnough;
    int x1 = QvClassicToInt(point[0] - halo), y1 = QvClassicToInt(point[1] - halo);
    int x2 = QvClassicToInt(point[0] + halo), y2 = QvClassicToInt(point[1] + halo);
    QvCanvasItem *best = NULL;
    for (QvCanvasItem *item = canvas->firstItemPtr; item != NULL; item = item->nextPtr) {
        if (item->x1 > x2 || item->x2 < x1 || item->y1 > y2 || item->y2 < y1) continue;
        if (item->typePtr->pointProc(canvas, item, point) <= halo) best = item;
    }
    return best;
}

/* The current item's bindings for a made-up crossing event of type. */
static void DeliverCrossing(CanvasWidget *canvas, int type) {
    XEvent event;
    QvClassicPickCrossing(&canvas->pickEvent, type, &event);
    CanvasDoItemEvent(canvas, &event);
}

/* Finds the item under the pick event (remembering eventPtr as the pick
 * event first, unless it is that event) and makes it current: Leave to the
 * old item, the "current" tag moved, Enter to the new one.  With a button
 * down the old item stays current (the grab).  The bindings run may delete
 * items or destroy the canvas: the caller holds the record; every step
 * looks again at the fields. */
void CanvasPickCurrentItem(CanvasWidget *canvas, XEvent *eventPtr) {
    int buttonDown = canvas->state & ANY_BUTTON_MASK;
    if (!buttonDown) canvas->flags &= ~CANVAS_LEFT_GRABBED_ITEM;
    if (eventPtr != &canvas->pickEvent) QvClassicRememberPick(&canvas->pickEvent, eventPtr);
    if (canvas->flags & CANVAS_REPICK_IN_PROGRESS) return;
    double point[2] = {(double)canvas->pickEvent.xcrossing.x + canvas->xOrigin,
                       (double)canvas->pickEvent.xcrossing.y + canvas->yOrigin};
    canvas->newCurrentPtr = canvas->pickEvent.type == LeaveNotify ? NULL : CanvasFindClosest(canvas, point);
    if (canvas->newCurrentPtr == canvas->currentItemPtr && !(canvas->flags & CANVAS_LEFT_GRABBED_ITEM)) return;
    if (canvas->newCurrentPtr != canvas->currentItemPtr && canvas->currentItemPtr != NULL &&
        !(canvas->flags & CANVAS_LEFT_GRABBED_ITEM)) {
        QvCanvasItem *item = canvas->currentItemPtr;
        canvas->flags |= CANVAS_REPICK_IN_PROGRESS;
        DeliverCrossing(canvas, LeaveNotify);
        canvas->flags &= ~CANVAS_REPICK_IN_PROGRESS;
        if (item == canvas->currentItemPtr && !buttonDown) CanvasRemoveTag(item, canvasCurrentUid, 0);
    }
    if (canvas->newCurrentPtr != canvas->currentItemPtr && buttonDown) {
        canvas->flags |= CANVAS_LEFT_GRABBED_ITEM;
        return;
    }
    canvas->flags &= ~CANVAS_LEFT_GRABBED_ITEM;
    canvas->currentItemPtr = canvas->newCurrentPtr;
    if (canvas->currentItemPtr != NULL) {
        CanvasAddTagOrId(canvas->head.interp, canvas->currentItemPtr, canvasCurrentUid);
        DeliverCrossing(canvas, EnterNotify);
    }
}

/* The button mask of an event's button, 0 beyond button 5. */
static int ButtonMask(unsigned int button) {
    return button >= 1 && button <= 5 ? (int)(Button1Mask << (button - 1)) : 0;
}

/* The handler of the input events item bindings ask for: repicks where
 * the event moves the pointer or changes the buttons, then runs the
 * current (or focus) item's bindings.  The record is held throughout. */
void CanvasBindProc(void *clientData, XEvent *eventPtr) {
    CanvasWidget *canvas = (CanvasWidget *)clientData;
    Zel_Preserve(canvas);
    switch (eventPtr->type) {
    case ButtonPress:
        canvas->state = (int)eventPtr->xbutton.state;
        CanvasPickCurrentItem(canvas, eventPtr);
        canvas->state |= ButtonMask(eventPtr->xbutton.button);
        CanvasDoItemEvent(canvas, eventPtr);
        break;
    case ButtonRelease: {
        canvas->state = (int)eventPtr->xbutton.state;
        CanvasDoItemEvent(canvas, eventPtr);
        unsigned int saved = eventPtr->xbutton.state;
        eventPtr->xbutton.state &= ~(unsigned int)ButtonMask(eventPtr->xbutton.button);
        canvas->state = (int)eventPtr->xbutton.state;
        CanvasPickCurrentItem(canvas, eventPtr);
        eventPtr->xbutton.state = saved;
        break;
    }
    case EnterNotify:
    case LeaveNotify:
        canvas->state = (int)eventPtr->xcrossing.state;
        CanvasPickCurrentItem(canvas, eventPtr);
        break;
    case MotionNotify:
        canvas->state = (int)eventPtr->xmotion.state;
        CanvasPickCurrentItem(canvas, eventPtr);
        CanvasDoItemEvent(canvas, eventPtr);
        break;
    default: CanvasDoItemEvent(canvas, eventPtr); break;
    }
    Zel_Release(canvas);
}
