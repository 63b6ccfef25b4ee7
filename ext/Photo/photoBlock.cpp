/*
 * The block interface of photo images: blocks of pixels in any layout are
 * stored into a photo (repeated over the area, or zoomed and subsampled),
 * photos grow, get a size, are blanked, and describe their own pixels as a
 * block.  Format readers, the image command and photo format modules built
 * apart (through $Qv::QvimgphotoVtab) all store pixels this way.
 *
 * A store that would pass the size limits stores nothing; one that starts
 * left of or above the image is cut at its edge.  A block that lies in the
 * photo's own pixels (an image copied onto itself) is read from a copy, so
 * that overlapping areas do not smear.  A photo deleted while its command
 * holds it (a change report ran Perl that deleted it) takes no more pixels
 * or sizes: the stores after that do nothing.
 */
#include <string.h>
#include "qvLang.h"
#include "photoInt.h"
#include "qvVtabCalls.h"

/* The photo of that image name, or NULL (no such image, or not a photo). */
Qv_PhotoHandle Qv_FindPhoto(LangInterp *interp, const char *imageName) {
    Qv_ImageType *typePtr;
    void *data = Qv_GetImageMasterData(interp, imageName, &typePtr);
    return typePtr == &PhotoImageType ? data : NULL;
}

/* The first list element of a -format value, or NULL. */
const char *Qv_PhotoFormatName(LangInterp *interp, Arg format) {
    if (format == NULL) return NULL;
    int count;
    Arg *elements;
    if (Zel_ListElements(interp, format, &count, &elements) != ZEL_OK || count < 1) return NULL;
    return LangValueToString(elements[0]);
}

/* Describes the photo's own pixels: valid until the photo is resized. */
int Qv_PhotoGetBlock(Qv_PhotoHandle handle, Qv_PhotoBlock *blockPtr) {
    PhotoImageMaster *m = (PhotoImageMaster *)handle;
    blockPtr->pixelPtr = m->pix24;
    blockPtr->width = m->width;
    blockPtr->height = m->height;
    blockPtr->pitch = m->width * 4;
    blockPtr->pixelSize = 4;
    blockPtr->offset[0] = 0;
    blockPtr->offset[1] = 1;
    blockPtr->offset[2] = 2;
    blockPtr->offset[3] = 3;
    return 1;
}

/* The photo's current size. */
void Qv_PhotoGetSize(Qv_PhotoHandle handle, int *widthPtr, int *heightPtr) {
    PhotoImageMaster *m = (PhotoImageMaster *)handle;
    *widthPtr = m->width;
    *heightPtr = m->height;
}

/* Clears the pixels, the valid region, the dither position and the flags;
 * the size stays. */
void Qv_PhotoBlank(Qv_PhotoHandle handle) {
    PhotoImageMaster *m = (PhotoImageMaster *)handle;
    if (m->deleted) return;
    m->ditherX = m->ditherY = 0;
    m->flags = 0;
    if (m->validRegion != NULL) QvDestroyRegion(m->validRegion);
    m->validRegion = QvCreateRegion();
    m->pendingValid.width = 0;
    size_t pixels = (size_t)m->width * m->height;
    if (m->pix24 != NULL) memset(m->pix24, 0, pixels * 4);
    for (PhotoImageInstance *inst = m->instancePtr; inst != NULL; inst = inst->nextPtr)
        if (inst->error != NULL) memset(inst->error, 0, pixels * 3);
    Qv_ImageChanged(m->master, 0, 0, m->width, m->height, m->width, m->height);
}

/* Makes the photo at least width x height; never shrinks. */
void Qv_PhotoGrow(Qv_PhotoHandle handle, int width, int height) {
    PhotoImageMaster *m = (PhotoImageMaster *)handle;
    if (m->deleted) return;
    if (width < m->width) width = m->width;
    if (height < m->height) height = m->height;
    if (width == m->width && height == m->height) return;
    if (PhotoMasterResize(m, width, height) == ZEL_OK) Qv_ImageChanged(m->master, 0, 0, 0, 0, m->width, m->height);
}

/* Declares the size (0: follow the data) and resizes to it. */
void Qv_PhotoSetSize(Qv_PhotoHandle handle, int width, int height) {
    PhotoImageMaster *m = (PhotoImageMaster *)handle;
    if (m->deleted) return;
    int oldWidth = m->userWidth, oldHeight = m->userHeight;
    m->userWidth = width;
    m->userHeight = height;
    if (PhotoMasterResize(m, width > 0 ? width : m->width, height > 0 ? height : m->height) != ZEL_OK) {
        m->userWidth = oldWidth;
        m->userHeight = oldHeight;
        return;
    }
    Qv_ImageChanged(m->master, 0, 0, 0, 0, m->width, m->height);
}

/* ---- storing blocks ---- */

/* Does the block read the photo's own pixels (the export's shift of one
 * byte included)? */
static int InOwnPixels(const PhotoImageMaster *m, const unsigned char *pixels) {
    return m->pix24 != NULL && pixels >= m->pix24 - 1 && pixels < m->pix24 + (size_t)m->width * m->height * 4;
}

/* A copy of a block's pixels (rows as far as its last pixel reaches, cut
 * at the end of the photo's array), with the block pointed at it. */
static unsigned char *DetachBlock(const PhotoImageMaster *m, Qv_PhotoBlock *b) {
    int last = b->offset[0];
    for (int i = 1; i < 3; i++)
        if (b->offset[i] > last) last = b->offset[i];
    if (b->pixelSize - 1 > last) last = b->pixelSize - 1;
    size_t rowBytes = (size_t)(b->width - 1) * b->pixelSize + last + 1;
    const unsigned char *end = m->pix24 + (size_t)m->width * m->height * 4;
    size_t pitch = b->pitch > 0 ? (size_t)b->pitch : rowBytes;
    unsigned char *copy = (unsigned char *)Zel_MemAlloc((long)(pitch * (b->height - 1) + rowBytes));
    for (int r = 0; r < b->height; r++) {
        const unsigned char *from = b->pixelPtr + r * pitch;
        if (from >= end) break;
        size_t n = (size_t)(end - from) < rowBytes ? (size_t)(end - from) : rowBytes;
        memcpy(copy + r * pitch, from, n);
    }
    b->pixelPtr = copy;
    b->pitch = (int)pitch;
    return copy;
}

/*
 * What put and zoomed put share before storing: the cut to the declared
 * size and to the image's left and top edges (the parts cut away move the
 * phases), growth (the block moved along when it lies in the photo's own
 * pixels), the dither position, the colour flag.  0 when nothing is to
 * be stored.  Sizes are 64-bit so that no sum overflows.
 */
static int PreparePut(PhotoImageMaster *m, Qv_PhotoBlock *b, long *x, long *y, long *width, long *height,
                      long *phaseX, long *phaseY) {
    if (m->userWidth > 0 && *x + *width > m->userWidth) *width = m->userWidth - *x;
    if (m->userHeight > 0 && *y + *height > m->userHeight) *height = m->userHeight - *y;
    *phaseX = *phaseY = 0;
    if (*x < 0) *width += *x, *phaseX = -*x, *x = 0;
    if (*y < 0) *height += *y, *phaseY = -*y, *y = 0;
    if (*width < 1 || *height < 1 || b->pixelPtr == NULL || b->width < 1 || b->height < 1) return 0;
    if (*x + *width > m->width || *y + *height > m->height) {
        long newWidth = *x + *width > m->width ? *x + *width : m->width;
        long newHeight = *y + *height > m->height ? *y + *height : m->height;
        if (PhotoSizeCheck(NULL, newWidth, newHeight) != ZEL_OK) return 0;
        unsigned char *old = m->pix24;
        int oldPitch = m->width * 4, own = InOwnPixels(m, b->pixelPtr);
        if (PhotoMasterResize(m, (int)newWidth, (int)newHeight) != ZEL_OK) return 0;
        if (own) { /* the same pixel positions of the new store */
            long offset = b->pixelPtr - old;
            long row = offset >= 0 ? offset / oldPitch : 0;
            b->pixelPtr = m->pix24 + row * m->width * 4 + (offset - row * oldPitch);
            if (b->pitch == oldPitch) b->pitch = m->width * 4;
        }
    }
    if (*y < m->ditherY || (*y == m->ditherY && *x < m->ditherX)) {
        m->ditherX = (int)*x;
        m->ditherY = (int)*y;
    }
    if (b->offset[1] != b->offset[0] || b->offset[2] != b->offset[0]) m->flags |= PHOTO_COLORED;
    return 1;
}

/*
 * The valid region with every stored area in it.  A reader's puts come
 * band after band down the image; the bands that continue the one before
 * are gathered into one rectangle that joins the region only when the
 * region is read or a put lands elsewhere, so that a read costs one
 * region union instead of one a band.
 */
QvRegion PhotoValidRegion(PhotoImageMaster *m) {
    if (m->pendingValid.width > 0) {
        QvUnionRectWithRegion(&m->pendingValid, m->validRegion, m->validRegion);
        m->pendingValid.width = 0;
    }
    return m->validRegion;
}

/* Adds a stored area to the valid region (see PhotoValidRegion). */
static void AddValid(PhotoImageMaster *m, int x, int y, int width, int height) {
    XRectangle *p = &m->pendingValid;
    if (p->width > 0 && x == p->x && width == p->width && y == p->y + p->height) {
        p->height = (unsigned short)(p->height + height);
        return;
    }
    PhotoValidRegion(m);
    *p = XRectangle{(short)x, (short)y, (unsigned short)width, (unsigned short)height};
}

/* What every put does after storing: the valid region, the dithering,
 * the change report. */
static void FinishPut(PhotoImageMaster *m, int x, int y, int width, int height) {
    AddValid(m, x, y, width, height);
    PhotoDitherArea(m, x, y, width, height);
    Qv_ImageChanged(m->master, x, y, width, height, m->width, m->height);
}

/* Stores a block, zoomed and subsampled, over an area of the photo. */
static void PutBlock(Qv_PhotoHandle handle, Qv_PhotoBlock *blockPtr, int x0, int y0, int width0, int height0,
                     int zoomX, int zoomY, int subsampleX, int subsampleY) {
    PhotoImageMaster *m = (PhotoImageMaster *)handle;
    if (m->deleted || zoomX < 1 || zoomY < 1) return;
    Qv_PhotoBlock b = *blockPtr;
    long x = x0, y = y0, width = width0, height = height0, phaseX, phaseY;
    long areaWidth = width0, areaHeight = height0;
    if (!PreparePut(m, &b, &x, &y, &width, &height, &phaseX, &phaseY)) return;
    unsigned char *copy = InOwnPixels(m, b.pixelPtr) ? DetachBlock(m, &b) : NULL;
    PutPlan p;
    PhotoMakePlan(&p, &b, areaWidth, areaHeight, zoomX, zoomY, subsampleX, subsampleY, phaseX, phaseY);
    PhotoStorePlan(m->pix24, m->width, &p, (int)x, (int)y, (int)width, (int)height);
    Zel_MemFree(copy);
    FinishPut(m, (int)x, (int)y, (int)width, (int)height);
}

/* Stores a block over an area, repeating it in both directions. */
void Qv_PhotoPutBlock(Qv_PhotoHandle handle, Qv_PhotoBlock *blockPtr, int x, int y, int width, int height) {
    PutBlock(handle, blockPtr, x, y, width, height, 1, 1, 1, 1);
}

/* Stores a block over an area, each pixel zoom times, every subsample'th
 * pixel (negative: mirrored; 0: the first pixel throughout). */
void Qv_PhotoPutZoomedBlock(Qv_PhotoHandle handle, Qv_PhotoBlock *blockPtr, int x, int y, int width, int height,
                            int zoomX, int zoomY, int subsampleX, int subsampleY) {
    PutBlock(handle, blockPtr, x, y, width, height, zoomX, zoomY, subsampleX, subsampleY);
}
