/*
 * The image type "bitmap": a two-colour image made from X bitmap text
 * (given as data or read from a file), optionally with a mask of the same
 * size.  Set bits are drawn in the foreground colour, clear bits in the
 * background colour, or not at all when the background is empty; a mask
 * limits drawing to its set bits.
 *
 * The unit is written as an extension unit: it reaches the core only
 * through the function tables, so the very same code is built into the
 * core and into the extension Qv::Bitmap, whose start-up registers the
 * type record.  The core carries the type but does not register it.
 *
 * Options go through the configuration engine; the colours are kept as
 * names there and looked up per instance, for the instance's window.
 */
#include <stdio.h>
#include <string.h>
#include "qvWords.h"
#include "qvImage.h"
#include "qvBorder.h"
#include "qvConfig.h"
#include "qvVtabCalls.h"

struct ImgBmapInstance;

/* The type's data of one image. */
typedef struct ImgBmapMaster {
    Qv_ImageMaster master;     /* the core's handle; NULL while being deleted */
    LangInterp *interp;
    LangCommandRecord *imageCmd; /* NULL once the command is gone */
    int width, height;
    char *data;                /* bits, allocated, or NULL */
    char *maskData;            /* mask bits, allocated, or NULL */
    Qv_Uid fgUid;
    Qv_Uid bgUid;              /* "" for a transparent background */
    char *fileString;          /* the option values: copies, or NULL */
    char *dataString;
    char *maskFileString;
    char *maskDataString;
    struct ImgBmapInstance *instancePtr;
} ImgBmapMaster;

/* One per window that uses the image, shared by all its uses there. */
typedef struct ImgBmapInstance {
    int refCount;
    ImgBmapMaster *masterPtr;
    QvWindow *win;
    XColor *fg;
    XColor *bg;                /* NULL when transparent */
    Pixmap bitmap;             /* depth 1, or None */
    Pixmap mask;               /* or None */
    GC gc;                     /* None: the instance cannot be drawn */
    struct ImgBmapInstance *nextPtr;
} ImgBmapInstance;

/* ---- options ---- */

/* The options, applied by the configuration engine; no database names or
 * classes.  Written by the engine (its per-row flags), hence not const. */
static Qv_ConfigSpec configSpecs[] = {
    {QV_OPT_UID, "-background", NULL, NULL, "", (int)offsetof(ImgBmapMaster, bgUid), 0, NULL},
    {QV_OPT_STRING, "-data", NULL, NULL, NULL, (int)offsetof(ImgBmapMaster, dataString), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_STRING, "-file", NULL, NULL, NULL, (int)offsetof(ImgBmapMaster, fileString), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_UID, "-foreground", NULL, NULL, "#000000", (int)offsetof(ImgBmapMaster, fgUid), 0, NULL},
    {QV_OPT_STRING, "-maskdata", NULL, NULL, NULL, (int)offsetof(ImgBmapMaster, maskDataString), QV_OPTF_NULL_OK,
     NULL},
    {QV_OPT_STRING, "-maskfile", NULL, NULL, NULL, (int)offsetof(ImgBmapMaster, maskFileString), QV_OPTF_NULL_OK,
     NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* The window options are configured against: the interpreter's main window. */
static QvWindow *OptionWindow(ImgBmapMaster *m) { return Lang_InterpMainWindow(m->interp); }

/* ---- instances ---- */

/* Replaces *slot with color (NULL allowed). */
static void ReplaceColor(XColor **slot, XColor *color) {
    if (*slot != NULL) Qv_FreeColor(*slot);
    *slot = color;
}

static void ReplacePixmap(Display *display, Pixmap *slot, Pixmap pixmap) {
    if (*slot != None) Qv_FreePixmap(display, *slot);
    *slot = pixmap;
}

/* The depth-1 pixmap of bits for the instance's screen, or None. */
static Pixmap MakeBitmap(ImgBmapInstance *inst, const char *bits) {
    if (bits == NULL) return None;
    Display *display = inst->win->display;
    return XCreateBitmapFromData(display, RootWindow(display, inst->win->screenNum), bits,
                                 (unsigned)inst->masterPtr->width, (unsigned)inst->masterPtr->height);
}

/* The instance's drawing GC, or None without bits. */
static GC MakeGC(ImgBmapInstance *inst) {
    if (inst->bitmap == None) return None;
    XGCValues values;
    memset(&values, 0, sizeof values);
    unsigned long mask = GCForeground | GCGraphicsExposures;
    values.foreground = inst->fg->pixel;
    values.graphics_exposures = False;
    if (inst->bg != NULL) {
        values.background = inst->bg->pixel;
        mask |= GCBackground;
        if (inst->mask != None) {
            values.clip_mask = inst->mask;
            mask |= GCClipMask;
        }
    } else {
        values.clip_mask = inst->bitmap; /* only the set bits are drawn */
        mask |= GCClipMask;
    }
    return Qv_GetGC(inst->win, mask, &values);
}

static void ReplaceGC(ImgBmapInstance *inst, GC gc) {
    if (inst->gc != None) Qv_FreeGC(inst->win->display, inst->gc);
    inst->gc = gc;
}

/* Reports an instance's failure as a background error; the instance then
 * draws nothing. */
static void InstanceError(ImgBmapInstance *inst) {
    ImgBmapMaster *m = inst->masterPtr;
    ReplaceGC(inst, None);
    const char *name = m->master != NULL ? Qv_NameOfImage(m->master) : NULL;
    char line[200];
    snprintf(line, sizeof line, "\n    (while configuring image \"%.150s\")", name != NULL ? name : "");
    Zel_AddErrorInfo(m->interp, line);
    Zel_BackgroundError(m->interp);
}

/* Remakes an instance's colours, pixmaps and GC from its master. */
static void ConfigureInstance(ImgBmapInstance *inst) {
    ImgBmapMaster *m = inst->masterPtr;
    XColor *color = NULL;
    if (m->bgUid != NULL && m->bgUid[0] != '\0') {
        color = Qv_GetColor(m->interp, inst->win, m->bgUid);
        if (color == NULL) {
            InstanceError(inst);
            return;
        }
    }
    ReplaceColor(&inst->bg, color);
    color = Qv_GetColor(m->interp, inst->win, m->fgUid);
    if (color == NULL) {
        InstanceError(inst);
        return;
    }
    ReplaceColor(&inst->fg, color);
    Display *display = inst->win->display;
    ReplacePixmap(display, &inst->bitmap, MakeBitmap(inst, m->data));
    ReplacePixmap(display, &inst->mask, MakeBitmap(inst, m->maskData));
    ReplaceGC(inst, MakeGC(inst));
}

/* ---- the master ---- */

/* An option text that says something: NULL for none and for "". */
static const char *Given(const char *text) { return text != NULL && text[0] != '\0' ? text : NULL; }

/* Reads bits from data text or, without it, from a file; NULL without
 * either, or on failure (message left, *failed set). */
static char *ReadBits(ImgBmapMaster *m, const char *text, const char *file, int *widthPtr, int *heightPtr,
                      int *failed) {
    *failed = 0;
    text = Given(text);
    file = Given(file);
    if (text == NULL && file == NULL) return NULL;
    int hotX, hotY;
    char *bits = QvGetBitmapData(m->interp, text, text != NULL ? NULL : file, widthPtr, heightPtr, &hotX, &hotY);
    *failed = bits == NULL;
    return bits;
}

/* Reads the bitmap and mask bits of the option values into the master.
 * 0, or 1 with the message: what failed is then left without bits. */
static int ReadMasterBits(ImgBmapMaster *m) {
    LangInterp *interp = m->interp;
    int failed;
    Zel_MemFree(m->data);
    m->data = ReadBits(m, m->dataString, m->fileString, &m->width, &m->height, &failed);
    Zel_MemFree(m->maskData);
    m->maskData = NULL;
    if (failed) return ZEL_ERROR;
    if (Given(m->maskDataString) == NULL && Given(m->maskFileString) == NULL) return ZEL_OK;
    if (m->data == NULL) {
        Zel_AppendToResult(interp, "can't have mask without bitmap", NULL);
        return ZEL_ERROR;
    }
    int width = 0, height = 0;
    m->maskData = ReadBits(m, m->maskDataString, m->maskFileString, &width, &height, &failed);
    if (failed) return ZEL_ERROR;
    if (width != m->width || height != m->height) {
        Zel_MemFree(m->maskData);
        m->maskData = NULL;
        Zel_AppendToResult(interp, "bitmap and mask have different sizes", NULL);
        return ZEL_ERROR;
    }
    return ZEL_OK;
}

/*
 * Applies options, rereads bits and mask, remakes every instance and
 * reports the new size.  0, or 1 with the message.  The instances follow
 * the master's bits also when reading failed, so that none goes on
 * drawing bits or a mask the image no longer has.
 */
static int ConfigureMaster(ImgBmapMaster *m, int argc, Arg *argv, int argvOnly) {
    if (Qv_ConfigureWidget(m->interp, OptionWindow(m), configSpecs, argc, argv, (char *)m,
                           argvOnly ? QV_OPTF_ARGV_ONLY : 0) != ZEL_OK)
        return ZEL_ERROR;
    int status = ReadMasterBits(m);
    for (ImgBmapInstance *inst = m->instancePtr; inst != NULL; inst = inst->nextPtr) ConfigureInstance(inst);
    Qv_ImageChanged(m->master, 0, 0, m->width, m->height, m->width, m->height);
    return status;
}

/* The image's command: cget option, configure ?option? ?value option value ...?. */
static int ImgBmapCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    ImgBmapMaster *m = (ImgBmapMaster *)clientData;
    const char *name = argc > 0 ? LangValueToString(argv[0]) : "";
    if (argc < 2) {
        char text[120];
        snprintf(text, sizeof text, "wrong # args: should be \"%.50s option ?arg arg ...?\"", name);
        Zel_AppendToResult(interp, text, NULL);
        return ZEL_ERROR;
    }
    const char *word = LangValueToString(argv[1]);
    if (QvWordIsPrefix(word, "cget", 2)) {
        if (argc != 3) {
            Zel_AppendToResult(interp, "wrong # args: should be \"", name, " cget option\"", NULL);
            return ZEL_ERROR;
        }
        return Qv_ConfigureValue(interp, OptionWindow(m), configSpecs, (char *)m, LangValueToString(argv[2]), 0);
    }
    if (QvWordIsPrefix(word, "configure", 2)) {
        if (argc <= 3)
            return Qv_ConfigureInfo(interp, OptionWindow(m), configSpecs, (char *)m,
                                    argc == 3 ? LangValueToString(argv[2]) : NULL, 0);
        return ConfigureMaster(m, argc - 2, argv + 2, 1);
    }
    Zel_AppendToResult(interp, "bad option \"", word, "\": must be cget or configure", NULL);
    return ZEL_ERROR;
}

/* The image's command is gone: unless the image is being deleted already,
 * the image goes too. */
static void ImgBmapCmdDeletedProc(void *clientData) {
    ImgBmapMaster *m = (ImgBmapMaster *)clientData;
    m->imageCmd = NULL;
    const char *name = m->master != NULL ? Qv_NameOfImage(m->master) : NULL;
    if (name != NULL) Qv_DeleteImage(m->interp, name);
}

/*
 * Deletes a master once no instance is left: the image command, the bits
 * and the option values go with it.  A master with instances is a fatal
 * error.
 */
static void ImgBmapDelete(void *masterData) {
    ImgBmapMaster *m = (ImgBmapMaster *)masterData;
    if (m->instancePtr != NULL) Zel_Panic("tried to delete bitmap image when instances still exist");
    m->master = NULL;
    if (m->imageCmd != NULL) Lang_DeleteObject(m->interp, m->imageCmd);
    Zel_MemFree(m->data);
    Zel_MemFree(m->maskData);
    QvWindow *win = OptionWindow(m);
    Qv_FreeOptions(configSpecs, (char *)m, win != NULL ? win->display : NULL, 0);
    Zel_MemFree(m);
}

/*
 * Creates the type's data of image name: a master, its image command and
 * the options of argv.  0 with *masterDataPtr set, or 1 with the message
 * (nothing left behind).
 */
static int ImgBmapCreate(LangInterp *interp, const char *name, int argc, Arg *argv, Qv_ImageType *,
                         Qv_ImageMaster master, void **masterDataPtr) {
    ImgBmapMaster *m = (ImgBmapMaster *)Zel_MemAlloc(sizeof(ImgBmapMaster));
    m->master = master;
    m->interp = interp;
    m->imageCmd = Lang_CreateImageCommand(interp, name, ImgBmapCmd, m, ImgBmapCmdDeletedProc);
    if (m->imageCmd == NULL) {
        Zel_MemFree(m);
        return ZEL_ERROR;
    }
    if (ConfigureMaster(m, argc, argv, 0) != ZEL_OK) {
        ImgBmapDelete(m);
        return ZEL_ERROR;
    }
    *masterDataPtr = m;
    return ZEL_OK;
}

/* The instance of a window: shared with the window's other uses. */
static void *ImgBmapGet(QvWindow *win, void *masterData) {
    ImgBmapMaster *m = (ImgBmapMaster *)masterData;
    for (ImgBmapInstance *inst = m->instancePtr; inst != NULL; inst = inst->nextPtr) {
        if (inst->win == win) {
            inst->refCount++;
            return inst;
        }
    }
    ImgBmapInstance *inst = (ImgBmapInstance *)Zel_MemAlloc(sizeof(ImgBmapInstance));
    inst->refCount = 1;
    inst->masterPtr = m;
    inst->win = win;
    inst->nextPtr = m->instancePtr;
    m->instancePtr = inst;
    ConfigureInstance(inst);
    if (inst->nextPtr == NULL) Qv_ImageChanged(m->master, 0, 0, 0, 0, m->width, m->height);
    return inst;
}

/* Draws (imageX, imageY, width, height) of the image at (drawableX,
 * drawableY): the bitmap's plane through the instance's GC, with the clip
 * origin following the image when a clip mask is in effect. */
static void ImgBmapDisplay(void *instanceData, Display *display, Drawable drawable, int imageX, int imageY,
                           int width, int height, int drawableX, int drawableY) {
    ImgBmapInstance *inst = (ImgBmapInstance *)instanceData;
    if (inst->gc == None) return;
    int masking = inst->mask != None || inst->bg == NULL;
    if (masking) XSetClipOrigin(display, inst->gc, drawableX - imageX, drawableY - imageY);
    XCopyPlane(display, inst->bitmap, drawable, inst->gc, imageX, imageY, (unsigned)width, (unsigned)height,
               drawableX, drawableY, 1);
    if (masking) XSetClipOrigin(display, inst->gc, 0, 0);
}

/* Releases one use of an instance; the last frees its resources. */
static void ImgBmapFree(void *instanceData, Display *display) {
    ImgBmapInstance *inst = (ImgBmapInstance *)instanceData;
    if (--inst->refCount > 0) return;
    ReplaceColor(&inst->fg, NULL);
    ReplaceColor(&inst->bg, NULL);
    ReplacePixmap(display, &inst->bitmap, None);
    ReplacePixmap(display, &inst->mask, None);
    ReplaceGC(inst, None);
    for (ImgBmapInstance **link = &inst->masterPtr->instancePtr; *link != NULL; link = &(*link)->nextPtr) {
        if (*link == inst) {
            *link = inst->nextPtr;
            break;
        }
    }
    Zel_MemFree(inst);
}

/* The type record; Qv::Bitmap registers it. */
Qv_ImageType BitmapImageType = {
    "bitmap", ImgBmapCreate, ImgBmapGet, ImgBmapDisplay, ImgBmapFree, ImgBmapDelete, NULL,
};
