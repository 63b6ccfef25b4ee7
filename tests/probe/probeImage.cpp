/*
 * Images as Qv::Probe shows them to Perl tests: uses of an image made as a
 * widget makes them (get, redraw, size, free) with every changed call
 * logged, the registry calls that no command reaches, and a test image
 * type "probeimg" whose procedures log each call, so that tests can watch
 * what the registry asks of a type.  Everything goes through the tables.
 * Instances travel to Perl as integers.
 */
#include <stdio.h>
#include "langInt.h"
#include "qvImage.h"
#include "qvVtabCalls.h"
#include "probe.h"
#include "probeArgs.h"

#define ARGS(n, usage) \
    dXSARGS;           \
    if (items < (n)) croak("Usage: %s", usage)

static AV *imageLog; /* lines of the calls seen since the last image_log() */

/* Appends one formatted line to the log. */
static void Log(const char *format, ...) {
    dTHX;
    if (imageLog == NULL) imageLog = newAV();
    va_list args;
    va_start(args, format);
    SV *line = newSVpvs("");
    sv_vcatpvf(line, format, &args);
    va_end(args);
    av_push(imageLog, line);
}

static LangInterp *InterpArg(pTHX_ SV *ref) {
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVHV) croak("not an interpreter");
    return (LangInterp *)SvRV(ref);
}

/* What a use's changed procedure knows: its tag, and whether it lets the
 * image go when told of a change, as a widget may. */
typedef struct ProbeUse {
    const char *tag;
    Qv_Image image;
    int drop;
} ProbeUse;

/* A use's changed procedure: logs, and frees the use when it drops. */
static void Changed(void *clientData, int x, int y, int width, int height, int imageWidth, int imageHeight) {
    ProbeUse *use = (ProbeUse *)clientData;
    Log("changed %s %d %d %d %d %d %d", use->tag, x, y, width, height, imageWidth, imageHeight);
    if (use->drop && use->image != NULL) {
        Qv_Image image = use->image;
        use->image = NULL;
        Qv_FreeImage(image);
    }
}

/* image_use(interp, win, name, tag[, drop]): a new use, or croaks with the
 * error.  The use's record lives on for the test's life. */
XS(XS_probe_image_use) {
    ARGS(4, "image_use(interp, win, name, tag[, drop])");
    LangInterp *interp = InterpArg(aTHX_ ST(0));
    ProbeUse *use = (ProbeUse *)Zel_MemAlloc(sizeof(ProbeUse));
    use->tag = savepv(SvPV_nolen(ST(3)));
    use->drop = items > 4 && SvTRUE(ST(4));
    Zel_ResetResult(interp);
    use->image = Qv_GetImage(interp, WinArg(aTHX_ ST(1)), SvPV_nolen(ST(2)), Changed, use);
    if (use->image == NULL) croak("%s", Zel_GetResult(interp));
    XSRETURN_IV(PTR2IV(use->image));
}

XS(XS_probe_image_free) {
    ARGS(1, "image_free(image)");
    Qv_FreeImage(INT2PTR(Qv_Image, SvIV(ST(0))));
    XSRETURN_EMPTY;
}

/* image_size(image): (width, height). */
XS(XS_probe_image_size) {
    ARGS(1, "image_size(image)");
    int width, height;
    Qv_SizeOfImage(INT2PTR(Qv_Image, SvIV(ST(0))), &width, &height);
    SP -= items;
    XPUSHs(sv_2mortal(newSViv(width)));
    XPUSHs(sv_2mortal(newSViv(height)));
    PUTBACK;
}

/* image_redraw(image, x, y, width, height, drawable, drawable x, drawable y). */
XS(XS_probe_image_redraw) {
    ARGS(8, "image_redraw(image, x, y, width, height, drawable, dx, dy)");
    Qv_RedrawImage(INT2PTR(Qv_Image, SvIV(ST(0))), (int)SvIV(ST(1)), (int)SvIV(ST(2)), (int)SvIV(ST(3)),
                   (int)SvIV(ST(4)), (Drawable)SvIV(ST(5)), (int)SvIV(ST(6)), (int)SvIV(ST(7)));
    XSRETURN_EMPTY;
}

/* image_delete(interp, name): Qv_DeleteImage. */
XS(XS_probe_image_delete) {
    ARGS(2, "image_delete(interp, name)");
    Qv_DeleteImage(InterpArg(aTHX_ ST(0)), SvPV_nolen(ST(1)));
    XSRETURN_EMPTY;
}

/* image_type_of(interp, name): the type name Qv_GetImageMasterData gives,
 * or undef. */
XS(XS_probe_image_type_of) {
    ARGS(2, "image_type_of(interp, name)");
    Qv_ImageType *typePtr;
    (void)Qv_GetImageMasterData(InterpArg(aTHX_ ST(0)), SvPV_nolen(ST(1)), &typePtr);
    if (typePtr == NULL) XSRETURN_UNDEF;
    XSRETURN_PV(typePtr->name);
}

/* image_delete_all(win): QvDeleteAllImages on the window's application. */
XS(XS_probe_image_delete_all) {
    ARGS(1, "image_delete_all(win)");
    QvDeleteAllImages(WinArg(aTHX_ ST(0))->mainPtr);
    XSRETURN_EMPTY;
}

/* image_log(): the lines logged since the last call. */
XS(XS_probe_image_log) {
    dXSARGS;
    SP -= items;
    if (imageLog != NULL) {
        for (SSize_t i = 0; i <= av_len(imageLog); i++) XPUSHs(sv_mortalcopy(*av_fetch(imageLog, i, 0)));
        av_clear(imageLog);
    }
    PUTBACK;
}

/* ---- the test type "probeimg" ---- */

/* Its master: the image's handle, the options seen and the size. */
typedef struct ProbeMaster {
    Qv_ImageMaster master;
    int serial;                /* which creation made it */
} ProbeMaster;

static int probeSerial;

/* Options: "-fail" text makes creation fail with that text; "-size" w h
 * reports that size. */
static int ProbeCreate(LangInterp *interp, const char *name, int argc, Arg *argv, Qv_ImageType *,
                       Qv_ImageMaster master, void **masterDataPtr) {
    Log("create %s %d", name, argc);
    int width = 0, height = 0;
    for (int i = 0; i + 1 < argc; i += 2) {
        const char *option = LangValueToString(argv[i]);
        if (!strcmp(option, "-fail")) {
            Zel_AppendToResult(interp, LangValueToString(argv[i + 1]), NULL);
            return ZEL_ERROR;
        }
        if (!strcmp(option, "-size") && i + 2 < argc) {
            width = atoi(LangValueToString(argv[i + 1]));
            height = atoi(LangValueToString(argv[i + 2]));
            i++;
        }
    }
    ProbeMaster *m = (ProbeMaster *)Zel_MemAlloc(sizeof(ProbeMaster));
    m->master = master;
    m->serial = ++probeSerial;
    *masterDataPtr = m;
    if (width > 0) Qv_ImageChanged(master, 0, 0, width, height, width, height);
    return ZEL_OK;
}

static void *ProbeGet(QvWindow *, void *masterData) {
    ProbeMaster *m = (ProbeMaster *)masterData;
    Log("get %d", m->serial);
    return m;
}

static void ProbeDisplay(void *instanceData, Display *, Drawable, int imageX, int imageY, int width, int height,
                         int drawableX, int drawableY) {
    Log("display %d %d %d %d %d %d %d", ((ProbeMaster *)instanceData)->serial, imageX, imageY, width, height,
        drawableX, drawableY);
}

static void ProbeFree(void *instanceData, Display *) { Log("free %d", ((ProbeMaster *)instanceData)->serial); }

static void ProbeDelete(void *masterData) {
    Log("delete %d", ((ProbeMaster *)masterData)->serial);
    Zel_MemFree(masterData);
}

static Qv_ImageType probeImageType = {"probeimg", ProbeCreate, ProbeGet, ProbeDisplay, ProbeFree, ProbeDelete, NULL};

/* image_register_probe_type(): registers "probeimg" (once). */
XS(XS_probe_image_register_probe_type) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    static int registered;
    if (!registered++) Qv_CreateImageType(&probeImageType);
    XSRETURN_EMPTY;
}

static const struct {
    const char *name;
    XSUBADDR_t xsub;
} imageXSUBs[] = {
    {"Qv::Probe::image_use", XS_probe_image_use},
    {"Qv::Probe::image_free", XS_probe_image_free},
    {"Qv::Probe::image_size", XS_probe_image_size},
    {"Qv::Probe::image_redraw", XS_probe_image_redraw},
    {"Qv::Probe::image_delete", XS_probe_image_delete},
    {"Qv::Probe::image_type_of", XS_probe_image_type_of},
    {"Qv::Probe::image_delete_all", XS_probe_image_delete_all},
    {"Qv::Probe::image_log", XS_probe_image_log},
    {"Qv::Probe::image_register_probe_type", XS_probe_image_register_probe_type},
};

/* Registers the image probes; called from the probe's registration. */
extern "C" void ProbeImageBoot(pTHX) {
    for (size_t i = 0; i < sizeof imageXSUBs / sizeof imageXSUBs[0]; i++)
        newXS(imageXSUBs[i].name, imageXSUBs[i].xsub, __FILE__);
}
