/*
 * Images: named, application-wide pictures that widgets display.  An image
 * has one master (its data, owned by the image's type) and one instance per
 * use by a widget (owned by the type as well).  Types register themselves
 * at run time with Qv_CreateImageType; the registry, the master and
 * instance records and the `image` command are in core/qvImage.cpp.  The
 * bitmap type "bitmap" is in core/qvImgBmap.cpp; the extension Qv::Bitmap
 * registers it.
 */
#ifndef QV_IMAGE_H
#define QV_IMAGE_H

#include "qvWindowInt.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Qv_ImageType Qv_ImageType;
typedef struct QvImageMaster *Qv_ImageMaster;
typedef struct QvImageInstance *Qv_Image;

/* The procedures of an image type. */
typedef int Qv_ImageCreateProc(LangInterp *interp, const char *name, int argc, Arg *argv, Qv_ImageType *typePtr,
                               Qv_ImageMaster master, void **masterDataPtr);
typedef void *Qv_ImageGetProc(QvWindow *win, void *masterData);
typedef void Qv_ImageDisplayProc(void *instanceData, Display *display, Drawable drawable, int imageX, int imageY,
                                 int width, int height, int drawableX, int drawableY);
typedef void Qv_ImageFreeProc(void *instanceData, Display *display);
typedef void Qv_ImageDeleteProc(void *masterData);

/* What a widget is told when its image changes. */
typedef void Qv_ImageChangedProc(void *clientData, int x, int y, int width, int height, int imageWidth,
                                 int imageHeight);

/* A type record: static, supplied by the type, never copied. */
struct Qv_ImageType {
    const char *name;
    Qv_ImageCreateProc *createProc;
    Qv_ImageGetProc *getProc;
    Qv_ImageDisplayProc *displayProc;
    Qv_ImageFreeProc *freeProc;
    Qv_ImageDeleteProc *deleteProc;
    Qv_ImageType *nextPtr;     /* the registry's link */
};

/* One per image name per application. */
typedef struct QvImageMaster {
    Qv_ImageType *typePtr;     /* NULL while re-created and once deleted */
    void *masterData;          /* the type's */
    int width, height;
    Zel_HashTable *tablePtr;   /* the application's image table */
    Zel_HashEntry *hPtr;       /* NULL once detached from the table */
    struct QvImageInstance *instancePtr;
    int busy;                  /* registry calls running on it: not freed meanwhile */
} QvImageMaster;

/* One per use by a widget: the Qv_Image handle. */
typedef struct QvImageInstance {
    QvWindow *winPtr;
    Display *display;
    QvImageMaster *masterPtr;
    void *instanceData;        /* the type's */
    Qv_ImageChangedProc *changeProc;
    void *clientData;
    struct QvImageInstance *nextPtr; /* next use of the same master */
} QvImageInstance;

/* ---- the registry and the image command (core/qvImage.cpp) ---- */
void Qv_CreateImageType(Qv_ImageType *typePtr);
Qv_Image Qv_GetImage(LangInterp *interp, QvWindow *win, const char *name, Qv_ImageChangedProc *changeProc,
                     void *clientData);
void Qv_FreeImage(Qv_Image image);
void Qv_RedrawImage(Qv_Image image, int imageX, int imageY, int width, int height, Drawable drawable,
                    int drawableX, int drawableY);
void Qv_SizeOfImage(Qv_Image image, int *widthPtr, int *heightPtr);
void Qv_ImageChanged(Qv_ImageMaster master, int x, int y, int width, int height, int imageWidth,
                     int imageHeight);
const char *Qv_NameOfImage(Qv_ImageMaster master);
void Qv_DeleteImage(LangInterp *interp, const char *name);
void *Qv_GetImageMasterData(LangInterp *interp, const char *name, Qv_ImageType **typePtrPtr);
void QvDeleteAllImages(QvMainInfo *mainPtr);
int Qv_ImageCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);

/* ---- the bitmap type (core/qvImgBmap.cpp) ---- */
extern Qv_ImageType BitmapImageType;

#ifdef __cplusplus
}
#endif

#endif
