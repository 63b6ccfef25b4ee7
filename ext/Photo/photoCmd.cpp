/*
 * The image command of a photo image: blank, cget, configure, copy, data,
 * formats, get, put, read, redither and write.  copy, data, put, read and
 * write share one parser of their options (-background, -format, -from,
 * -grayscale, -shrink, -subsample, -to, -zoom); data and write hand a
 * format writer a block of the image's pixels, made grey, flattened onto a
 * background or turned to grey levels when asked (the export).
 *
 * A writer may run Perl, which may resize or delete the image: the master
 * is held from the export to the writer's end (through Perl's save stack,
 * so that a croak ends the hold too).  So is every subcommand: its
 * arguments are read once before it starts (a tied value's FETCH runs at
 * each read, and one that deleted the image or ended the application
 * would leave the subcommand storing into a master that is gone), and a
 * colour list, whose colours are read as the rows are, stops at the first
 * colour whose reading deleted the image.
 */
#include <stdio.h>
#include <string.h>
#include "langInt.h"
#include "photoInt.h"
#include "qvVtabCalls.h"

/* ---- the option parser ---- */

#define OPT_BACKGROUND 0x01
#define OPT_FORMAT 0x02
#define OPT_FROM 0x04
#define OPT_GRAYSCALE 0x08
#define OPT_SHRINK 0x10
#define OPT_SUBSAMPLE 0x20
#define OPT_TO 0x40
#define OPT_ZOOM 0x80

/* The option words, in the order of their bits and of messages. */
static const char *const optionNames[] = {"-background", "-format", "-from", "-grayscale", "-shrink",
                                          "-subsample",  "-to",     "-zoom", NULL};

typedef struct PhotoSubOptions {
    int options;               /* OPT_* given */
    Arg name;                  /* the first word not an option */
    int fromX, fromY, fromX2, fromY2; /* x2 and y2 -1: a corner only */
    int toX, toY, toX2, toY2;
    int zoomX, zoomY;
    int subsampleX, subsampleY;
    Arg format;
    const char *formatName;
    XColor *background;
} PhotoSubOptions;

/* "unrecognized option" with the options allowed, in table order. */
static int UnrecognizedOption(LangInterp *interp, const char *word, int allowed) {
    int count = 0;
    for (int i = 0; optionNames[i] != NULL; i++) count += (allowed >> i) & 1;
    Zel_AppendToResult(interp, "unrecognized option \"", word, "\": must be ", NULL);
    int listed = 0;
    for (int i = 0; optionNames[i] != NULL; i++) {
        if (!((allowed >> i) & 1)) continue;
        listed++;
        if (listed > 1) Zel_AppendToResult(interp, ", ", NULL);
        if (listed == count && count > 1) Zel_AppendToResult(interp, "or ", NULL);
        Zel_AppendToResult(interp, optionNames[i], NULL);
    }
    return ZEL_ERROR;
}

/* Does the word look like an integer value (a digit, or "-" and a digit)? */
static int IsNumberWord(const char *w) { return (w[0] >= '0' && w[0] <= '9') || (w[0] == '-' && w[1] >= '0' && w[1] <= '9'); }

/* Reads up to max integer values of an option; their count in *countPtr. */
static int OptionValues(LangInterp *interp, const char *word, int max, int *index, int argc, Arg *argv, int *values,
                        int *countPtr) {
    int n = 0;
    while (n < max && *index + 1 < argc && IsNumberWord(LangValueToString(argv[*index + 1]))) {
        if (PhotoArgToInt(interp, argv[*index + 1], &values[n]) != ZEL_OK) return ZEL_ERROR;
        n++;
        ++*index;
    }
    if (n == 0) {
        Zel_AppendToResult(interp, "the \"", word, "\" option requires one ", max == 4 ? "to four" : "or two",
                           " integer values", NULL);
        return ZEL_ERROR;
    }
    if (n == 1) values[1] = values[0];
    if (n == 3) values[3] = values[2];
    *countPtr = n;
    return ZEL_OK;
}

/* Stores -from or -to values: a corner, or a rectangle with x1 <= x2. */
static int StoreArea(LangInterp *interp, const char *option, const int *v, int n, int *area) {
    for (int i = 0; i < n; i++) {
        if (v[i] < 0) {
            Zel_AppendToResult(interp, "value(s) for the ", option, " option must be non-negative", NULL);
            return ZEL_ERROR;
        }
    }
    if (n <= 2) {
        area[0] = v[0], area[1] = v[1], area[2] = area[3] = -1;
        return ZEL_OK;
    }
    area[0] = v[0] < v[2] ? v[0] : v[2];
    area[2] = v[0] < v[2] ? v[2] : v[0];
    area[1] = v[1] < v[3] ? v[1] : v[3];
    area[3] = v[1] < v[3] ? v[3] : v[1];
    return ZEL_OK;
}

/* Takes one option (its table index bit) and its values. */
static int TakeOption(LangInterp *interp, PhotoSubOptions *o, int bit, const char *word, int *index, int argc,
                      Arg *argv) {
    int values[4], n;
    switch (bit) {
    case OPT_BACKGROUND:
    case OPT_FORMAT:
        if (*index + 1 >= argc) {
            Zel_AppendToResult(interp, "the \"", bit == OPT_FORMAT ? "-format" : "-background",
                               "\" option requires a value", NULL);
            return ZEL_ERROR;
        }
        ++*index;
        if (bit == OPT_FORMAT) {
            o->format = PhotoFormatCopy(argv[*index]);
            o->formatName = Qv_PhotoFormatName(interp, o->format);
            return ZEL_OK;
        }
        if (o->background != NULL) Qv_FreeColor(o->background);
        o->background = Qv_GetColor(interp, Lang_InterpMainWindow(interp), Qv_InternString(LangValueToString(argv[*index])));
        return o->background != NULL ? ZEL_OK : ZEL_ERROR;
    case OPT_GRAYSCALE:
    case OPT_SHRINK: return ZEL_OK;
    case OPT_FROM:
    case OPT_TO:
        if (OptionValues(interp, word, 4, index, argc, argv, values, &n) != ZEL_OK) return ZEL_ERROR;
        return StoreArea(interp, bit == OPT_FROM ? "-from" : "-to", values, n, bit == OPT_FROM ? &o->fromX : &o->toX);
    default: /* -subsample, -zoom */
        if (OptionValues(interp, word, 2, index, argc, argv, values, &n) != ZEL_OK) return ZEL_ERROR;
        if (bit == OPT_ZOOM && (values[0] < 1 || values[1] < 1)) {
            Zel_AppendToResult(interp, "value(s) for the -zoom option must be positive", NULL);
            return ZEL_ERROR;
        }
        if (bit == OPT_ZOOM)
            o->zoomX = values[0], o->zoomY = values[1];
        else
            o->subsampleX = values[0], o->subsampleY = values[1];
        return ZEL_OK;
    }
}

/*
 * Parses the options of copy, data, put, read or write from *index on:
 * the first word that is not an option is the name; the scan stops at a
 * second one.  0, or 1 with the message.
 */
static int PhotoParseSubOptions(PhotoSubOptions *o, LangInterp *interp, int allowed, int *index, int argc, Arg *argv) {
    for (; *index < argc; ++*index) {
        const char *word = LangValueToString(argv[*index]);
        if (word[0] != '-') {
            if (o->name != NULL) break;
            o->name = argv[*index];
            continue;
        }
        int which;
        if (Zel_LookupTableIndex(NULL, argv[*index], optionNames, "option", 0, &which) != ZEL_OK ||
            !(allowed & (1 << which)))
            return UnrecognizedOption(interp, word, allowed);
        if (TakeOption(interp, o, 1 << which, word, index, argc, argv) != ZEL_OK) return ZEL_ERROR;
        o->options |= 1 << which;
    }
    return ZEL_OK;
}

/* Options as they stand before parsing: no areas, factors 1. */
static void InitSubOptions(PhotoSubOptions *o) {
    memset(o, 0, sizeof *o);
    o->fromX2 = o->fromY2 = o->toX2 = o->toY2 = -1;
    o->zoomX = o->zoomY = o->subsampleX = o->subsampleY = 1;
}

/* ---- helpers ---- */

/* The command name: the image's name. */
static int Usage(LangInterp *interp, Arg *argv, const char *text) {
    Zel_WrongArgsMessage(interp, 1, argv, text);
    return ZEL_ERROR;
}

/* The message of a subcommand whose image went while it ran Perl. */
#define IMAGE_GONE "image deleted while its command ran"

/* Fails with a message. */
static int Fail(LangInterp *interp, const char *text) {
    Zel_AppendToResult(interp, text, NULL);
    return ZEL_ERROR;
}

/* Checks -from against a width x height (all four values) and completes
 * a corner to the whole rest. */
static int CompleteFrom(LangInterp *interp, PhotoSubOptions *o, int width, int height, const char *message) {
    if (o->fromX > width || o->fromY > height || o->fromX2 > width || o->fromY2 > height) return Fail(interp, message);
    if (o->fromX2 < 0) o->fromX2 = width, o->fromY2 = height;
    return ZEL_OK;
}

/* Fails when a store up to (x2, y2) would take the image past the size
 * limits (declared sizes cut it first). */
static int CheckTarget(LangInterp *interp, PhotoImageMaster *m, long x2, long y2) {
    if (m->userWidth > 0 && x2 > m->userWidth) x2 = m->userWidth;
    if (m->userHeight > 0 && y2 > m->userHeight) y2 = m->userHeight;
    return PhotoSizeCheck(interp, x2 > m->width ? x2 : m->width, y2 > m->height ? y2 : m->height);
}

/* The extent of n source pixels on the destination under a subsample. */
static long SubsampledExtent(long n, int s) {
    if (s > 0) return (n + s - 1) / s;
    if (s < 0) return (n - s - 1) / -(long)s; /* -s in long: s may be INT_MIN */
    return 0;
}

/* ---- the export ---- */

/* The grey of a colour: 11 red, 16 green, 5 blue. */
static inline int Grey(int r, int g, int b) { return (11 * r + 16 * g + 5 * b + 16) >> 5; }

/* Is every alpha byte of the block 255? */
static int AllOpaque(const Qv_PhotoBlock *b) {
    for (int y = 0; y < b->height; y++) {
        const unsigned char *p = b->pixelPtr + (long)y * b->pitch + 3;
        for (int x = 0; x < b->width; x++, p += 4)
            if (*p != 255) return 0;
    }
    return 1;
}

/* New pixels of n bytes for the export (see PhotoExportBlock). */
static unsigned char *ExportPixels(const Qv_PhotoBlock *b, int n, int colour, int alpha, int grayscale,
                                   const XColor *bg) {
    unsigned char *pixels = (unsigned char *)Zel_MemAlloc((long)b->width * b->height * n + 1);
    int bgc[3] = {0, 0, 0};
    if (bg != NULL) bgc[0] = bg->red >> 8, bgc[1] = bg->green >> 8, bgc[2] = bg->blue >> 8;
    int bgGrey = Grey(bgc[0], bgc[1], bgc[2]);
    unsigned char *d = pixels;
    for (int y = 0; y < b->height; y++) {
        const unsigned char *s = b->pixelPtr + (long)y * b->pitch;
        for (int x = 0; x < b->width; x++, s += 4, d += n) {
            int c[3] = {s[b->offset[0]], s[b->offset[1]], s[b->offset[2]]};
            int a = alpha ? s[3] : 255, channels = colour && !grayscale ? 3 : 1;
            if (channels == 1) c[0] = colour ? Grey(c[0], c[1], c[2]) : c[0];
            for (int k = 0; k < channels; k++) {
                int v = c[k];
                if (alpha && bg != NULL) {
                    int base = channels == 1 ? bgGrey : bgc[k];
                    v = v + ((base - v) * (255 - a)) / 255;
                }
                d[k] = (unsigned char)v;
            }
            if (alpha && bg == NULL) d[n - 1] = (unsigned char)a;
        }
    }
    return pixels;
}

/*
 * Describes the -from area of the master as a block for a writer: grey
 * when the image holds no colour (and the background, if any, is grey);
 * without alpha bytes in reach when every pixel is opaque.  New pixels
 * are made for a -background (alpha flattened onto it) or -grayscale:
 * those are returned for the caller to free, else NULL.  An empty area
 * is a block of no pixels, as the store gave it.
 */
static unsigned char *PhotoExportBlock(PhotoImageMaster *m, Qv_PhotoBlock *b, const PhotoSubOptions *o) {
    Qv_PhotoGetBlock(m, b);
    b->width = o->fromX2 - o->fromX;
    b->height = o->fromY2 - o->fromY;
    if (b->width < 1 || b->height < 1) { /* no pixels, so none with alpha; an empty image has no store to point into */
        for (int i = 0; i < 4; i++) b->offset[i]++;
        return NULL;
    }
    b->pixelPtr += (long)o->fromY * b->pitch + (long)o->fromX * 4;
    const XColor *bg = o->background;
    int grey = !(m->flags & PHOTO_COLORED) && (bg == NULL || (bg->red == bg->green && bg->green == bg->blue));
    if (grey) b->offset[0] = b->offset[1] = b->offset[2] = b->offset[2];
    int alpha = !AllOpaque(b);
    int grayscale = (o->options & OPT_GRAYSCALE) != 0;
    if ((bg == NULL || !alpha) && (!grayscale || grey)) {
        if (!alpha) { /* the byte before the first pixel is the store's spare byte */
            b->pixelPtr--;
            for (int i = 0; i < 3; i++) b->offset[i]++;
            b->offset[3] = 4;
        }
        return NULL;
    }
    if (!alpha) bg = NULL; /* nothing to flatten */
    int n = 1 + (alpha && bg == NULL ? 1 : 0) + (!grey && !grayscale ? 2 : 0);
    unsigned char *pixels = ExportPixels(b, n, !grey, alpha, grayscale, bg);
    b->pixelPtr = pixels;
    b->pitch = n * b->width;
    b->pixelSize = n;
    b->offset[0] = 0;
    b->offset[1] = b->offset[2] = n < 3 ? 0 : 1;
    if (n >= 3) b->offset[2] = 2;
    b->offset[3] = alpha && bg == NULL ? n - 1 : n;
    return pixels;
}

/* The default writer of data: a list of rows, each "#rrggbb" pixels
 * separated by blanks.  Returns 0. */
static int PhotoColorListWrite(LangInterp *, ZelDynString *ds, Arg, Qv_PhotoBlock *b) {
    if (b->width < 1 || b->height < 1) return ZEL_OK;
    char *row = (char *)Zel_MemAlloc((long)b->width * 8 + 1);
    for (int y = 0; y < b->height; y++) {
        const unsigned char *p = b->pixelPtr + (long)y * b->pitch;
        char *t = row;
        for (int x = 0; x < b->width; x++, p += b->pixelSize)
            t += snprintf(t, 9, x > 0 ? " #%02x%02x%02x" : "#%02x%02x%02x", p[b->offset[0]], p[b->offset[1]],
                          p[b->offset[2]]);
        Zel_DynStringAppendElement(ds, row);
    }
    Zel_MemFree(row);
    return ZEL_OK;
}

/* Save-stack actions that end a writer's call, croak or not. */
static void EndHold(pTHX_ void *master) { PhotoRelease((PhotoImageMaster *)master); }
static void FreeExported(pTHX_ void *pixels) { Zel_MemFree(pixels); }

/* What data and write share: the -from area checked, the master held, the
 * export, and the writer called on it (fileName NULL: the string writer
 * into ds).  The writer's result. */
static int WriteExport(LangInterp *interp, PhotoImageMaster *m, PhotoSubOptions *o, Qv_PhotoFormat *f,
                       const char *fileName, ZelDynString *ds) {
    dTHX;
    ENTER;
    PhotoHold(m);
    SAVEDESTRUCTOR_X(EndHold, m);
    Qv_PhotoBlock block;
    unsigned char *pixels = PhotoExportBlock(m, &block, o);
    if (pixels != NULL) SAVEDESTRUCTOR_X(FreeExported, pixels);
    int status;
    if (fileName != NULL)
        status = (*f->fileWriteProc)(interp, fileName, o->format, &block);
    else
        status = f != NULL ? (*f->stringWriteProc)(interp, ds, o->format, &block)
                           : PhotoColorListWrite(interp, ds, o->format, &block);
    LEAVE; /* m may be gone from here on */
    return status;
}

/* ---- subcommands ---- */

/* copy source-image ?-from? ?-to? ?-zoom? ?-subsample? ?-shrink?: the
 * source's -from area (all four coordinates within it) zoomed and
 * subsampled onto the -to area; sizes past the limits fail. */
static int CopyCmd(LangInterp *interp, PhotoImageMaster *m, int argc, Arg *argv) {
    PhotoSubOptions o;
    InitSubOptions(&o);
    int index = 2;
    if (PhotoParseSubOptions(&o, interp, OPT_FROM | OPT_SHRINK | OPT_SUBSAMPLE | OPT_TO | OPT_ZOOM, &index, argc,
                             argv) != ZEL_OK)
        return ZEL_ERROR;
    if (o.name == NULL || index < argc)
        return Usage(interp, argv,
                     "copy source-image ?-from x1 y1 x2 y2? ?-to x1 y1 x2 y2? ?-zoom x y? ?-subsample x y?");
    const char *sourceName = LangValueToString(o.name);
    PhotoImageMaster *src = (PhotoImageMaster *)Qv_FindPhoto(interp, sourceName);
    if (src == NULL) {
        Zel_AppendToResult(interp, "image \"", sourceName, "\" doesn't exist or is not a photo image", NULL);
        return ZEL_ERROR;
    }
    const char *outside = "coordinates for -from option extend outside source image";
    if (CompleteFrom(interp, &o, src->width, src->height, outside) != ZEL_OK) return ZEL_ERROR;
    long toX2 = o.toX2, toY2 = o.toY2;
    if (toX2 < 0) {
        toX2 = o.toX + SubsampledExtent(o.fromX2 - o.fromX, o.subsampleX) * o.zoomX;
        toY2 = o.toY + SubsampledExtent(o.fromY2 - o.fromY, o.subsampleY) * o.zoomY;
    }
    if (o.options & OPT_SHRINK) {
        if (PhotoSizeCheck(interp, m->userWidth > 0 ? m->userWidth : toX2, m->userHeight > 0 ? m->userHeight : toY2) !=
            ZEL_OK)
            return ZEL_ERROR;
        long newWidth = m->userWidth > 0 ? m->userWidth : toX2, newHeight = m->userHeight > 0 ? m->userHeight : toY2;
        if (src == m && (o.fromX2 > newWidth || o.fromY2 > newHeight)) return Fail(interp, outside);
        PhotoMasterResize(m, (int)toX2, (int)toY2);
    } else if (CheckTarget(interp, m, toX2, toY2) != ZEL_OK) {
        return ZEL_ERROR;
    }
    Qv_PhotoBlock block;
    Qv_PhotoGetBlock(src, &block);
    block.pixelPtr += (long)o.fromY * block.pitch + (long)o.fromX * 4;
    block.width = o.fromX2 - o.fromX;
    block.height = o.fromY2 - o.fromY;
    Qv_PhotoPutZoomedBlock(m, &block, o.toX, o.toY, (int)(toX2 - o.toX), (int)(toY2 - o.toY), o.zoomX, o.zoomY,
                           o.subsampleX, o.subsampleY);
    return ZEL_OK;
}

/* Frees the -background colour that data and write may have taken. */
static int EndSubOptions(PhotoSubOptions *o, int status) {
    if (o->background != NULL) Qv_FreeColor(o->background);
    o->background = NULL;
    return status;
}

/* What data and write parse: their options, a name (write) or none
 * (data), the -from area within the image.  0, or 1 with the message. */
static int ParseExportOptions(LangInterp *interp, PhotoImageMaster *m, PhotoSubOptions *o, int wantName, int argc,
                              Arg *argv, const char *usage) {
    InitSubOptions(o);
    int index = 2;
    if (PhotoParseSubOptions(o, interp, OPT_BACKGROUND | OPT_FORMAT | OPT_FROM | OPT_GRAYSCALE, &index, argc, argv) !=
        ZEL_OK)
        return ZEL_ERROR;
    if ((o->name != NULL) != wantName || index < argc) return Usage(interp, argv, usage);
    return CompleteFrom(interp, o, m->width, m->height, "coordinates for -from option extend outside image");
}

/* data ?-format? ?-from? ?-background? ?-grayscale?: the -from area as
 * the format's string, or as a list of rows of colours. */
static int DataCmd(LangInterp *interp, PhotoImageMaster *m, int argc, Arg *argv) {
    PhotoSubOptions o;
    if (ParseExportOptions(interp, m, &o, 0, argc, argv, "data ?-format format-name?\?-from x1 y1 x2 y2?") != ZEL_OK)
        return EndSubOptions(&o, ZEL_ERROR);
    Qv_PhotoFormat *f = NULL;
    if (o.options & OPT_FORMAT) {
        for (f = PhotoFormatList; f != NULL; f = f->nextPtr)
            if (o.formatName != NULL && PhotoFormatNameMatches(f, o.formatName) && f->stringWriteProc != NULL) break;
        if (f == NULL) {
            Zel_AppendToResult(interp, "image string format \"", o.formatName != NULL ? o.formatName : "",
                               "\" is not supported", NULL);
            return EndSubOptions(&o, ZEL_ERROR);
        }
    }
    ZelDynString ds;
    Zel_DynStringInit(&ds);
    int status = WriteExport(interp, m, &o, f, NULL, &ds);
    if (status == ZEL_OK)
        Zel_DynStringToResult(interp, &ds);
    else
        Zel_DynStringFree(&ds);
    return EndSubOptions(&o, status);
}

/* write fileName ?options?: the -from area written by the first format
 * (of the -format name) that can write files. */
static int WriteCmd(LangInterp *interp, PhotoImageMaster *m, int argc, Arg *argv) {
    PhotoSubOptions o;
    if (ParseExportOptions(interp, m, &o, 1, argc, argv, "write fileName ?-format format-name?\?-from x1 y1 x2 y2?") !=
        ZEL_OK)
        return EndSubOptions(&o, ZEL_ERROR);
    int named = 0;
    Qv_PhotoFormat *f;
    for (f = PhotoFormatList; f != NULL; f = f->nextPtr) {
        if (o.formatName != NULL && !PhotoFormatNameMatches(f, o.formatName)) continue;
        named = 1;
        if (f->fileWriteProc != NULL) break;
    }
    if (f == NULL) {
        if (!(o.options & OPT_FORMAT))
            Fail(interp, "no available image file format has file writing capability");
        else
            Zel_AppendToResult(interp, "image file format \"", o.formatName != NULL ? o.formatName : "",
                               named ? "\" has no file writing capability" : "\" is unknown", NULL);
        return EndSubOptions(&o, ZEL_ERROR);
    }
    return EndSubOptions(&o, WriteExport(interp, m, &o, f, LangValueToString(o.name), NULL));
}

/* read fileName ?-format? ?-from? ?-to x y? ?-shrink?: the file's -from
 * area stored at -to. */
static int ReadCmd(LangInterp *interp, PhotoImageMaster *m, int argc, Arg *argv) {
    PhotoSubOptions o;
    InitSubOptions(&o);
    int index = 2;
    if (PhotoParseSubOptions(&o, interp, OPT_FORMAT | OPT_FROM | OPT_SHRINK | OPT_TO, &index, argc, argv) != ZEL_OK)
        return ZEL_ERROR;
    if (o.name == NULL || index < argc)
        return Usage(interp, argv, "read fileName ?-format format-name? ?-from x1 y1 x2 y2? ?-to x y? ?-shrink?");
    Zel_Channel chan = Zel_ChannelOpen(interp, LangValueToString(o.name), "r", 0);
    if (chan == NULL) return ZEL_ERROR;
    Qv_PhotoFormat *f;
    int width, height, status = ZEL_ERROR;
    if (Zel_ChannelSetOption(interp, chan, "-translation", "binary") == ZEL_OK &&
        PhotoFindFileFormat(interp, chan, o.name, o.format, &f, &width, &height) == ZEL_OK) {
        if (o.fromX > width || o.fromY > height || o.fromX2 > width || o.fromY2 > height) {
            Fail(interp, "coordinates for -from option extend outside source image");
        } else {
            if (o.fromX2 >= 0)
                width = o.fromX2 - o.fromX, height = o.fromY2 - o.fromY;
            else
                width -= o.fromX, height -= o.fromY;
            long x2 = (long)o.toX + width, y2 = (long)o.toY + height;
            int fits = (o.options & OPT_SHRINK)
                           ? PhotoSizeCheck(interp, m->userWidth > 0 ? m->userWidth : x2,
                                            m->userHeight > 0 ? m->userHeight : y2)
                           : CheckTarget(interp, m, x2, y2);
            if (fits == ZEL_OK) {
                if (o.options & OPT_SHRINK) PhotoMasterResize(m, (int)x2, (int)y2);
                status = (*f->fileReadProc)(interp, chan, o.name, o.format, m, o.toX, o.toY, width, height, o.fromX,
                                            o.fromY) == ZEL_OK
                             ? ZEL_OK
                             : ZEL_ERROR;
            }
        }
    }
    Zel_ChannelClose(interp, chan);
    return status;
}

/* put with a list of rows of colours; the result was reset. */
static int PutColorList(LangInterp *interp, PhotoImageMaster *m, PhotoSubOptions *o) {
    QvWindow *win = Lang_InterpMainWindow(interp);
    int rows, width = 0;
    Arg *rowv;
    LangFreeProc *releaseRows;
    if (LangValueVector(interp, o->name, &rows, &rowv, &releaseRows) != ZEL_OK) return ZEL_ERROR;
    unsigned char *pixels = NULL;
    int status = ZEL_OK;
    for (int r = 0; r < rows && status == ZEL_OK; r++) {
        int count;
        Arg *colors;
        LangFreeProc *release;
        if (LangValueVector(interp, rowv[r], &count, &colors, &release) != ZEL_OK) {
            status = ZEL_ERROR;
            break;
        }
        if (r == 0) {
            width = count;
            if (PhotoSizeCheck(interp, width, rows) != ZEL_OK) status = ZEL_ERROR;
            else pixels = (unsigned char *)Zel_MemAlloc((long)width * rows * 3 + 1);
        } else if (count != width) {
            status = Fail(interp, "all elements of color list must have the same number of elements");
        }
        for (int c = 0; c < count && status == ZEL_OK; c++) {
            XColor color;
            const char *text = LangValueToString(colors[c]);
            if (m->deleted) {
                status = Fail(interp, IMAGE_GONE);
                break;
            }
            if (!XParseColor(win->display, win->atts.colormap, text, &color)) {
                Zel_AppendToResult(interp, "can't parse color \"", text, "\"", NULL);
                status = ZEL_ERROR;
                break;
            }
            unsigned char *p = pixels + ((long)r * width + c) * 3;
            p[0] = (unsigned char)(color.red >> 8), p[1] = (unsigned char)(color.green >> 8), p[2] = (unsigned char)(color.blue >> 8);
        }
        if (release != NULL) (*release)(count, colors);
    }
    if (releaseRows != NULL) (*releaseRows)(rows, rowv);
    if (status == ZEL_OK && rows > 0 && width > 0) {
        long toX2 = o->toX2 >= 0 ? o->toX2 : (long)o->toX + width, toY2 = o->toY2 >= 0 ? o->toY2 : (long)o->toY + rows;
        status = CheckTarget(interp, m, toX2, toY2);
        if (status == ZEL_OK) {
            Qv_PhotoBlock block = {pixels, width, rows, 3 * width, 3, {0, 1, 2, 3}};
            Qv_PhotoPutBlock(m, &block, o->toX, o->toY, (int)(toX2 - o->toX), (int)(toY2 - o->toY));
        }
    }
    Zel_MemFree(pixels);
    return status;
}

/* Is the value a Perl list (an array or a reference to one)? */
static int IsPerlList(Arg value) {
    return value != NULL && (SvTYPE(value) == SVt_PVAV || (SvROK(value) && SvTYPE(SvRV(value)) == SVt_PVAV));
}

/* put data ?-format? ?-to?: image data of a string format, or rows of
 * colours, stored at -to (repeated over a -to area). */
static int PutCmd(LangInterp *interp, PhotoImageMaster *m, int argc, Arg *argv) {
    PhotoSubOptions o;
    InitSubOptions(&o);
    int index = 2;
    if (PhotoParseSubOptions(&o, interp, OPT_FORMAT | OPT_TO, &index, argc, argv) != ZEL_OK) return ZEL_ERROR;
    if (o.name == NULL || index < argc)
        return Usage(interp, argv, "put data ?-format format? ?-to x1 y1 x2 y2?");
    Qv_PhotoFormat *f;
    int width, height;
    if (!(o.options & OPT_FORMAT) && IsPerlList(o.name)) {
        /* rows of colours as a Perl list are no image data; reading them as
         * text for the formats would turn the list into its text */
        return PutColorList(interp, m, &o);
    }
    if (PhotoFindStringFormat(interp, o.name, o.format, &f, &width, &height) == ZEL_OK) {
        long toX2 = o.toX2 >= 0 ? o.toX2 : (long)o.toX + width, toY2 = o.toY2 >= 0 ? o.toY2 : (long)o.toY + height;
        if (width > toX2 - o.toX) width = (int)(toX2 - o.toX);
        if (height > toY2 - o.toY) height = (int)(toY2 - o.toY);
        if (CheckTarget(interp, m, (long)o.toX + width, (long)o.toY + height) != ZEL_OK) return ZEL_ERROR;
        if ((*f->stringReadProc)(interp, o.name, o.format, m, o.toX, o.toY, width, height, 0, 0) != ZEL_OK)
            return ZEL_ERROR;
        m->flags |= PHOTO_CHANGED;
        return ZEL_OK;
    }
    if (o.options & OPT_FORMAT) return ZEL_ERROR;
    Zel_ResetResult(interp);
    return PutColorList(interp, m, &o);
}

/* get x y: the pixel's red, green and blue. */
static int GetCmd(LangInterp *interp, PhotoImageMaster *m, int argc, Arg *argv) {
    if (argc != 4) return Usage(interp, argv, "get x y");
    int x, y;
    if (PhotoArgToInt(interp, argv[2], &x) != ZEL_OK || PhotoArgToInt(interp, argv[3], &y) != ZEL_OK) return ZEL_ERROR;
    if (x < 0 || x >= m->width || y < 0 || y >= m->height) {
        Zel_AppendToResult(interp, LangValueToString(argv[0]), " get: ", "coordinates out of range", NULL);
        return ZEL_ERROR;
    }
    const unsigned char *p = m->pix24 + ((size_t)y * m->width + x) * 4;
    Zel_IntResults(interp, 3, 0, p[0], p[1], p[2]);
    return ZEL_OK;
}

/* redither: dithers again from the dither position to the end, so that
 * pixels stored before it show their final colours. */
static int ReditherCmd(LangInterp *interp, PhotoImageMaster *m, int argc, Arg *argv) {
    if (argc != 2) return Usage(interp, argv, "redither");
    int x = m->ditherX, y = m->ditherY;
    if (x != 0) PhotoDitherArea(m, x, y, m->width - x, 1);
    if (m->ditherY < m->height) {
        PhotoDitherArea(m, 0, m->ditherY, m->width, m->height - m->ditherY);
        x = 0;
    }
    if (y < m->height) Qv_ImageChanged(m->master, x, y, m->width - x, m->height - y, m->width, m->height);
    return ZEL_OK;
}

/* cget option: -data (any abbreviation) answers the stored value itself. */
static int CgetCmd(LangInterp *interp, PhotoImageMaster *m, int argc, Arg *argv) {
    if (argc != 3) return Usage(interp, argv, "cget option");
    const char *option = LangValueToString(argv[2]);
    size_t length = strlen(option);
    if (length >= 2 && strncmp(option, "-data", length) == 0) {
        if (m->dataValue != NULL) Zel_SetResultValue(interp, m->dataValue);
        return ZEL_OK;
    }
    return Qv_ConfigureValue(interp, Lang_InterpMainWindow(interp), PhotoConfigSpecs, (char *)m, option, 0);
}

/* configure ?option? ?value option value ...?. */
static int ConfigureCmd(LangInterp *interp, PhotoImageMaster *m, int argc, Arg *argv) {
    QvWindow *win = Lang_InterpMainWindow(interp);
    if (argc <= 3)
        return Qv_ConfigureInfo(interp, win, PhotoConfigSpecs, (char *)m, argc == 3 ? LangValueToString(argv[2]) : NULL,
                                0);
    return PhotoMasterConfigure(interp, m, argc - 2, argv + 2, QV_OPTF_ARGV_ONLY);
}

/* formats: the registered formats' names, in lookup order. */
static int FormatsCmd(LangInterp *interp) {
    Zel_ResetResult(interp);
    for (Qv_PhotoFormat *f = PhotoFormatList; f != NULL; f = f->nextPtr) Zel_AppendElement(interp, f->name);
    return ZEL_OK;
}

/* The subcommands: any unique prefix; data and formats are left out of
 * the message. */
static const char *const subcommands[] = {"blank", "cget", "configure", "copy", "data", "formats",
                                          "get",   "put",  "read",      "redither", "write", NULL};
enum { CMD_BLANK, CMD_CGET, CMD_CONFIGURE, CMD_COPY, CMD_DATA, CMD_FORMATS, CMD_GET, CMD_PUT, CMD_READ, CMD_REDITHER, CMD_WRITE };

/* The arguments from argv[1] on, each read once: a value with get-magic
 * (a tied scalar) is replaced by a plain copy of what it gave, in a vector
 * of the command's own; argv itself when none has magic. */
static Arg *ReadArguments(pTHX_ int argc, Arg *argv) {
    int k = 1;
    while (k < argc && (argv[k] == NULL || !SvGMAGICAL(argv[k]))) k++;
    if (k == argc) return argv;
    Arg *copy;
    Newx(copy, argc, Arg);
    SAVEFREEPV(copy);
    for (int i = 0; i < argc; i++)
        copy[i] = i > 0 && argv[i] != NULL && SvGMAGICAL(argv[i]) ? sv_mortalcopy(argv[i]) : argv[i];
    return copy;
}

static int RunSubcommand(LangInterp *interp, PhotoImageMaster *m, int argc, Arg *argv);

/* The command procedure of every photo image: the master is held across
 * the subcommand, which runs on its arguments read once; an image that
 * reading them deleted runs none. */
int PhotoCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    PhotoImageMaster *m = (PhotoImageMaster *)clientData;
    if (argc < 2) return Usage(interp, argv, "option ?arg arg ...?");
    dTHX;
    ENTER;
    PhotoHold(m);
    SAVEDESTRUCTOR_X(EndHold, m);
    argv = ReadArguments(aTHX_ argc, argv);
    int status = m->deleted ? Fail(interp, IMAGE_GONE) : RunSubcommand(interp, m, argc, argv);
    LEAVE; /* m may be gone from here on */
    return status;
}

/* Dispatches the subcommand argv[1]. */
static int RunSubcommand(LangInterp *interp, PhotoImageMaster *m, int argc, Arg *argv) {
    int which;
    if (Zel_LookupTableIndex(NULL, argv[1], subcommands, "option", 0, &which) != ZEL_OK) {
        Zel_AppendToResult(interp, "bad option \"", LangValueToString(argv[1]),
                           "\": must be blank, cget, configure, copy, get, put, read, redither, or write", NULL);
        return ZEL_ERROR;
    }
    switch (which) {
    case CMD_BLANK:
        if (argc != 2) return Usage(interp, argv, "blank");
        Qv_PhotoBlank(m);
        return ZEL_OK;
    case CMD_CGET: return CgetCmd(interp, m, argc, argv);
    case CMD_CONFIGURE: return ConfigureCmd(interp, m, argc, argv);
    case CMD_COPY: return CopyCmd(interp, m, argc, argv);
    case CMD_DATA: return DataCmd(interp, m, argc, argv);
    case CMD_FORMATS: return FormatsCmd(interp);
    case CMD_GET: return GetCmd(interp, m, argc, argv);
    case CMD_PUT: return PutCmd(interp, m, argc, argv);
    case CMD_READ: return ReadCmd(interp, m, argc, argv);
    case CMD_REDITHER: return ReditherCmd(interp, m, argc, argv);
    default: return WriteCmd(interp, m, argc, argv);
    }
}
