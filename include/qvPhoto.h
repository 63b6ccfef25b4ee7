/*
 * The photo image type's published interface: the block that describes
 * pixels in memory, the file format record, the byte source and sink of
 * the format readers and writers, and the two tables that Qv::Photo
 * publishes for photo format modules built apart, $Qv::QvimgphotoVtab
 * (vtab/QvimgphotoVtab.def) and $Qv::ImgintVtab (vtab/ImgintVtab.def).
 * A photo handle is the address of the image's master record.
 */
#ifndef QV_PHOTO_H
#define QV_PHOTO_H

#include "qvLang.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void *Qv_PhotoHandle;

/* A rectangle of pixels in memory: any pixel size, any channel order.
 * Equal red, green and blue offsets make a grey block. */
typedef struct Qv_PhotoBlock {
    unsigned char *pixelPtr;   /* first pixel of the first row */
    int width, height;
    int pitch;                 /* bytes from one row to the next */
    int pixelSize;             /* bytes from one pixel to the next */
    int offset[4];             /* red, green, blue, alpha */
} Qv_PhotoBlock;

/* A file format: any procedure may be NULL. */
typedef int Qv_PhotoFileMatchProc(LangInterp *interp, Zel_Channel chan, Arg fileName, Arg format, int *widthPtr,
                                  int *heightPtr);
typedef int Qv_PhotoStringMatchProc(LangInterp *interp, Arg data, Arg format, int *widthPtr, int *heightPtr);
typedef int Qv_PhotoFileReadProc(LangInterp *interp, Zel_Channel chan, Arg fileName, Arg format,
                                 Qv_PhotoHandle photo, int destX, int destY, int width, int height, int srcX,
                                 int srcY);
typedef int Qv_PhotoStringReadProc(LangInterp *interp, Arg data, Arg format, Qv_PhotoHandle photo, int destX,
                                   int destY, int width, int height, int srcX, int srcY);
typedef int Qv_PhotoFileWriteProc(LangInterp *interp, const char *fileName, Arg format, Qv_PhotoBlock *blockPtr);
typedef int Qv_PhotoStringWriteProc(LangInterp *interp, ZelDynString *dataPtr, Arg format,
                                    Qv_PhotoBlock *blockPtr);

typedef struct Qv_PhotoFormat {
    char *name;                /* compared case-insensitively */
    Qv_PhotoFileMatchProc *fileMatchProc;
    Qv_PhotoStringMatchProc *stringMatchProc;
    Qv_PhotoFileReadProc *fileReadProc;
    Qv_PhotoStringReadProc *stringReadProc;
    Qv_PhotoFileWriteProc *fileWriteProc;
    Qv_PhotoStringWriteProc *stringWriteProc;
    struct Qv_PhotoFormat *nextPtr;
} Qv_PhotoFormat;

/* A byte source or sink of one read or write. */
typedef struct ImgIoHandle {
    ZelDynString *buffer;      /* a sink's dynamic string */
    union {
        const char *text;      /* next byte of a text source, next free byte of a sink */
        Zel_Channel channel;   /* file stream or channel */
    } data;
    int accumulator;           /* bits carried between Base64 characters */
    int state;                 /* IMG_* below, or 0..3 within a Base64 group */
    long count;                /* bytes left in a text source; bytes since the last line break of a sink */
} ImgIoHandle;

#define IMG_SPECIAL 256
#define IMG_PAD (IMG_SPECIAL + 1)
#define IMG_SPACE (IMG_SPECIAL + 2)
#define IMG_BAD (IMG_SPECIAL + 3)
#define IMG_DONE (IMG_SPECIAL + 4) /* end of data; also the end mark of the byte routines */
#define IMG_STRING (IMG_SPECIAL + 6)
#define IMG_FILE (IMG_SPECIAL + 7)
#define IMG_CHAN (IMG_SPECIAL + 8)

/* ---- the block interface ---- */
void Qv_RegisterPhotoFormat(Qv_PhotoFormat *formatPtr);
Qv_PhotoHandle Qv_FindPhoto(LangInterp *interp, const char *imageName);
void Qv_PhotoBlank(Qv_PhotoHandle handle);
void Qv_PhotoGrow(Qv_PhotoHandle handle, int width, int height);
const char *Qv_PhotoFormatName(LangInterp *interp, Arg format);
int Qv_PhotoGetBlock(Qv_PhotoHandle handle, Qv_PhotoBlock *blockPtr);
void Qv_PhotoGetSize(Qv_PhotoHandle handle, int *widthPtr, int *heightPtr);
void Qv_PhotoPutBlock(Qv_PhotoHandle handle, Qv_PhotoBlock *blockPtr, int x, int y, int width, int height);
void Qv_PhotoPutZoomedBlock(Qv_PhotoHandle handle, Qv_PhotoBlock *blockPtr, int x, int y, int width, int height,
                            int zoomX, int zoomY, int subsampleX, int subsampleY);
void Qv_PhotoSetSize(Qv_PhotoHandle handle, int width, int height);

/* ---- byte sources and sinks ---- */
int ImgSourceGetByte(ImgIoHandle *handle);
int ImgPutMaskedBlock(Qv_PhotoHandle handle, Qv_PhotoBlock *blockPtr, int x, int y, int width, int height);
int ImgSinkPutByte(int c, ImgIoHandle *handle);
int ImgSourceRead(ImgIoHandle *handle, char *buffer, int count);
int ImgSourceInit(Arg data, int firstByte, ImgIoHandle *handle);
int ImgSinkWrite(ImgIoHandle *handle, const char *bytes, int count);
void ImgSinkInit(ZelDynString *buffer, ImgIoHandle *handle);

/* The built-in PPM format, slot 0 of QvimgphotoVtab. */
extern Qv_PhotoFormat PhotoFormatPpm;

/* The two tables, from their entry lists (QV_VAR: the address of a record). */
#define QV_FN(i, n) decltype(&n) V_##n;
#define QV_VAR(i, n) decltype(&n) V_##n;
typedef struct QvimgphotoVtab {
#include "vtab/QvimgphotoVtab.def"
} QvimgphotoVtab;
typedef struct ImgintVtab {
#include "vtab/ImgintVtab.def"
} ImgintVtab;
#undef QV_FN
#undef QV_VAR

const QvimgphotoVtab *QvimgphotoVtabGet(void);
const ImgintVtab *ImgintVtabGet(void);

#ifdef __cplusplus
}
#endif

#endif
