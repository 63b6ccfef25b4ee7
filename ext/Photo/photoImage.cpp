/*
 * The image type "photo": full-colour images held in memory at 32 bits a
 * pixel (red, green, blue, alpha), shown on any window through one
 * instance per display and colormap, which keeps the picture dithered to
 * that visual's colours in a pixmap (photoColor.cpp) and copies it to the
 * screen clipped to the valid region, the part that ever received pixels.
 *
 * This unit holds the master (options, configuration, resizing with the
 * valid region and the dither position) and the life of instances: got,
 * shared, revived, disposed of at idle time, or at once when the image
 * goes.  A master is held while a writer that may run Perl reads its
 * pixels; a pixel store replaced meanwhile, or the master deleted
 * meanwhile, is freed when the last hold ends.
 */
#include <math.h>
#include <stdio.h>
#include <string.h>
#include "langInt.h"
#include "photoInt.h"
#include "qvVtabCalls.h"

/* ---- options ---- */

/* The master's options; written by the engine (its per-row flags). */
Qv_ConfigSpec PhotoConfigSpecs[] = {
    {QV_OPT_LANG_VALUE, "-data", NULL, NULL, NULL, (int)offsetof(PhotoImageMaster, dataValue), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_LANG_VALUE, "-format", NULL, NULL, NULL, (int)offsetof(PhotoImageMaster, formatValue), QV_OPTF_NULL_OK,
     NULL},
    {QV_OPT_LANG_VALUE, "-file", NULL, NULL, NULL, (int)offsetof(PhotoImageMaster, fileValue), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_DOUBLE, "-gamma", "gamma", "Gamma", "1", (int)offsetof(PhotoImageMaster, gamma), 0, NULL},
    {QV_OPT_INT, "-height", NULL, NULL, "0", (int)offsetof(PhotoImageMaster, userHeight), 0, NULL},
    {QV_OPT_UID, "-palette", "palette", "Palette", "", (int)offsetof(PhotoImageMaster, palette), 0, NULL},
    {QV_OPT_INT, "-width", NULL, NULL, "0", (int)offsetof(PhotoImageMaster, userWidth), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* ---- sizes and pixel stores ---- */

/* Does a size keep within the limits (each side, and the pixel count)? */
static int SizeFits(long width, long height) {
    return width >= 0 && height >= 0 && width <= PHOTO_MAX_SIDE && height <= PHOTO_MAX_SIDE &&
           width * height <= PHOTO_MAX_PIXELS;
}

/* ZEL_OK when a photo may be width x height, else ZEL_ERROR with a
 * message (when interp is given). */
int PhotoSizeCheck(LangInterp *interp, long width, long height) {
    if (SizeFits(width, height)) return ZEL_OK;
    if (interp != NULL) {
        char text[160];
        snprintf(text, sizeof text, "photo size %ld x %ld is too large (at most %d a side and %ld pixels)", width,
                 height, PHOTO_MAX_SIDE, (long)PHOTO_MAX_PIXELS);
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, text, NULL);
    }
    return ZEL_ERROR;
}

/*
 * A pixel store lives in a block with a header in front: the header's
 * first word chains retired stores, and its last byte lets an exported
 * block point one byte before the first pixel (photoCmd.cpp).
 */
#define PIXEL_HEADER 16

static unsigned char *NewPixels(size_t bytes) {
    if (bytes == 0) return NULL;
    unsigned char *pixels = (unsigned char *)Zel_MemAlloc((long)(bytes + PIXEL_HEADER)) + PIXEL_HEADER;
    pixels[-1] = 255; /* read as the alpha of the first pixel through a shifted block: opaque */
    return pixels;
}

/* Frees a store, or keeps it until the master's last hold ends. */
static void DropPixels(PhotoImageMaster *m, unsigned char *pixels) {
    if (pixels == NULL) return;
    unsigned char *block = pixels - PIXEL_HEADER;
    if (m->holds > 0) {
        *(unsigned char **)block = m->retired;
        m->retired = block;
    } else {
        Zel_MemFree(block);
    }
}

/* Holds the master: its pixel store and the record stay while held. */
void PhotoHold(PhotoImageMaster *m) { m->holds++; }

/* Ends a hold; the last one frees what went meanwhile.  1 when the
 * master itself was freed (it was deleted while held). */
int PhotoRelease(PhotoImageMaster *m) {
    if (--m->holds > 0) return 0;
    while (m->retired != NULL) {
        unsigned char *block = m->retired;
        m->retired = *(unsigned char **)block;
        Zel_MemFree(block);
    }
    if (!m->deleted) return 0;
    Zel_MemFree(m);
    return 1;
}

/* ---- resizing ---- */

/* The bounding box of the valid region. */
static XRectangle ValidBox(PhotoImageMaster *m) {
    XRectangle box = {0, 0, 0, 0};
    QvClipBox(PhotoValidRegion(m), &box);
    return box;
}

/* Cuts the valid region to (0, 0, width, height); its new box. */
static XRectangle ClipValidRegion(PhotoImageMaster *m, int width, int height) {
    XRectangle box = ValidBox(m);
    if (box.x + box.width <= width && box.y + box.height <= height) return box;
    QvRegion clip = QvCreateRegion();
    XRectangle all = {0, 0, (unsigned short)width, (unsigned short)height};
    QvUnionRectWithRegion(&all, clip, clip);
    QvIntersectRegion(m->validRegion, clip, m->validRegion);
    QvDestroyRegion(clip);
    return ValidBox(m);
}

/* Copies the box of a store of oldWidth to one of width (pixel size n):
 * whole rows when the width stays. */
static void CopyBox(unsigned char *to, const unsigned char *from, int width, int oldWidth, XRectangle box, int n) {
    if (box.width == 0 || box.height == 0) return;
    if (width == oldWidth) {
        size_t pitch = (size_t)width * n;
        memcpy(to + box.y * pitch, from + box.y * pitch, box.height * pitch);
        return;
    }
    for (int y = box.y; y < box.y + box.height; y++)
        memcpy(to + ((size_t)y * width + box.x) * n, from + ((size_t)y * oldWidth + box.x) * n, (size_t)box.width * n);
}

/* Moves the dither position after a resize that kept the box. */
static void MoveDitherPosition(PhotoImageMaster *m, int width, XRectangle box) {
    if (box.x != 0 || box.y != 0) {
        m->ditherX = m->ditherY = 0;
    } else if (width == box.width && box.height < m->ditherY) {
        m->ditherX = 0;
        m->ditherY = box.height;
    } else if (width != box.width && (m->ditherY > 0 || m->ditherX > box.width)) {
        m->ditherX = box.width;
        m->ditherY = 0;
    }
}

/*
 * Gives the master a new size (declared sizes override the given ones),
 * keeping the pixels of the valid box; every instance follows.  ZEL_ERROR,
 * with nothing changed, when the size passes the limits or the master was
 * deleted while held (its pixels are gone for good).
 */
int PhotoMasterResize(PhotoImageMaster *m, int width, int height) {
    if (m->deleted) return ZEL_ERROR;
    if (m->userWidth > 0) width = m->userWidth;
    if (m->userHeight > 0) height = m->userHeight;
    if (!SizeFits(width, height)) return ZEL_ERROR;
    XRectangle box = ClipValidRegion(m, width, height);
    if (width != m->width || height != m->height || m->pix24 == NULL) {
        unsigned char *pixels = NewPixels((size_t)width * height * 4); /* zero-filled */
        if (pixels != NULL && m->pix24 != NULL) CopyBox(pixels, m->pix24, width, m->width, box, 4);
        DropPixels(m, m->pix24);
        m->pix24 = pixels;
        m->width = width;
        m->height = height;
        MoveDitherPosition(m, width, box);
    }
    for (PhotoImageInstance *inst = m->instancePtr; inst != NULL; inst = inst->nextPtr) PhotoInstanceResize(inst);
    return ZEL_OK;
}

/* ---- instances ---- */

/* Gives an instance a pixmap and an error array of the master's size,
 * keeping what lies in the valid box. */
void PhotoInstanceResize(PhotoImageInstance *inst) {
    PhotoImageMaster *m = inst->masterPtr;
    XRectangle box = ValidBox(m);
    int resized = inst->width != m->width || inst->height != m->height;
    Display *display = inst->display;
    if (resized || inst->pixels == None) {
        Pixmap pixels = Qv_GetPixmap(display, RootWindow(display, inst->visualInfo.screen), m->width > 0 ? m->width : 1,
                                     m->height > 0 ? m->height : 1, inst->visualInfo.depth);
        QvSetPixmapColormap(pixels, inst->colormap);
        if (inst->pixels != None) {
            if (box.width > 0 && box.height > 0)
                XCopyArea(display, inst->pixels, pixels, inst->gc, box.x, box.y, box.width, box.height, box.x, box.y);
            Qv_FreePixmap(display, inst->pixels);
        }
        inst->pixels = pixels;
    }
    if (resized || inst->error == NULL) {
        size_t bytes = (size_t)m->width * m->height * 3;
        signed char *error = bytes > 0 ? (signed char *)Zel_MemAlloc((long)bytes) : NULL;
        if (error != NULL && inst->error != NULL)
            CopyBox((unsigned char *)error, (unsigned char *)inst->error, m->width, inst->width, box, 3);
        Zel_MemFree(inst->error);
        inst->error = error;
    }
    inst->width = m->width;
    inst->height = m->height;
}

/* Replaces the instance's transfer image with one of the given bits per
 * pixel, unless it has that already. */
static void ConfigureTransferImage(PhotoImageInstance *inst, int bits) {
    if (inst->imagePtr != NULL && inst->imagePtr->depth == bits) return;
    if (inst->imagePtr != NULL) (*inst->imagePtr->f.destroy_image)(inst->imagePtr);
    XImage *image = XCreateImage(inst->display, inst->visualInfo.visual, (unsigned)bits, bits > 1 ? ZPixmap : XYBitmap,
                                 0, NULL, 1, 1, 32, 0);
    if (image != NULL) {
        if (bits == 1) { /* words filled from their least significant bit: pixel x is bit x % 8 of byte x / 8 */
            image->bits_per_pixel = 1;
            image->bitmap_bit_order = LSBFirst;
        }
        image->bitmap_unit = 32;
        image->byte_order = LSBFirst;
        _XInitImageFuncPtrs(image);
    }
    inst->imagePtr = image;
}

/*
 * Brings an instance in line with its master: palette (the master's when
 * it fits the visual, else the visual's default) and gamma, the colour
 * table for them, the transfer image, the pixmap size; re-dithers the
 * valid area when the master asks for it or the colour table changed.
 */
void PhotoInstanceConfigure(PhotoImageInstance *inst) {
    PhotoImageMaster *m = inst->masterPtr;
    Qv_Uid palette = m->palette != NULL && m->palette[0] != '\0' && PhotoPaletteFits(&inst->visualInfo, m->palette)
                         ? m->palette
                         : inst->defaultPalette;
    inst->palette = palette;
    inst->gamma = m->gamma;
    PhotoColorTable *old = inst->colorTablePtr;
    int replaced = 0;
    if (old == NULL || old->id.colormap != inst->colormap || old->id.palette != palette || old->id.gamma != m->gamma) {
        if (old != NULL) {
            old->liveRefCount--;
            PhotoColorTableRelease(old);
        }
        inst->colorTablePtr = NULL;
        PhotoColorTableAcquire(inst);
        replaced = old != NULL;
    }
    ConfigureTransferImage(inst, (inst->colorTablePtr->flags & PHOTO_CT_MONO) ? 1 : inst->visualInfo.depth);
    if (inst->pixels == None || inst->error == NULL || inst->width != m->width || inst->height != m->height)
        PhotoInstanceResize(inst);
    if ((m->flags & PHOTO_CHANGED) || replaced) {
        XRectangle box = ValidBox(m);
        if (box.width > 0 && box.height > 0) PhotoInstanceDither(inst, box.x, box.y, box.width, box.height);
    }
}

/* The palette a visual shows photos in unless told otherwise. */
static Qv_Uid DefaultPalette(const XVisualInfo *v) {
    char text[40];
    int depth = v->depth;
    static const char *const byDepth[] = {"2/2/2",   "2/3/2",    "3/4/2",    "4/5/3",    "5/6/4",
                                          "7/7/4",   "8/10/6",   "10/12/8",  "14/15/9",  "16/20/12",
                                          "20/24/16", "26/30/20", "32/32/30"}; /* depths 3 to 15 */
    switch (v->c_class) {
    case StaticGray:
    case GrayScale: snprintf(text, sizeof text, "%d", 1 << (depth < 30 ? depth : 30)); break;
    case StaticColor:
    case PseudoColor:
        snprintf(text, sizeof text, "%s", depth < 3 ? "2" : depth <= 15 ? byDepth[depth - 3] : "32/32/32");
        break;
    default:
        snprintf(text, sizeof text, "%d/%d/%d", 1 << PhotoMaskBits(v->red_mask), 1 << PhotoMaskBits(v->green_mask),
                 1 << PhotoMaskBits(v->blue_mask));
        break;
    }
    return Qv_InternString(text);
}

/* The instance's GC: white on black, without exposures. */
static GC InstanceGC(PhotoImageMaster *m, QvWindow *win) {
    XColor *white = Qv_GetColor(m->interp, win, Qv_InternString("white"));
    XColor *black = Qv_GetColor(m->interp, win, Qv_InternString("black"));
    XGCValues values;
    memset(&values, 0, sizeof values);
    values.foreground = white != NULL ? white->pixel : WhitePixel(win->display, win->screenNum);
    values.background = black != NULL ? black->pixel : BlackPixel(win->display, win->screenNum);
    values.graphics_exposures = False;
    return Qv_GetGC(win, GCForeground | GCBackground | GCGraphicsExposures, &values);
}

static void PhotoInstanceDispose(void *clientData);

/* A new instance of the master for a window's display and colormap. */
static PhotoImageInstance *NewInstance(PhotoImageMaster *m, QvWindow *win) {
    PhotoImageInstance *inst = (PhotoImageInstance *)Zel_MemAlloc(sizeof(PhotoImageInstance));
    inst->masterPtr = m;
    inst->display = win->display;
    inst->colormap = win->atts.colormap;
    Qv_PreserveColormap(inst->display, inst->colormap);
    inst->refCount = 1;
    inst->nextPtr = m->instancePtr;
    m->instancePtr = inst;
    XVisualInfo templ;
    memset(&templ, 0, sizeof templ);
    templ.visualid = win->visual->visualid;
    templ.screen = win->screenNum;
    int count;
    XVisualInfo *list = XGetVisualInfo(inst->display, VisualIDMask | VisualScreenMask, &templ, &count);
    if (list == NULL) Zel_Panic("ImgPhotoGet couldn't find visual for window");
    inst->visualInfo = list[0];
    Zel_MemFree(list);
    inst->defaultPalette = DefaultPalette(&inst->visualInfo);
    inst->gc = InstanceGC(m, win);
    return inst;
}

/* The image type's get: the instance of the window's display and
 * colormap, shared, revived when its disposal is pending, else new. */
static void *ImgPhotoGet(QvWindow *win, void *masterData) {
    PhotoImageMaster *m = (PhotoImageMaster *)masterData;
    for (PhotoImageInstance *inst = m->instancePtr; inst != NULL; inst = inst->nextPtr) {
        if (inst->colormap != win->atts.colormap || inst->display != win->display) continue;
        if (inst->refCount == 0) {
            Zel_CancelIdleCall(PhotoInstanceDispose, inst);
            if (inst->colorTablePtr != NULL) PhotoColorTableRelease(inst->colorTablePtr);
            PhotoColorTableAcquire(inst);
        }
        inst->refCount++;
        return inst;
    }
    PhotoImageInstance *inst = NewInstance(m, win);
    PhotoInstanceConfigure(inst);
    if (inst->nextPtr == NULL) Qv_ImageChanged(m->master, 0, 0, 0, 0, m->width, m->height);
    XRectangle box = ValidBox(m);
    if (box.width > 0 && box.height > 0) PhotoInstanceDither(inst, box.x, box.y, box.width, box.height);
    return inst;
}

/* Draws part of the image: the pixmap copied through the valid region. */
static void ImgPhotoDisplay(void *instanceData, Display *display, Drawable drawable, int imageX, int imageY,
                            int width, int height, int drawableX, int drawableY) {
    PhotoImageInstance *inst = (PhotoImageInstance *)instanceData;
    if (inst->pixels == None) return;
    QvSetRegion(display, inst->gc, PhotoValidRegion(inst->masterPtr));
    XSetClipOrigin(display, inst->gc, drawableX - imageX, drawableY - imageY);
    XCopyArea(display, inst->pixels, drawable, inst->gc, imageX, imageY, (unsigned)width, (unsigned)height, drawableX,
              drawableY);
    XSetClipMask(display, inst->gc, None);
    XSetClipOrigin(display, inst->gc, 0, 0);
}

/* Frees an instance's resources and the record. */
static void PhotoInstanceDispose(void *clientData) {
    PhotoImageInstance *inst = (PhotoImageInstance *)clientData;
    PhotoImageMaster *m = inst->masterPtr;
    if (inst->pixels != None) Qv_FreePixmap(inst->display, inst->pixels);
    if (inst->gc != None) Qv_FreeGC(inst->display, inst->gc);
    if (inst->imagePtr != NULL) (*inst->imagePtr->f.destroy_image)(inst->imagePtr);
    Zel_MemFree(inst->error);
    if (inst->colorTablePtr != NULL) PhotoColorTableRelease(inst->colorTablePtr);
    for (PhotoImageInstance **link = &m->instancePtr; *link != NULL; link = &(*link)->nextPtr) {
        if (*link == inst) {
            *link = inst->nextPtr;
            break;
        }
    }
    Qv_FreeColormap(inst->display, inst->colormap);
    Zel_MemFree(inst);
}

/* One use fewer; the last one schedules the disposal at idle time, so
 * that an instance got again meanwhile keeps its pixmap and colours. */
static void ImgPhotoFree(void *instanceData, Display *) {
    PhotoImageInstance *inst = (PhotoImageInstance *)instanceData;
    if (--inst->refCount > 0) return;
    if (inst->colorTablePtr != NULL) inst->colorTablePtr->liveRefCount--;
    Zel_DoWhenIdle(PhotoInstanceDispose, inst);
}

/* ---- the master ---- */

/* Drops an option value whose text is empty: the same as not set. */
static void DropEmpty(Arg *slot) {
    int length;
    if (*slot == NULL) return;
    (void)Zel_ValueGetString(*slot, &length);
    if (length > 0) return;
    Zel_ValueRefDecr(*slot);
    *slot = NULL;
}

/* A copy of a -format value for the time of one read or write, or NULL
 * for none: taking its words as a list makes the value it is given an
 * array reference, so the script's variable and the option as stored
 * stay the text they held. */
Arg PhotoFormatCopy(Arg value) {
    dTHX;
    return value != NULL ? sv_mortalcopy(value) : NULL;
}

/* Reads the -file value's file into the image.  0, or 1 with the message. */
static int LoadFile(LangInterp *interp, PhotoImageMaster *m) {
    const char *name = LangValueToString(m->fileValue);
    Zel_Channel chan = Zel_ChannelOpen(interp, name, "r", 0);
    if (chan == NULL) return ZEL_ERROR;
    Qv_PhotoFormat *format;
    int width, height;
    Arg formatValue = PhotoFormatCopy(m->formatValue);
    int status = Zel_ChannelSetOption(interp, chan, "-translation", "binary") != ZEL_OK ||
                         PhotoFindFileFormat(interp, chan, m->fileValue, formatValue, &format, &width, &height) !=
                             ZEL_OK
                     ? ZEL_ERROR
                     : ZEL_OK;
    if (status == ZEL_OK && PhotoSizeCheck(interp, width, height) != ZEL_OK) status = ZEL_ERROR;
    if (status == ZEL_OK) {
        PhotoMasterResize(m, width, height);
        status = (*format->fileReadProc)(interp, chan, m->fileValue, formatValue, m, 0, 0, width, height, 0, 0);
    }
    Zel_ChannelClose(interp, chan);
    return status == ZEL_OK ? ZEL_OK : ZEL_ERROR;
}

/* Reads the -data value into the image.  0, or 1 with the message. */
static int LoadData(LangInterp *interp, PhotoImageMaster *m) {
    Qv_PhotoFormat *format;
    int width, height;
    Arg formatValue = PhotoFormatCopy(m->formatValue);
    if (PhotoFindStringFormat(interp, m->dataValue, formatValue, &format, &width, &height) != ZEL_OK ||
        PhotoSizeCheck(interp, width, height) != ZEL_OK)
        return ZEL_ERROR;
    PhotoMasterResize(m, width, height);
    return (*format->stringReadProc)(interp, m->dataValue, formatValue, m, 0, 0, width, height, 0, 0) == ZEL_OK
               ? ZEL_OK
               : ZEL_ERROR;
}

/*
 * Applies options to a master: a new -file value (by value identity) or a
 * new -format reloads the file; else a new -data value or -format reloads
 * the data; a gamma that is not a number is refused, one of 0 or less or
 * infinite becomes 1; then every instance follows and the core hears of
 * the change.  0, or 1 with the message.  What was set or stored so far
 * stays, also on a failure, so that the instances and the users' sizes
 * follow it then too; a failed option or a declared size past the limits
 * loads nothing.
 */
int PhotoMasterConfigure(LangInterp *interp, PhotoImageMaster *m, int argc, Arg *argv, int flags) {
    Arg oldFile = m->fileValue, oldData = oldFile != NULL ? NULL : m->dataValue, oldFormat = m->formatValue;
    Qv_Uid oldPalette = m->palette;
    double oldGamma = m->gamma;
    int oldWidth = m->userWidth, oldHeight = m->userHeight;
    int status = Qv_ConfigureWidget(interp, Lang_InterpMainWindow(interp), PhotoConfigSpecs, argc, argv, (char *)m,
                                    flags);
    if (isnan(m->gamma)) { /* no gamma at all: refused, the one in force kept */
        m->gamma = oldGamma;
        if (status == ZEL_OK) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "'nan' isn't numeric", (char *)NULL);
            status = ZEL_ERROR;
        }
    }
    DropEmpty(&m->fileValue);
    DropEmpty(&m->dataValue);
    DropEmpty(&m->formatValue);
    if (PhotoSizeCheck(status == ZEL_OK ? interp : NULL, m->userWidth > 0 ? m->userWidth : m->width,
                       m->userHeight > 0 ? m->userHeight : m->height) != ZEL_OK) {
        m->userWidth = oldWidth;
        m->userHeight = oldHeight;
        status = ZEL_ERROR;
    }
    PhotoMasterResize(m, m->width, m->height);
    int newFormat = m->formatValue != oldFormat;
    if (status == ZEL_OK && m->fileValue != NULL && (m->fileValue != oldFile || newFormat)) {
        status = LoadFile(interp, m);
        m->flags |= PHOTO_CHANGED;
    } else if (status == ZEL_OK && m->fileValue == NULL && m->dataValue != NULL &&
               (m->dataValue != oldData || newFormat)) {
        status = LoadData(interp, m);
        m->flags |= PHOTO_CHANGED;
    }
    if (!(m->gamma > 0.0) || isinf(m->gamma)) m->gamma = 1.0;
    if (m->gamma != oldGamma || m->palette != oldPalette) m->flags |= PHOTO_CHANGED;
    for (PhotoImageInstance *inst = m->instancePtr; inst != NULL; inst = inst->nextPtr) PhotoInstanceConfigure(inst);
    Qv_ImageChanged(m->master, 0, 0, m->width, m->height, m->width, m->height);
    m->flags &= ~PHOTO_CHANGED;
    return status;
}

/*
 * The image goes: its instances (none may be in use) at once, its command,
 * pixels, region and options.  A held master keeps its record and pixels
 * until the hold ends.
 */
static void ImgPhotoDelete(void *masterData) {
    PhotoImageMaster *m = (PhotoImageMaster *)masterData;
    while (m->instancePtr != NULL) {
        PhotoImageInstance *inst = m->instancePtr;
        if (inst->refCount > 0) Zel_Panic("tried to delete photo image when instances still exist");
        Zel_CancelIdleCall(PhotoInstanceDispose, inst);
        PhotoInstanceDispose(inst);
    }
    m->master = NULL;
    if (m->imageCmd != NULL) Lang_DeleteObject(m->interp, m->imageCmd);
    if (m->validRegion != NULL) QvDestroyRegion(m->validRegion);
    m->validRegion = NULL;
    Qv_FreeOptions(PhotoConfigSpecs, (char *)m, NULL, 0);
    DropPixels(m, m->pix24);
    m->pix24 = NULL;
    if (m->holds > 0)
        m->deleted = 1;
    else
        Zel_MemFree(m);
}

/* The image command is gone: unless the image is going already, the image
 * goes too. */
static void ImgPhotoCmdDeletedProc(void *clientData) {
    PhotoImageMaster *m = (PhotoImageMaster *)clientData;
    m->imageCmd = NULL;
    if (m->master != NULL) Qv_DeleteImage(m->interp, Qv_NameOfImage(m->master));
}

/* Makes the image's object a Qv::Photo, so that its subcommands are its
 * methods. */
static void BlessImageObject(LangCommandRecord *rec) {
    dTHX;
    SV *ref = sv_2mortal(newRV_inc((SV *)rec->self));
    sv_bless(ref, gv_stashpvs("Qv::Photo", GV_ADD));
}

/* Creates a photo image: master, command and options.  0 with the master
 * in *masterDataPtr, or 1 with the message (nothing left behind). */
static int ImgPhotoCreate(LangInterp *interp, const char *name, int argc, Arg *argv, Qv_ImageType *,
                          Qv_ImageMaster master, void **masterDataPtr) {
    PhotoImageMaster *m = (PhotoImageMaster *)Zel_MemAlloc(sizeof(PhotoImageMaster));
    m->master = master;
    m->interp = interp;
    m->imageCmd = Lang_CreateImageCommand(interp, name, PhotoCmd, m, ImgPhotoCmdDeletedProc);
    if (m->imageCmd == NULL) {
        Zel_MemFree(m);
        return ZEL_ERROR;
    }
    BlessImageObject(m->imageCmd);
    m->validRegion = QvCreateRegion();
    if (PhotoMasterConfigure(interp, m, argc, argv, 0) != ZEL_OK) {
        ImgPhotoDelete(m);
        return ZEL_ERROR;
    }
    *masterDataPtr = m;
    return ZEL_OK;
}

/* The type record; the module's start-up registers it. */
Qv_ImageType PhotoImageType = {
    "photo", ImgPhotoCreate, ImgPhotoGet, ImgPhotoDisplay, ImgPhotoFree, ImgPhotoDelete, NULL,
};
