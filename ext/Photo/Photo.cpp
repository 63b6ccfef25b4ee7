/*
 * The extension Qv::Photo: its start-up publishes the module's two tables
 * ($Qv::QvimgphotoVtab, the block interface, and $Qv::ImgintVtab, the
 * byte sources and sinks), registers the image type "photo", then its
 * formats through slot 1 of its own published table, as a format module
 * built apart would: PPM, GIF, XBM, XPM, BMP.  Each goes in front, so a
 * lookup meets BMP first and PPM last.
 */
#include "langInt.h"
#include "photoInt.h"
#include "qvVtabCalls.h"

#define QV_FN(i, n) &n,
#define QV_VAR(i, n) &n,
static const QvimgphotoVtab photoTable = {
#include "vtab/QvimgphotoVtab.def"
};
static const ImgintVtab imgintTable = {
#include "vtab/ImgintVtab.def"
};
#undef QV_FN
#undef QV_VAR

/* Positions: an entry listed out of order stops the build. */
#define QV_FN(i, n) static_assert(offsetof(QV_T, V_##n) == (i) * sizeof(void *), #n " out of place");
#define QV_VAR(i, n) QV_FN(i, n)
#define QV_T QvimgphotoVtab
#include "vtab/QvimgphotoVtab.def"
#undef QV_T
#define QV_T ImgintVtab
#include "vtab/ImgintVtab.def"
#undef QV_T
#undef QV_FN
#undef QV_VAR
static_assert(sizeof(QvimgphotoVtab) == 11 * sizeof(void *), "QvimgphotoVtab has 11 entries");
static_assert(sizeof(ImgintVtab) == 7 * sizeof(void *), "ImgintVtab has 7 entries");

static const QvimgphotoVtab *QvimgphotoVtabPtr;
static const ImgintVtab *ImgintVtabPtr;

/* The tables' getters: each also keeps the module's own pointer. */
const QvimgphotoVtab *QvimgphotoVtabGet(void) { return QvimgphotoVtabPtr = &photoTable; }
const ImgintVtab *ImgintVtabGet(void) { return ImgintVtabPtr = &imgintTable; }

/* Stores a table's address as the integer value of $Qv::<name>. */
static void Publish(pTHX_ const char *name, const void *table) {
    sv_setiv(LangPackageVar(name, 1), PTR2IV(table));
}

/* The module's registration with the core. */
extern "C" void QvExtRegister(pTHX) {
    Publish(aTHX_ "QvimgphotoVtab", QvimgphotoVtabGet());
    Publish(aTHX_ "ImgintVtab", ImgintVtabGet());
    Qv_CreateImageType(&PhotoImageType);
    static Qv_PhotoFormat *const later[] = {&PhotoFormatGif, &PhotoFormatXbm, &PhotoFormatXpm, &PhotoFormatBmp};
    (*QvimgphotoVtabPtr->V_Qv_RegisterPhotoFormat)(QvimgphotoVtabPtr->V_PhotoFormatPpm);
    for (Qv_PhotoFormat *f : later) (*QvimgphotoVtabPtr->V_Qv_RegisterPhotoFormat)(f);
}
