/*
 * Photo images as a photo format module built apart sees them: everything
 * here goes through the two tables that Qv::Photo publishes,
 * $Qv::QvimgphotoVtab (the block interface) and $Qv::ImgintVtab (the byte
 * sources and sinks), read back at each call.  It offers the block calls
 * to Perl tests, Base64 through the sink and the source, and a test format
 * registered through slot 1 under any name: "T", width, height, then RGBA
 * bytes, raw or Base64 in -data values and raw in files.
 */
#include <stdio.h>
#include "langInt.h"
#include "qvPhoto.h"
#include "qvVtabCalls.h"
#include "probe.h"

#define ARGS(n, usage) \
    dXSARGS;           \
    if (items < (n)) croak("Usage: %s", usage)

/* A table of Qv::Photo, from its Perl variable. */
static const void *Table(pTHX_ const char *name) {
    SV *sv = get_sv(name, 0);
    if (sv == NULL || SvIV(sv) == 0) croak("%s is not published: load Qv::Photo", name);
    return INT2PTR(const void *, SvIV(sv));
}
#define PHOTO ((const QvimgphotoVtab *)Table(aTHX_ "Qv::QvimgphotoVtab"))
#define IMGIO ((const ImgintVtab *)Table(aTHX_ "Qv::ImgintVtab"))

static LangInterp *InterpOf(pTHX_ SV *ref) {
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVHV) croak("not an interpreter");
    return (LangInterp *)SvRV(ref);
}

/* The photo of a name, or a croak. */
static Qv_PhotoHandle PhotoOf(pTHX_ SV *interp, SV *name) {
    Qv_PhotoHandle photo = (*PHOTO->V_Qv_FindPhoto)(InterpOf(aTHX_ interp), SvPV_nolen(name));
    if (photo == NULL) croak("no photo %s", SvPV_nolen(name));
    return photo;
}

/* ---- the test format ---- */

/* Reads the 3-byte head from a source: 1 with the size, else 0. */
static int ReadHead(const ImgintVtab *io, ImgIoHandle *h, int *widthPtr, int *heightPtr) {
    char head[3];
    if ((*io->V_ImgSourceRead)(h, head, 3) != 3 || head[0] != 'T') return 0;
    *widthPtr = (unsigned char)head[1];
    *heightPtr = (unsigned char)head[2];
    return 1;
}

/* Reads the pixels after the head and stores them masked. */
static int ReadPixels(LangInterp *interp, ImgIoHandle *h, Qv_PhotoHandle photo, int destX, int destY, int width,
                      int height) {
    dTHX;
    const ImgintVtab *io = IMGIO;
    int w, hgt;
    if (!ReadHead(io, h, &w, &hgt)) return ZEL_ERROR;
    long bytes = 4L * w * hgt;
    unsigned char *pixels = (unsigned char *)Zel_MemAlloc(bytes + 1);
    if ((*io->V_ImgSourceRead)(h, (char *)pixels, (int)bytes) != bytes) {
        Zel_MemFree(pixels);
        Zel_AppendToResult(interp, "short probe data", NULL);
        return ZEL_ERROR;
    }
    Qv_PhotoBlock block = {pixels, w, hgt, 4 * w, 4, {0, 1, 2, 3}};
    (*io->V_ImgPutMaskedBlock)(photo, &block, destX, destY, width, height);
    Zel_MemFree(pixels);
    return ZEL_OK;
}

/* Writes a block's head and RGBA bytes to a sink (alpha 255 when the
 * block has none within its pixels); flushes a Base64 sink. */
static void WritePixels(ImgIoHandle *h, const Qv_PhotoBlock *b) {
    dTHX;
    const ImgintVtab *io = IMGIO;
    char head[3] = {'T', (char)b->width, (char)b->height};
    (*io->V_ImgSinkWrite)(h, head, 3);
    for (int y = 0; y < b->height; y++) {
        const unsigned char *p = b->pixelPtr + (long)y * b->pitch;
        for (int x = 0; x < b->width; x++, p += b->pixelSize) {
            int a = b->offset[3] >= 0 && b->offset[3] < b->pixelSize ? p[b->offset[3]] : 255;
            for (int c = 0; c < 3; c++) (*io->V_ImgSinkPutByte)(p[b->offset[c]], h);
            (*io->V_ImgSinkPutByte)(a, h);
        }
    }
    (*io->V_ImgSinkPutByte)(IMG_DONE, h);
}

static int ProbeStringMatch(LangInterp *, Arg data, Arg, int *widthPtr, int *heightPtr) {
    dTHX;
    ImgIoHandle h;
    return (*IMGIO->V_ImgSourceInit)(data, 'T', &h) && ReadHead(IMGIO, &h, widthPtr, heightPtr);
}

static int ProbeStringRead(LangInterp *interp, Arg data, Arg, Qv_PhotoHandle photo, int destX, int destY, int width,
                           int height, int, int) {
    dTHX;
    ImgIoHandle h;
    (*IMGIO->V_ImgSourceInit)(data, 'T', &h);
    return ReadPixels(interp, &h, photo, destX, destY, width, height);
}

/* A -format list's second element names a Perl function that the writers
 * call before they read the block, as writers that run Perl do. */
static void CallWriterHook(pTHX_ LangInterp *interp, Arg format) {
    int count;
    Arg *elements;
    if (format == NULL || Zel_ListElements(interp, format, &count, &elements) != ZEL_OK || count < 2) return;
    dSP;
    PUSHMARK(SP);
    call_pv(SvPV_nolen(elements[1]), G_DISCARD | G_NOARGS);
}

static int ProbeStringWrite(LangInterp *interp, ZelDynString *ds, Arg format, Qv_PhotoBlock *b) {
    dTHX;
    CallWriterHook(aTHX_ interp, format);
    ImgIoHandle h;
    (*IMGIO->V_ImgSinkInit)(ds, &h);
    WritePixels(&h, b);
    return ZEL_OK;
}

/* A channel source of the file. */
static ImgIoHandle ChannelHandle(Zel_Channel chan) {
    ImgIoHandle h;
    memset(&h, 0, sizeof h);
    h.state = IMG_CHAN;
    h.data.channel = chan;
    return h;
}

static int ProbeFileMatch(LangInterp *, Zel_Channel chan, Arg, Arg, int *widthPtr, int *heightPtr) {
    dTHX;
    ImgIoHandle h = ChannelHandle(chan);
    return ReadHead(IMGIO, &h, widthPtr, heightPtr);
}

static int ProbeFileRead(LangInterp *interp, Zel_Channel chan, Arg, Arg, Qv_PhotoHandle photo, int destX, int destY,
                         int width, int height, int, int) {
    ImgIoHandle h = ChannelHandle(chan);
    return ReadPixels(interp, &h, photo, destX, destY, width, height);
}

static int ProbeFileWrite(LangInterp *interp, const char *fileName, Arg, Qv_PhotoBlock *b) {
    FILE *stream = fopen(fileName, "wb");
    if (stream == NULL) {
        Zel_AppendToResult(interp, fileName, ": cannot open file for writing", NULL);
        return ZEL_ERROR;
    }
    ImgIoHandle h = ChannelHandle(stream);
    h.state = IMG_FILE;
    WritePixels(&h, b);
    fclose(stream);
    return ZEL_OK;
}

/* photo_register_format(name[, strings only]): the test format under a
 * name, registered through slot 1. */
XS(XS_probe_photo_register_format) {
    ARGS(1, "photo_register_format(name[, strings only])");
    int stringsOnly = items > 1 && SvTRUE(ST(1));
    Qv_PhotoFormat format = {SvPV_nolen(ST(0)), stringsOnly ? NULL : ProbeFileMatch, ProbeStringMatch,
                             stringsOnly ? NULL : ProbeFileRead, ProbeStringRead,
                             stringsOnly ? NULL : ProbeFileWrite, ProbeStringWrite, NULL};
    (*PHOTO->V_Qv_RegisterPhotoFormat)(&format);
    XSRETURN_EMPTY;
}

/* ---- blocks ---- */

/* A block over the bytes of a Perl string: width, height, pitch, pixel
 * size and four offsets from the arguments at ST(first). */
static Qv_PhotoBlock BlockArg(pTHX_ SV **args) {
    Qv_PhotoBlock b;
    b.pixelPtr = (unsigned char *)SvPV_nolen(args[0]);
    b.width = (int)SvIV(args[1]);
    b.height = (int)SvIV(args[2]);
    b.pitch = (int)SvIV(args[3]);
    b.pixelSize = (int)SvIV(args[4]);
    for (int i = 0; i < 4; i++) b.offset[i] = (int)SvIV(args[5 + i]);
    return b;
}

/* photo_put(interp, name, bytes, width, height, pitch, pixel size, r, g,
 * b, a, x, y, w, h[, zoom x, zoom y, subsample x, subsample y]): the
 * published put (zoomed with the factors); masked with "masked" as the
 * first factor. */
XS(XS_probe_photo_put) {
    ARGS(15, "photo_put(interp, name, bytes, width, height, pitch, size, r, g, b, a, x, y, w, h[, zoom...])");
    Qv_PhotoHandle photo = PhotoOf(aTHX_ ST(0), ST(1));
    Qv_PhotoBlock b = BlockArg(aTHX_ &ST(2));
    int x = (int)SvIV(ST(11)), y = (int)SvIV(ST(12)), w = (int)SvIV(ST(13)), h = (int)SvIV(ST(14));
    if (items > 15 && strEQ(SvPV_nolen(ST(15)), "masked"))
        (*IMGIO->V_ImgPutMaskedBlock)(photo, &b, x, y, w, h);
    else if (items >= 19)
        (*PHOTO->V_Qv_PhotoPutZoomedBlock)(photo, &b, x, y, w, h, (int)SvIV(ST(15)), (int)SvIV(ST(16)),
                                          (int)SvIV(ST(17)), (int)SvIV(ST(18)));
    else
        (*PHOTO->V_Qv_PhotoPutBlock)(photo, &b, x, y, w, h);
    XSRETURN_EMPTY;
}

/* photo_op(interp, name, op, args...): grow w h, set_size w h, blank;
 * returns the size afterwards, and for "block" the block fields too. */
XS(XS_probe_photo_op) {
    ARGS(3, "photo_op(interp, name, op, args...)");
    Qv_PhotoHandle photo = PhotoOf(aTHX_ ST(0), ST(1));
    const char *op = SvPV_nolen(ST(2));
    const QvimgphotoVtab *t = PHOTO;
    int a = items > 3 ? (int)SvIV(ST(3)) : 0, b = items > 4 ? (int)SvIV(ST(4)) : 0;
    if (strEQ(op, "grow")) (*t->V_Qv_PhotoGrow)(photo, a, b);
    else if (strEQ(op, "set_size")) (*t->V_Qv_PhotoSetSize)(photo, a, b);
    else if (strEQ(op, "blank")) (*t->V_Qv_PhotoBlank)(photo);
    else if (!strEQ(op, "size") && !strEQ(op, "block")) croak("photo_op: no op %s", op);
    int width, height;
    (*t->V_Qv_PhotoGetSize)(photo, &width, &height);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(width)));
    XPUSHs(sv_2mortal(newSViv(height)));
    if (strEQ(op, "block")) {
        Qv_PhotoBlock block;
        (*t->V_Qv_PhotoGetBlock)(photo, &block);
        int fields[] = {block.width, block.height, block.pitch, block.pixelSize,
                        block.offset[0], block.offset[1], block.offset[2], block.offset[3]};
        for (int field : fields) XPUSHs(sv_2mortal(newSViv(field)));
    }
    PUTBACK;
}

/* photo_format_name(interp, value): slot 5's answer, or undef. */
XS(XS_probe_photo_format_name) {
    ARGS(2, "photo_format_name(interp, value)");
    const char *name = (*PHOTO->V_Qv_PhotoFormatName)(InterpOf(aTHX_ ST(0)), SvOK(ST(1)) ? ST(1) : NULL);
    if (name == NULL) XSRETURN_UNDEF;
    XSRETURN_PV(name);
}

/* ---- Base64 ---- */

/* base64_encode(bytes[, one by one]): the sink's text. */
XS(XS_probe_base64_encode) {
    ARGS(1, "base64_encode(bytes[, one by one])");
    STRLEN length;
    const char *bytes = SvPV(ST(0), length);
    const ImgintVtab *io = IMGIO;
    ZelDynString ds;
    Zel_DynStringInit(&ds);
    ImgIoHandle h;
    (*io->V_ImgSinkInit)(&ds, &h);
    if (items > 1 && SvTRUE(ST(1)))
        for (STRLEN i = 0; i < length; i++) (*io->V_ImgSinkPutByte)((unsigned char)bytes[i], &h);
    else
        (*io->V_ImgSinkWrite)(&h, bytes, (int)length);
    (*io->V_ImgSinkPutByte)(IMG_DONE, &h);
    SV *text = newSVpvn(Zel_DynStringValue(&ds), (STRLEN)Zel_DynStringLength(&ds));
    Zel_DynStringFree(&ds);
    ST(0) = sv_2mortal(text);
    XSRETURN(1);
}

/* base64_decode(text, first byte): (1, bytes) as the source reads them,
 * or (0) when the text is neither raw nor Base64 for that byte. */
XS(XS_probe_base64_decode) {
    ARGS(2, "base64_decode(text, first byte)");
    const ImgintVtab *io = IMGIO;
    ImgIoHandle h;
    int ok = (*io->V_ImgSourceInit)(ST(0), (int)SvIV(ST(1)), &h);
    SV *bytes = sv_2mortal(newSVpvs(""));
    for (int c; ok && (c = (*io->V_ImgSourceGetByte)(&h)) != IMG_DONE;) {
        char byte = (char)c;
        sv_catpvn(bytes, &byte, 1);
    }
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(ok)));
    if (ok) XPUSHs(bytes);
    PUTBACK;
}

static const struct {
    const char *name;
    XSUBADDR_t xsub;
} photoXSUBs[] = {
    {"Qv::Probe::photo_register_format", XS_probe_photo_register_format},
    {"Qv::Probe::photo_put", XS_probe_photo_put},
    {"Qv::Probe::photo_op", XS_probe_photo_op},
    {"Qv::Probe::photo_format_name", XS_probe_photo_format_name},
    {"Qv::Probe::base64_encode", XS_probe_base64_encode},
    {"Qv::Probe::base64_decode", XS_probe_base64_decode},
};

/* Registers the photo probes; called from the probe's registration. */
extern "C" void ProbePhotoBoot(pTHX) {
    for (size_t i = 0; i < sizeof photoXSUBs / sizeof photoXSUBs[0]; i++)
        newXS(photoXSUBs[i].name, photoXSUBs[i].xsub, __FILE__);
}
