/*
 * Fuzz targets: the readers of the GIF, BMP, XPM and XBM formats over
 * -data values (FORMAT names the record; built once per format), and with
 * ROUND_TRIP defined, each format's writer on a block the input makes,
 * read back by its reader and compared.  The readers run as they do in
 * the module, the core's services they call stood in for: a value's text
 * is a buffer of exactly the input's size, the photo checks every put
 * against the size it was grown to, and a failing read must leave a
 * message; hash tables are the runtime's.
 */
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "langInt.h"
#include "qvVtab.h"
#include "photoInt.h"

#define QV_DEFINE_POINTER(T, ...) const T *T##Ptr;
QV_VTABS(QV_DEFINE_POINTER)
#undef QV_DEFINE_POINTER

/* ---- the core's services ---- */

struct DataText {
    const char *bytes;
    int length;
};
static std::string result;

static void *MemAlloc(long size) { return calloc(1, size > 0 ? (size_t)size : 1); }
static void *MemRealloc(void *p, long size) { return realloc(p, size > 0 ? (size_t)size : 1); }
static void MemFree(void *p) { free(p); }
static void ResetResult(LangInterp *) { result.clear(); }
static int AppendToResult(LangInterp *interp, ...) {
    va_list ap;
    va_start(ap, interp);
    for (const char *s; (s = va_arg(ap, const char *)) != NULL;) result += s;
    va_end(ap);
    return 0;
}
static const char *ValueText(Arg value, int *length) {
    DataText *t = (DataText *)value;
    *length = t->length;
    return t->bytes;
}
static const char *ValueToString(Arg) { return "format"; }
static int ListElements(LangInterp *, Arg, int *count, Arg **elements) {
    *count = 0;
    *elements = NULL;
    return ZEL_OK;
}
static const char *ErrnoMessage(LangInterp *) { return "errno"; }

/* Dynamic strings hold a std::string. */
static std::string &Text(ZelDynString *ds) {
    if (ds->value == NULL) ds->value = (Arg) new std::string;
    return *(std::string *)ds->value;
}
static void DsInit(ZelDynString *ds) { ds->value = NULL; }
static void DsFree(ZelDynString *ds) {
    delete (std::string *)ds->value;
    ds->value = NULL;
}
static char *DsAppend(ZelDynString *ds, const char *bytes, int length) {
    Text(ds).append(bytes, length < 0 ? strlen(bytes) : (size_t)length);
    return Text(ds).data();
}
static int DsLength(ZelDynString *ds) { return (int)Text(ds).size(); }
static char *DsValue(ZelDynString *ds) { return Text(ds).data(); }
static void DsSetLength(ZelDynString *ds, int length) { Text(ds).resize((size_t)length); }

/* The hash tables are the runtime's own (binding/rt/zelHash.cpp). */
void Zel_Panic(const char *, ...) { abort(); }

/* The main window XPM reads its visual from: TrueColor, 24 bits. */
static Visual trueColor;
static QvWindow mainWindow;
static QvWindow *MainWindow(LangInterp *) { return &mainWindow; }
static int ParseColor(Display *, Colormap, const char *text, XColor *c) {
    unsigned r, g, b;
    if (strlen(text) != 7 || sscanf(text, "#%2x%2x%2x", &r, &g, &b) != 3) return 0;
    c->red = (unsigned short)(r * 257), c->green = (unsigned short)(g * 257), c->blue = (unsigned short)(b * 257);
    return 1;
}

/* ---- the photo ---- */

struct Photo {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

int PhotoSizeCheck(LangInterp *, long width, long height) {
    if (width <= PHOTO_MAX_SIDE && height <= PHOTO_MAX_SIDE && width * height <= (1L << 22)) return ZEL_OK;
    result = "too large";
    return ZEL_ERROR;
}

void Qv_PhotoGrow(Qv_PhotoHandle handle, int width, int height) {
    Photo *p = (Photo *)handle;
    if (width <= p->width && height <= p->height) return;
    if ((long)width * height > (1L << 22)) abort(); /* grown past what was checked */
    std::vector<uint8_t> bigger((size_t)width * height * 4);
    for (int y = 0; y < p->height; y++)
        memcpy(&bigger[(size_t)y * width * 4], &p->rgba[(size_t)y * p->width * 4], p->width * 4);
    p->rgba.swap(bigger);
    p->width = width > p->width ? width : p->width;
    p->height = height > p->height ? height : p->height;
}

/* Stores a block's pixels (those with alpha 255, or all without alpha);
 * a put outside the grown photo aborts. */
void Qv_PhotoPutBlock(Qv_PhotoHandle handle, Qv_PhotoBlock *b, int x, int y, int width, int height) {
    Photo *p = (Photo *)handle;
    if (x < 0 || y < 0 || x + width > p->width || y + height > p->height) abort();
    if (width > b->width || height > b->height) abort();
    int a = b->offset[3] < b->pixelSize ? b->offset[3] : -1;
    for (int r = 0; r < height; r++)
        for (int c = 0; c < width; c++) {
            const uint8_t *s = b->pixelPtr + (long)r * b->pitch + (long)c * b->pixelSize;
            if (a >= 0 && s[a] != 255) continue;
            uint8_t *d = &p->rgba[((size_t)(y + r) * p->width + x + c) * 4];
            d[0] = s[b->offset[0]], d[1] = s[b->offset[1]], d[2] = s[b->offset[2]], d[3] = 255;
        }
}

const char *Qv_PhotoFormatName(LangInterp *, Arg) { return NULL; }

static void Install() {
    static LangVtab lang;
    static QvVtab qv;
    static XlibVtab xlib;
    lang.V_Zel_MemAlloc = MemAlloc;
    lang.V_Zel_MemRealloc = MemRealloc;
    lang.V_Zel_MemFree = MemFree;
    lang.V_Zel_ResetResult = ResetResult;
    lang.V_Zel_AppendToResult = AppendToResult;
    lang.V_Zel_ValueGetString = ValueText;
    lang.V_LangValueToString = ValueToString;
    lang.V_Zel_ListElements = ListElements;
    lang.V_Zel_ErrnoMessage = ErrnoMessage;
    lang.V_Zel_DynStringInit = DsInit;
    lang.V_Zel_DynStringFree = DsFree;
    lang.V_Zel_DynStringAppend = DsAppend;
    lang.V_Zel_DynStringLength = DsLength;
    lang.V_Zel_DynStringValue = DsValue;
    lang.V_Zel_DynStringSetLength = DsSetLength;
    lang.V_Zel_InitHashTable = Zel_InitHashTable;
    lang.V_Zel_FirstHashEntry = Zel_FirstHashEntry;
    lang.V_Zel_NextHashEntry = Zel_NextHashEntry;
    lang.V_Zel_DeleteHashTable = Zel_DeleteHashTable;
    qv.V_Lang_InterpMainWindow = MainWindow;
    xlib.V_XParseColor = ParseColor;
    trueColor.c_class = TrueColor;
    mainWindow.visual = &trueColor;
    mainWindow.depth = 24;
    LangVtabPtr = &lang;
    QvVtabPtr = &qv;
    XlibVtabPtr = &xlib;
}

/* Reads a value with a format as the module does: the match gives the
 * size, the reader stores it.  1 when it read. */
static int Read(Qv_PhotoFormat *f, const char *bytes, size_t size, Photo *photo) {
    DataText value = {bytes, (int)size};
    int width = 0, height = 0;
    if (!(*f->stringMatchProc)(NULL, (Arg)&value, NULL, &width, &height)) return 0;
    if (width > PHOTO_MAX_SIDE || height > PHOTO_MAX_SIDE) return 0;
    result.clear();
    if ((*f->stringReadProc)(NULL, (Arg)&value, NULL, photo, 0, 0, width, height, 0, 0) == ZEL_OK) return 1;
    if (result.empty()) abort(); /* a failure without a message */
    return 0;
}

#ifndef ROUND_TRIP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Install();
    std::vector<char> text(data, data + size);
    Photo photo;
    Read(&FORMAT, text.data(), text.size(), &photo);
    return 0;
}

#else

/*
 * The input: a format (byte 0), width and height (bytes 1, 2, at most 15
 * and 8), a palette size (byte 3), then a palette index per pixel; index
 * 0 is transparent when byte 3 is odd.  The block is written by the
 * format's string writer and read back: GIF and XPM give the pixels back,
 * BMP too (transparent ones as 217), XBM black where it wrote bits.
 */
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Install();
    if (size < 4) return 0;
    static Qv_PhotoFormat *const formats[] = {&PhotoFormatGif, &PhotoFormatBmp, &PhotoFormatXpm, &PhotoFormatXbm};
    Qv_PhotoFormat *f = formats[data[0] % 4];
    int w = data[1] % 16, h = data[2] % 9, colours = data[3] / 2 + 1, alpha = data[3] & 1;
    if (w == 0 || h == 0) return 0;
    int n = alpha ? 4 : 3; /* without alpha the block has none */
    std::vector<uint8_t> pixels((size_t)w * h * n);
    for (int i = 0; i < w * h; i++) {
        int v = 4 + (size_t)i < size ? data[4 + i] % colours : 0;
        uint8_t *p = &pixels[(size_t)i * n];
        p[0] = (uint8_t)(v * 37), p[1] = (uint8_t)(v * 91 + 3), p[2] = (uint8_t)(v * 13 + 7);
        if (alpha) p[3] = v == 0 ? 0 : 255;
    }
    Qv_PhotoBlock block = {pixels.data(), w, h, n * w, n, {0, 1, 2, n}};
    ZelDynString ds;
    DsInit(&ds);
    result.clear();
    if ((*f->stringWriteProc)(NULL, &ds, NULL, &block) != ZEL_OK) {
        if (f != &PhotoFormatGif || result != "too many colors") abort();
        DsFree(&ds);
        return 0;
    }
    std::string written = Text(&ds);
    DsFree(&ds);
    Photo back;
    if (!Read(f, written.data(), written.size(), &back)) abort();
    if (back.width != w || back.height != h) abort();
    for (int i = 0; i < w * h; i++) {
        const uint8_t *s = &pixels[(size_t)i * n], *d = &back.rgba[(size_t)i * 4];
        int transparent = alpha && s[3] == 0;
        if (f == &PhotoFormatXbm) {
            int grey = (11 * s[0] + 16 * s[1] + 5 * s[2] + 16) >> 5;
            if ((d[3] != 0) != (!transparent && grey < 128)) abort();
        } else if (f == &PhotoFormatBmp && transparent) {
            if (d[0] != 217 || d[1] != 217 || d[2] != 217) abort();
        } else if (transparent) {
            if (d[3] != 0) abort();
        } else if (memcmp(s, d, 3) != 0 || d[3] != 255) {
            abort();
        }
    }
    return 0;
}

#endif
