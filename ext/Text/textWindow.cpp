/*
 * Embedded windows: segments of size 1 that hold another widget's window
 * among the characters.  The text is that window's geometry manager: the
 * window's requested size goes into the row layout, drawing the row
 * places and maps it, and once no row shows it any more it is unmapped at
 * idle time.  A -create callback makes the window when its row is first
 * laid out without one: the layout queues it for idle time, since a
 * callback that edits the text would free the lines being laid out.
 */
#include <stddef.h>
#include <string.h>
#include "textInt.h"

#define W(field) ((int)offsetof(QvTextEmbWindow, field))
static Qv_ConfigSpec EmbWinConfigSpecs[] = {
    {QV_OPT_CUSTOM, "-align", NULL, NULL, "center", W(align), QV_OPTF_NO_DEFAULT, &qvTextAlignOption},
    {QV_OPT_CALLBACK, "-create", NULL, NULL, NULL, W(create), QV_OPTF_NO_DEFAULT | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_INT, "-padx", NULL, NULL, "0", W(padX), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_INT, "-pady", NULL, NULL, "0", W(padY), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_BOOLEAN, "-stretch", NULL, NULL, "0", W(stretch), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_WINDOW, "-window", NULL, NULL, NULL, W(qvWin), QV_OPTF_NO_DEFAULT | QV_OPTF_NULL_OK, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

#define STRUCTURE_MASK StructureNotifyMask

static void EmbWinGeomRequest(void *clientData, QvWindow *win);
static void EmbWinGeomLost(void *clientData, QvWindow *win);
static const Qv_GeomMgr TextGeomMgr = {"text", EmbWinGeomRequest, EmbWinGeomLost};

static void EmbWinStructureHandler(void *clientData, XEvent *eventPtr);
static void EmbWinUnmapLater(void *clientData);
static void EmbWinCreateLater(void *clientData);

/* The segment's place changed: its row is laid out again. */
static void SegmentChanged(QvTextSegment *segPtr) {
    QvTextEmbWindow *ewPtr = &segPtr->body.ew;
    if (ewPtr->linePtr == NULL) return;
    QvTextIndex index;
    index.tree = ewPtr->textPtr->tree;
    index.linePtr = ewPtr->linePtr;
    index.charIndex = QvTextSegmentOffset(segPtr, ewPtr->linePtr);
    QvTextRangeChanged(ewPtr->textPtr, &index, &index);
}

/* Takes the window off the screen: unmapped when the text is its parent,
 * else no longer kept in place.  Unmapping runs its <Unmap> bindings. */
static void UnmapEmbedded(TextWidget *textPtr, QvWindow *win) {
    if (win->parentPtr == textPtr->head.window)
        Qv_UnmapWindow(win);
    else
        Qv_UnmaintainGeometry(win, textPtr->head.window);
}

/* 1 while the segment is in a living text: a deleted segment is marked
 * gone until the last hold on it ends. */
static int SegmentLive(QvTextSegment *segPtr) {
    return segPtr->body.ew.createQueued >= 0 && segPtr->body.ew.textPtr->head.window != NULL;
}

/* Forgets the window: table entry and structure handler. */
static void ForgetWindow(QvTextSegment *segPtr) {
    QvTextEmbWindow *ewPtr = &segPtr->body.ew;
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&ewPtr->textPtr->windowTable, ewPtr->qvWin->pathName);
    if (hPtr != NULL && Zel_GetHashValue(hPtr) == segPtr) Zel_DeleteHashEntry(hPtr);
    Qv_DeleteEventHandler(ewPtr->qvWin, STRUCTURE_MASK, EmbWinStructureHandler, segPtr);
}

/* Lets go of the segment's window: no manager, no handler, off the
 * screen.  The segment holds no window before the <Unmap> bindings run,
 * so that one deleting the segment does not destroy the window too. */
static void GiveUpWindow(QvTextSegment *segPtr, int clearManager) {
    QvTextEmbWindow *ewPtr = &segPtr->body.ew;
    QvWindow *win = ewPtr->qvWin;
    ForgetWindow(segPtr);
    Zel_CancelIdleCall(EmbWinUnmapLater, segPtr);
    if (clearManager) Qv_ManageGeometry(win, NULL, NULL);
    ewPtr->qvWin = NULL;
    UnmapEmbedded(ewPtr->textPtr, win);
}

/* 1 when win may be embedded: a child of the text window or of one of its
 * ancestors below the top-level, itself neither a top-level, the text nor
 * one of the text's ancestors. */
static int CanEmbed(QvWindow *textWin, QvWindow *win) {
    if (win == textWin || (win->flags & QV_TOP_LEVEL)) return 0;
    for (QvWindow *ancestor = textWin;; ancestor = ancestor->parentPtr) {
        if (ancestor == win) return 0; /* a window holding the text cannot show inside it */
        if (ancestor == win->parentPtr) return 1;
        if (ancestor->flags & QV_TOP_LEVEL || ancestor->parentPtr == NULL) return 0;
    }
}

/* Why win can no longer be embedded by the segment, NULL when it can. */
static const char *EmbedObstacle(QvTextSegment *segPtr, QvWindow *win) {
    if (segPtr->body.ew.textPtr->head.window == NULL) return "the text was destroyed";
    if (segPtr->body.ew.createQueued < 0) return "its place in the text was deleted";
    if (win->flags & QV_ALREADY_DEAD) return "the window was destroyed";
    if (segPtr->body.ew.qvWin != NULL) return "another window took its place";
    return NULL;
}

/* A copy of a window's path name, to free with Zel_MemFree: the name goes
 * with the window when a binding destroys it. */
static char *CopyName(QvWindow *win) {
    char *copy = (char *)Zel_MemAlloc((int)strlen(win->pathName) + 1);
    strcpy(copy, win->pathName);
    return copy;
}

/* The message of an embedding that a binding undid. */
static void EmbedUndone(LangInterp *interp, const char *name, const char *obstacle) {
    if (interp != NULL) Zel_AppendToResult(interp, "can't embed ", name, ": ", obstacle, (char *)NULL);
}

/* Manages win (alive) for the segment and registers it: ZEL_OK.  Taking
 * win from its old manager runs that manager's bindings, which may
 * destroy win or the text, delete the segment or embed another window in
 * it; then the segment holds no window, win is not left managed by it,
 * and ZEL_ERROR with "can't embed" and the reason (the message only when
 * interp is not NULL).  The caller holds the segment and the text. */
static int AdoptWindow(QvTextSegment *segPtr, QvWindow *win, LangInterp *interp) {
    QvTextEmbWindow *ewPtr = &segPtr->body.ew;
    char *name = CopyName(win);
    Zel_Preserve(win);
    Qv_ManageGeometry(win, &TextGeomMgr, segPtr);
    const char *obstacle = EmbedObstacle(segPtr, win);
    if (obstacle == NULL) {
        ewPtr->qvWin = win;
        Qv_CreateEventHandler(win, STRUCTURE_MASK, EmbWinStructureHandler, segPtr);
        int isNew;
        Zel_SetHashValue(Zel_CreateHashEntry(&ewPtr->textPtr->windowTable, win->pathName, &isNew), segPtr);
    } else {
        if (!(win->flags & QV_ALREADY_DEAD) && win->geomMgrPtr == &TextGeomMgr && win->geomData == segPtr &&
            ewPtr->qvWin != win)
            Qv_ManageGeometry(win, NULL, NULL);
        EmbedUndone(interp, name, obstacle);
    }
    Zel_Release(win);
    Zel_MemFree(name);
    return obstacle == NULL ? ZEL_OK : ZEL_ERROR;
}

/* Gives the segment's old window up for newWindow (NULL for none); the
 * old window's <Unmap> bindings run meanwhile.  ZEL_OK when newWindow
 * may still be taken, else ZEL_ERROR with why not (the message only when
 * interp is not NULL). */
static int DropOldWindow(QvTextSegment *segPtr, QvWindow *oldWindow, QvWindow *newWindow, LangInterp *interp) {
    segPtr->body.ew.qvWin = oldWindow;
    if (newWindow == NULL) {
        GiveUpWindow(segPtr, 1);
        return ZEL_OK;
    }
    Zel_Preserve(newWindow);
    char *name = CopyName(newWindow);
    GiveUpWindow(segPtr, 1);
    const char *obstacle = EmbedObstacle(segPtr, newWindow);
    if (obstacle != NULL) EmbedUndone(interp, name, obstacle);
    Zel_MemFree(name);
    Zel_Release(newWindow);
    return obstacle == NULL ? ZEL_OK : ZEL_ERROR;
}

/* Applies window options: a new -window leaves the old one unmanaged and
 * is refused with "can't embed" unless it may be embedded, or when the
 * bindings that giving the old one up and taking the new one from its
 * manager run undo the embedding.  The segment is held across them. */
static int ConfigureEmbWin(TextWidget *textPtr, QvTextSegment *segPtr, LangInterp *interp, int argc, Arg *argv) {
    QvTextEmbWindow *ewPtr = &segPtr->body.ew;
    QvWindow *oldWindow = ewPtr->qvWin;
    ewPtr->createFailed = 0; /* a new configuration may mend -create */
    int result = Qv_ConfigureWidget(interp, textPtr->head.window, EmbWinConfigSpecs, argc, argv, (char *)ewPtr,
                                    QV_OPTF_ARGV_ONLY);
    QvTextEmbedClampPads(&ewPtr->padX, &ewPtr->padY);
    /* a -window stored before a later option failed is embedded all the
     * same: the segment never holds a window it does not manage */
    if (ewPtr->qvWin == oldWindow) return result;
    QvWindow *newWindow = ewPtr->qvWin;
    ewPtr->qvWin = NULL;
    Zel_Preserve(segPtr);
    if (oldWindow != NULL &&
        DropOldWindow(segPtr, oldWindow, newWindow, result == ZEL_OK ? interp : NULL) != ZEL_OK) {
        result = ZEL_ERROR;
        newWindow = NULL;
    }
    if (newWindow != NULL && !CanEmbed(textPtr->head.window, newWindow)) {
        if (result == ZEL_OK)
            Zel_AppendToResult(interp, "can't embed ", newWindow->pathName, " in ", textPtr->head.window->pathName,
                               (char *)NULL);
        result = ZEL_ERROR;
    } else if (newWindow != NULL && AdoptWindow(segPtr, newWindow, result == ZEL_OK ? interp : NULL) != ZEL_OK) {
        result = ZEL_ERROR;
    }
    Zel_Release(segPtr);
    return result;
}

/* The embedded window was destroyed: its segment stays, empty. */
static void EmbWinStructureHandler(void *clientData, XEvent *eventPtr) {
    if (eventPtr->type != DestroyNotify) return;
    QvTextSegment *segPtr = (QvTextSegment *)clientData;
    QvTextEmbWindow *ewPtr = &segPtr->body.ew;
    if (ewPtr->qvWin == NULL || !(ewPtr->qvWin->flags & QV_ALREADY_DEAD)) return; /* none, or a generated <Destroy> */
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&ewPtr->textPtr->windowTable, ewPtr->qvWin->pathName);
    if (hPtr != NULL) Zel_DeleteHashEntry(hPtr);
    ewPtr->qvWin = NULL;
    SegmentChanged(segPtr);
}

static void EmbWinGeomRequest(void *clientData, QvWindow *) { SegmentChanged((QvTextSegment *)clientData); }

/* Another manager took the window: the segment lets it go.  The segment
 * and the text are held across the bindings that unmapping runs. */
static void EmbWinGeomLost(void *clientData, QvWindow *) {
    QvTextSegment *segPtr = (QvTextSegment *)clientData;
    QvTextEmbWindow *ewPtr = &segPtr->body.ew;
    if (ewPtr->qvWin == NULL) return;
    TextWidget *textPtr = ewPtr->textPtr;
    Zel_Preserve(textPtr);
    Zel_Preserve(segPtr);
    GiveUpWindow(segPtr, 0); /* its <Unmap> bindings may delete the segment or destroy the text */
    if (SegmentLive(segPtr)) SegmentChanged(segPtr);
    Zel_Release(segPtr);
    Zel_Release(textPtr);
}

static void FreeSegment(void *block) { Zel_MemFree(block); }

/* A deleted segment destroys its window and is freed once no -create
 * run holds it: 0. */
static int EmbWinDeleteProc(QvTextSegment *segPtr, QvTextLine *, int) {
    QvTextEmbWindow *ewPtr = &segPtr->body.ew;
    if (ewPtr->qvWin != NULL) {
        QvWindow *win = ewPtr->qvWin;
        ForgetWindow(segPtr); /* its destruction must not come back here */
        ewPtr->qvWin = NULL;
        Qv_DestroyWindow(win);
    }
    Zel_CancelIdleCall(EmbWinUnmapLater, segPtr);
    Zel_CancelIdleCall(EmbWinCreateLater, segPtr);
    Qv_FreeOptions(EmbWinConfigSpecs, (char *)ewPtr, ewPtr->textPtr->head.display, 0);
    /* a -create callback running now may have deleted it: it is freed once
     * that run lets go, and marked gone meanwhile */
    ewPtr->linePtr = NULL;
    ewPtr->createQueued = -1;
    Zel_EventuallyFree(segPtr, FreeSegment);
    return 0;
}

static void EmbWinCheckProc(QvTextSegment *segPtr, QvTextLine *) { QvTextEmbedCheck(segPtr, "EmbWinCheckProc", "window"); }

const QvTextSegmentType qvTextEmbWinType = {"window", 0, NULL, EmbWinDeleteProc, QvTextEmbedCleanupProc,
                                            NULL, QvTextEmbedLayoutProc, EmbWinCheckProc};

/* Marks the -create callback failed: it is reported once and not run
 * again before the text changes. */
static void CreateFailed(QvTextEmbWindow *ewPtr, LangInterp *interp) {
    ewPtr->createFailed = 1;
    ewPtr->failedChange = ewPtr->textPtr->changeCount;
    Zel_BackgroundError(interp);
}

/* -create: the callback names the window to embed.  It runs at idle time
 * after a layout, so its failures become background errors.  Returns 1
 * when a window was adopted. */
static int CreateEmbedded(QvTextSegment *segPtr) {
    QvTextEmbWindow *ewPtr = &segPtr->body.ew;
    TextWidget *textPtr = ewPtr->textPtr;
    LangInterp *interp = textPtr->head.interp;
    int code = LangInvokeCallback(interp, ewPtr->create, 1, 0, "");
    int gone = ewPtr->createQueued < 0 || textPtr->head.window == NULL; /* the callback deleted it */
    if (code != ZEL_OK) {
        if (gone)
            Zel_BackgroundError(interp);
        else
            CreateFailed(ewPtr, interp);
        return 0;
    }
    if (gone) return 0;
    const char *name = LangValueToString(LangScalarResult(interp));
    char *copy = (char *)Zel_MemAlloc((int)strlen(name) + 1);
    strcpy(copy, name);
    Zel_ResetResult(interp);
    QvWindow *win = Qv_NameToWindow(interp, copy, textPtr->head.window);
    Zel_MemFree(copy);
    if (win == NULL) {
        CreateFailed(ewPtr, interp);
        return 0;
    }
    if (!CanEmbed(textPtr->head.window, win)) {
        Zel_AppendToResult(interp, "can't embed ", win->pathName, " relative to ", textPtr->head.window->pathName,
                           (char *)NULL);
        CreateFailed(ewPtr, interp);
        return 0;
    }
    if (AdoptWindow(segPtr, win, interp) != ZEL_OK) {
        if (SegmentLive(segPtr))
            CreateFailed(ewPtr, interp);
        else
            Zel_BackgroundError(interp);
        return 0;
    }
    return 1;
}

/* The queued -create callback; with a new window its row is laid out
 * again. */
static void EmbWinCreateLater(void *clientData) {
    QvTextSegment *segPtr = (QvTextSegment *)clientData;
    QvTextEmbWindow *ewPtr = &segPtr->body.ew;
    TextWidget *textPtr = ewPtr->textPtr;
    ewPtr->createQueued = 0;
    if (textPtr->head.window == NULL || ewPtr->qvWin != NULL || ewPtr->create == NULL) return;
    Zel_Preserve(textPtr);
    Zel_Preserve(segPtr);
    if (CreateEmbedded(segPtr) && textPtr->head.window != NULL && ewPtr->createQueued >= 0) SegmentChanged(segPtr);
    Zel_Release(segPtr);
    Zel_Release(textPtr);
}

/* The chunk's width and height for the row layout (the window's
 * requested size and pads); one more chunk shows the window. */
void QvTextWindowLayout(QvTextSegment *segPtr, int *widthPtr, int *heightPtr) {
    QvTextEmbWindow *ewPtr = &segPtr->body.ew;
    if (ewPtr->createFailed && ewPtr->failedChange != ewPtr->textPtr->changeCount) ewPtr->createFailed = 0;
    if (ewPtr->qvWin == NULL && ewPtr->create != NULL && !ewPtr->createQueued && !ewPtr->createFailed) {
        ewPtr->createQueued = 1;
        Zel_DoWhenIdle(EmbWinCreateLater, segPtr);
    }
    *widthPtr = *heightPtr = 0;
    if (ewPtr->qvWin == NULL) return;
    *widthPtr = ewPtr->qvWin->reqWidth + 2 * ewPtr->padX;
    *heightPtr = ewPtr->qvWin->reqHeight + 2 * ewPtr->padY;
    ewPtr->chunkCount++;
}

/* The window's box in a row whose inner area starts at y (x from the
 * chunk's left edge). */
void QvTextWindowBox(QvTextSegment *segPtr, int y, int rowHeight, int baseline, int *xPtr, int *yPtr, int *widthPtr,
                     int *heightPtr) {
    QvTextEmbWindow *ewPtr = &segPtr->body.ew;
    int width = 0, height = 0;
    if (ewPtr->qvWin != NULL) {
        width = ewPtr->qvWin->reqWidth;
        height = ewPtr->qvWin->reqHeight;
        if (ewPtr->stretch) height = ewPtr->align == 3 ? baseline - ewPtr->padY : rowHeight - 2 * ewPtr->padY;
    }
    switch (ewPtr->align) {
    case 0: y += rowHeight - height - ewPtr->padY; break;
    case 1: y += (rowHeight - height) / 2; break;
    case 2: y += ewPtr->padY; break;
    default: y += baseline - height; break;
    }
    *xPtr = ewPtr->padX;
    *yPtr = y;
    *widthPtr = width;
    *heightPtr = height;
}

/* Places and maps the window for a chunk drawn at x (window x). */
void QvTextWindowDisplay(QvTextSegment *segPtr, int x, int y, int rowHeight, int baseline) {
    QvTextEmbWindow *ewPtr = &segPtr->body.ew;
    QvWindow *win = ewPtr->qvWin;
    if (win == NULL) return;
    int dx, boxY, width, height;
    QvTextWindowBox(segPtr, y, rowHeight, baseline, &dx, &boxY, &width, &height);
    if (x + width + 2 * ewPtr->padX <= 0) {
        UnmapEmbedded(ewPtr->textPtr, win);
        return;
    }
    int winX = x + dx;
    if (win->parentPtr == ewPtr->textPtr->head.window) {
        if (winX != win->changes.x || boxY != win->changes.y || height != win->changes.height ||
            win->changes.width != win->reqWidth)
            Qv_MoveResizeWindow(win, winX, boxY, width, height);
        Qv_MapWindow(win);
    } else {
        Qv_MaintainGeometry(win, ewPtr->textPtr->head.window, winX, boxY, width, height);
    }
    ewPtr->displayed = 1;
}

/* A chunk showing the window went; with none left it is unmapped at idle
 * time unless a row shows it again first. */
void QvTextWindowUndisplay(QvTextSegment *segPtr) {
    QvTextEmbWindow *ewPtr = &segPtr->body.ew;
    if (ewPtr->chunkCount > 0 && --ewPtr->chunkCount > 0) return;
    ewPtr->displayed = 0;
    Zel_CancelIdleCall(EmbWinUnmapLater, segPtr);
    Zel_DoWhenIdle(EmbWinUnmapLater, segPtr);
}

/* At idle time: a window no row shows is unmapped. */
static void EmbWinUnmapLater(void *clientData) {
    QvTextEmbWindow *ewPtr = &((QvTextSegment *)clientData)->body.ew;
    if (!ewPtr->displayed && ewPtr->qvWin != NULL && ewPtr->textPtr->head.window != NULL)
        UnmapEmbedded(ewPtr->textPtr, ewPtr->qvWin);
}

/* A new window segment, centered, without a window. */
static QvTextSegment *NewEmbWin(TextWidget *textPtr) {
    QvTextSegment *segPtr = (QvTextSegment *)Zel_MemAlloc(EWSEG_SIZE);
    segPtr->typePtr = &qvTextEmbWinType;
    segPtr->size = 1;
    segPtr->body.ew.textPtr = textPtr;
    segPtr->body.ew.align = 1;
    return segPtr;
}

static Zel_HashTable *WindowTable(TextWidget *textPtr) { return &textPtr->windowTable; }

static const QvTextEmbedKind windowKind = {"window", &qvTextEmbWinType, EmbWinConfigSpecs, WindowTable, NewEmbWin,
                                           ConfigureEmbWin};

/* The "window" subcommand.  Its words are read first: a -window read
 * before a later option's FETCH destroyed that window would be embedded
 * from a freed record. */
int TextWindowCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    if ((argv = QvClassicReadArguments(&textPtr->head, interp, argc, argv)) == NULL) return ZEL_ERROR;
    return QvTextEmbedCmd(&windowKind, textPtr, interp, argc, argv);
}

/* 1 with the position of the window of a path name, 0 when there is none. */
int QvTextWindowIndex(TextWidget *textPtr, const char *name, QvTextIndex *indexPtr) {
    return QvTextEmbedIndex(&textPtr->windowTable, name, indexPtr);
}
