/*
 * What the units of Qv::Photo share: the master record of a photo image,
 * its instances (one per display and colormap it is shown on), the shared
 * colour tables, and the calls between the units.
 *
 * photoImage.cpp   the image type: masters, options, resizing, instances
 * photoColor.cpp   colour tables, palettes and dithering
 * photoBlock.cpp   the block interface (put, zoomed put, grow, size)
 * photoFormat.cpp  the format registry, byte sources and sinks
 * photoCmd.cpp     the image command
 * photoPpm.cpp     the PPM format
 * photoPixels.cpp  pixel work without the core (unit tests reach it)
 * photoGif.cpp, photoBmp.cpp, photoXpm.cpp, photoXbm.cpp  the other formats
 * photoCodec.cpp   their coding work without the core (unit tests and fuzzers)
 */
#ifndef QV_PHOTO_INT_H
#define QV_PHOTO_INT_H

#include "qvImage.h"
#include "qvConfig.h"
#include "qvDraw.h"
#include "qvPhoto.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Master flags. */
#define PHOTO_COLORED 1        /* a block with separate colour channels was stored since the last blank */
#define PHOTO_CHANGED 2        /* every instance re-dithers its whole valid area */

/* Limits that keep sizes, offsets and the 16-bit valid region sound. */
#define PHOTO_MAX_SIDE 32767
#define PHOTO_MAX_PIXELS (1L << 28)

typedef struct PhotoImageInstance PhotoImageInstance;
typedef struct PhotoColorTable PhotoColorTable;

/* One per photo image; its address is the photo handle. */
typedef struct PhotoImageMaster {
    Qv_ImageMaster master;     /* the core's handle; NULL once deleted */
    LangInterp *interp;
    LangCommandRecord *imageCmd; /* NULL once the command is gone */
    int flags;
    int width, height;
    int userWidth, userHeight; /* -width, -height: 0 follows the data */
    Qv_Uid palette;
    double gamma;
    Arg fileValue, dataValue, formatValue;
    unsigned char *pix24;      /* width x height x 4 bytes (RGBA), or NULL */
    int ditherX, ditherY;
    QvRegion validRegion;      /* read it through PhotoValidRegion */
    XRectangle pendingValid;   /* stored since, not yet in validRegion (width 0: none) */
    PhotoImageInstance *instancePtr;
    int holds;                 /* calls that read the pixels while Perl may run */
    int deleted;               /* deleted while held: freed when the last hold ends */
    unsigned char *retired;    /* pixel stores replaced while held, chained */
} PhotoImageMaster;

/* One per display and colormap on which the image is shown. */
struct PhotoImageInstance {
    PhotoImageMaster *masterPtr;
    Display *display;
    Colormap colormap;
    PhotoImageInstance *nextPtr;
    int refCount;
    Qv_Uid palette;
    double gamma;
    Qv_Uid defaultPalette;
    PhotoColorTable *colorTablePtr;
    Pixmap pixels;
    int width, height;
    signed char *error;        /* 3 bytes a pixel */
    XImage *imagePtr;
    XVisualInfo visualInfo;
    GC gc;
};

/* What makes colour tables the same; 4 words, zero-filled. */
typedef struct PhotoColorTableKey {
    Display *display;
    Colormap colormap;
    double gamma;
    Qv_Uid palette;
} PhotoColorTableKey;

#define PHOTO_CT_MONO 1
#define PHOTO_CT_COLOR 2
#define PHOTO_CT_DISPOSING 4
#define PHOTO_CT_INDEXED 8

struct PhotoColorTable {
    PhotoColorTableKey id;
    int flags;
    int refCount;
    int liveRefCount;
    int numColors;
    XVisualInfo visualInfo;
    unsigned long redValues[256];
    unsigned long greenValues[256];
    unsigned long blueValues[256];
    unsigned long *pixelMap;
    unsigned char colorQuant[3][256];
};

/* ---- photoImage.cpp ---- */
extern Qv_ImageType PhotoImageType;
extern Qv_ConfigSpec PhotoConfigSpecs[];
int PhotoSizeCheck(LangInterp *interp, long width, long height);
Arg PhotoFormatCopy(Arg value);
int PhotoMasterConfigure(LangInterp *interp, PhotoImageMaster *m, int argc, Arg *argv, int flags);
int PhotoMasterResize(PhotoImageMaster *m, int width, int height);
void PhotoInstanceConfigure(PhotoImageInstance *inst);
void PhotoInstanceResize(PhotoImageInstance *inst);
void PhotoHold(PhotoImageMaster *m);
QvRegion PhotoValidRegion(PhotoImageMaster *m);
int PhotoRelease(PhotoImageMaster *m);

/* ---- photoColor.cpp ---- */
void PhotoColorTableAcquire(PhotoImageInstance *inst);
void PhotoColorTableRelease(PhotoColorTable *table);
void PhotoColorTableFill(PhotoColorTable *table);
int PhotoPaletteFits(const XVisualInfo *visual, const char *palette);
int PhotoMaskBits(unsigned long word);
void PhotoDitherArea(PhotoImageMaster *m, int x, int y, int width, int height);
void PhotoInstanceDither(PhotoImageInstance *inst, int x, int y, int width, int height);

/* ---- photoCmd.cpp ---- */
int PhotoCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* ---- photoFormat.cpp ---- */
extern Qv_PhotoFormat *PhotoFormatList;
int PhotoFindFileFormat(LangInterp *interp, Zel_Channel chan, Arg fileName, Arg format,
                        Qv_PhotoFormat **formatPtr, int *widthPtr, int *heightPtr);
int PhotoFindStringFormat(LangInterp *interp, Arg data, Arg format, Qv_PhotoFormat **formatPtr, int *widthPtr,
                          int *heightPtr);
int PhotoFormatNameMatches(const Qv_PhotoFormat *f, const char *name);

/* How one put reads its block: per axis the extent after which the block
 * repeats, the zoom, the source step (subsample) and the phase at which
 * the area starts within a turn. */
typedef struct PutPlan {
    const unsigned char *start; /* the first source pixel read (the last ones for negative subsamples) */
    long extentX, extentY;
    int zoomX, zoomY;
    long stepX, stepY;          /* bytes from one source pixel / row to the next */
    long phaseX, phaseY;
    int offset[3];
    int alpha;                  /* the alpha byte, or -1 */
} PutPlan;

/* ---- photoPixels.cpp ---- */
void PhotoMakePlan(PutPlan *p, const Qv_PhotoBlock *b, long areaWidth, long areaHeight, int zoomX, int zoomY,
                   int subsampleX, int subsampleY, long phaseX, long phaseY);
void PhotoStorePlan(unsigned char *pixels, int imageWidth, const PutPlan *p, int x, int y, int width, int height);
void PhotoDitherLine(PhotoImageInstance *inst, int x, int yy, int width, int dither, XImage *image, unsigned char *row,
                     int line, int bpp);
void PhotoDitherLineMono(PhotoImageInstance *inst, int x, int yy, int width, XImage *image, unsigned char *row);
#define PPM_NONE 0
#define PPM_GREY 1
#define PPM_COLOR 2
int PhotoPpmParseHeader(int (*next)(void *), void *source, int *widthPtr, int *heightPtr, int *maxPtr);
void PhotoPpmScale(unsigned char *p, size_t count, int maximum);
int ImgBase64Value(int c);

/* ---- the other formats (registered after PPM; lookup meets BMP first) ---- */
extern Qv_PhotoFormat PhotoFormatGif, PhotoFormatXbm, PhotoFormatXpm, PhotoFormatBmp;
int PhotoFormatFailed(LangInterp *interp, const char *before, const char *name, const char *after);
int PhotoWriteFailed(LangInterp *interp, const char *fileName);
int PhotoArgToInt(LangInterp *interp, Arg value, int *out);
void PhotoChannelSource(Zel_Channel chan, ImgIoHandle *handle);
Zel_Channel PhotoOpenForWriting(LangInterp *interp, const char *fileName, const char *failure);
int PhotoCloseWritten(LangInterp *interp, Zel_Channel chan, const char *fileName, int ok);
const char *PhotoArrayName(const char *fileName, char *buffer, size_t size);

/* Where a text writer's text goes: a file, or the end of a dynamic
 * string; ok is cleared by a failed write. */
typedef struct PhotoTextSink {
    Zel_Channel chan;          /* NULL: the string */
    ZelDynString *ds;
    int ok;
} PhotoTextSink;
void PhotoPutText(PhotoTextSink *k, const char *text, size_t length);

/* Text read in chunks from a channel or a -data value (XPM and XBM). */
typedef struct PhotoText {
    Zel_Channel chan;          /* NULL for a value's text */
    const char *text;          /* the value's bytes not yet in the chunk */
    long left;
    char chunk[4096];
    int at, end;               /* the chunk's next byte and its end */
} PhotoText;
void PhotoTextInit(PhotoText *t, Zel_Channel chan, Arg data);
int PhotoTextRefill(PhotoText *t);
/* The next byte of the text, or EOF. */
static inline int PhotoTextByte(PhotoText *t) {
    return t->at < t->end ? (unsigned char)t->chunk[t->at++] : PhotoTextRefill(t);
}

/* ---- photoCodec.cpp ---- */
/* How a GIF image's decoding ended. */
#define GIF_DONE 0             /* every pixel wanted was decoded */
#define GIF_ENDED 1            /* an end code came before the last pixel */
#define GIF_SHORT 2            /* the data ended inside the image */
#define GIF_BAD 3              /* a code that cannot be there */

/* One image to decode and the area of it wanted (within the image). */
typedef struct PhotoGifImage {
    int imageWidth, imageHeight, interlaced, codeSize;
    int srcX, srcY, width, height;
    const unsigned char (*colors)[4]; /* 256 entries: red, green, blue, alpha */
    unsigned char *line;       /* imageWidth bytes of the caller's */
    void *work;                /* PhotoGifWorkSize() bytes of the caller's */
} PhotoGifImage;
typedef void PhotoGifSubBlockProc(void *data, const unsigned char *bytes, int count);
size_t PhotoGifWorkSize(void);
int PhotoGifDecode(const unsigned char *data, size_t size, const PhotoGifImage *image, unsigned char *out);
void PhotoGifEncode(const unsigned char *values, size_t count, int codeSize, void *work,
                    PhotoGifSubBlockProc *emit, void *emitData);
void PhotoBmpUnpackRow(const unsigned char *row, int bits, const unsigned char *map, int srcX, int width,
                       unsigned char *out);
int PhotoTextNumber(const char **textPtr, long limit, long *out);
const char *PhotoXpmVisualKey(int grey, int depth);
int PhotoXpmColorValue(const char *text, const char *end, const char *want, const char **valuePtr, int *lengthPtr);

#ifdef __cplusplus
}
#endif

#endif
