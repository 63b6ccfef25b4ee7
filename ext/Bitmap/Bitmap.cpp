/*
 * The extension Qv::Bitmap: it carries the core's bitmap image type
 * (core/qvImgBmap.cpp, built into this module as well) and registers its
 * type record with the core, through the tables, at start-up.
 */
#include "langInt.h"
#include "qvImage.h"
#include "qvVtabCalls.h"

/* The module's one registration: the image type "bitmap". */
extern "C" void QvExtRegister(pTHX) {
    PERL_UNUSED_CONTEXT;
    Qv_CreateImageType(&BitmapImageType);
}
