/*
 * The photo format "GIF": GIF87a and GIF89a files and -data values (raw,
 * or Base64 when they start with "R") are read, one image of the file
 * chosen by the format value's index (gif, gif N, gif -index N), with the
 * transparency of the last graphic control block met; single-image files
 * are written, GIF89a with entry 0 (217, 217, 217) standing for
 * transparent pixels when the block has alpha, else GIF87a.  The LZW
 * coding itself is in photoCodec.cpp; this unit walks the file's blocks
 * and talks to the photo and the interpreter.
 */
#include <stdio.h>
#include <string.h>
#include "qvLang.h"
#include "photoInt.h"
#include "qvVtabCalls.h"

/* Reads the signature and the screen size; 1 when they are GIF's. */
static int PhotoGifHeader(ImgIoHandle *h, int *widthPtr, int *heightPtr) {
    unsigned char b[10];
    if (ImgSourceRead(h, (char *)b, 10) != 10) return 0;
    if (memcmp(b, "GIF87a", 6) != 0 && memcmp(b, "GIF89a", 6) != 0) return 0;
    *widthPtr = b[6] | b[7] << 8;
    *heightPtr = b[8] | b[9] << 8;
    return 1;
}

static int PhotoGifFileMatch(LangInterp *, Zel_Channel chan, Arg, Arg, int *widthPtr, int *heightPtr) {
    ImgIoHandle h;
    PhotoChannelSource(chan, &h);
    return PhotoGifHeader(&h, widthPtr, heightPtr);
}

static int PhotoGifStringMatch(LangInterp *, Arg data, Arg, int *widthPtr, int *heightPtr) {
    ImgIoHandle h;
    return ImgSourceInit(data, 'G', &h) && PhotoGifHeader(&h, widthPtr, heightPtr);
}

/* Fails with "invalid format: " and the format value as list text. */
static int InvalidFormat(LangInterp *interp, Arg format) {
    int count;
    Arg *elements;
    ZelDynString text;
    Zel_DynStringInit(&text);
    Zel_ListElements(NULL, format, &count, &elements);
    for (int i = 0; i < count; i++) Zel_DynStringAppendElement(&text, LangValueToString(elements[i]));
    PhotoFormatFailed(interp, "invalid format: \"", Zel_DynStringValue(&text), "\"");
    Zel_DynStringFree(&text);
    return ZEL_ERROR;
}

/* The image index of a format value (gif, gif N, gif -index N): 0, or 1
 * with the message. */
static int FormatIndex(LangInterp *interp, Arg format, int *indexPtr) {
    *indexPtr = 0;
    if (format == NULL) return ZEL_OK;
    int count;
    Arg *elements;
    int bad = Zel_ListElements(interp, format, &count, &elements) != ZEL_OK || count > 3;
    if (!bad && count == 3) {
        const char *word = LangValueToString(elements[1]);
        size_t n = strlen(word);
        bad = n < 2 || n > 6 || strncmp(word, "-index", n) != 0;
    }
    if (bad) return InvalidFormat(interp, format);
    return count >= 2 ? PhotoArgToInt(interp, elements[count - 1], indexPtr) : ZEL_OK;
}

/* Reads n colour table entries (red, green, blue; alpha 255) over a
 * cleared table.  1 when they were all there. */
static int ReadColors(ImgIoHandle *h, int n, unsigned char colors[256][4]) {
    unsigned char rgb[768];
    memset(colors, 0, 256 * 4);
    if (ImgSourceRead(h, (char *)rgb, 3 * n) != 3 * n) return 0;
    for (int i = 0; i < n; i++) {
        memcpy(colors[i], rgb + 3 * i, 3);
        colors[i][3] = 255;
    }
    return 1;
}

/* Reads the data sub-blocks up to the empty one into a new buffer (the
 * caller frees it) and its size; *endedPtr is 0 when the data ran out
 * first.  Returns NULL with *endedPtr 0 when nothing could be read. */
static unsigned char *ReadSubBlocks(ImgIoHandle *h, size_t *sizePtr, int *endedPtr) {
    size_t size = 0, room = 4096;
    unsigned char *data = (unsigned char *)Zel_MemAlloc((long)room);
    *endedPtr = 0;
    for (;;) {
        int count = ImgSourceGetByte(h);
        if (count == IMG_DONE) break;
        if (count == 0) {
            *endedPtr = 1;
            break;
        }
        if (size + 255 > room) {
            room *= 2;
            data = (unsigned char *)Zel_MemRealloc(data, (long)room);
        }
        int got = ImgSourceRead(h, (char *)data + size, count);
        size += got > 0 ? (size_t)got : 0;
        if (got != count) break;
    }
    *sizePtr = size;
    return data;
}

/* Skips an extension's sub-blocks; for a graphic control block with its
 * 4 bytes and the transparency flag, *transparentPtr becomes its index.
 * 1, or 0 when the data ends inside them. */
static int Extension(ImgIoHandle *h, int label, int *transparentPtr) {
    unsigned char block[256];
    for (int first = 1;; first = 0) {
        int count = ImgSourceGetByte(h);
        if (count == IMG_DONE) return 0;
        if (count == 0) return 1;
        if (ImgSourceRead(h, (char *)block, count) != count) return 0;
        if (first && label == 0xF9 && count >= 4 && (block[0] & 1)) *transparentPtr = block[3];
    }
}

/* Why the decoding of an image failed. */
static const char *const decodeReasons[] = {"", "the image data ends early", "not enough data", "corrupt data"};

/* Reads an image's code size and data sub-blocks and decodes them into
 * out (NULL: only checked).  A GIF_* status; the code size is GIF_BAD's
 * when missing. */
static int DecodeImage(ImgIoHandle *h, PhotoGifImage *image, unsigned char *out) {
    int codeSize = ImgSourceGetByte(h);
    if (codeSize == IMG_DONE) return GIF_SHORT;
    image->codeSize = codeSize;
    size_t size;
    int ended;
    unsigned char *data = ReadSubBlocks(h, &size, &ended);
    image->line = (unsigned char *)Zel_MemAlloc(image->imageWidth);
    image->work = Zel_MemAlloc((long)PhotoGifWorkSize());
    int status = PhotoGifDecode(data, size, image, out);
    Zel_MemFree(image->work);
    Zel_MemFree(image->line);
    Zel_MemFree(data);
    return status;
}

static int DecodeFailed(LangInterp *interp, int status) {
    return PhotoFormatFailed(interp, "error reading GIF image: ", decodeReasons[status], "");
}

/*
 * Reads the chosen image (its descriptor read into d) into the photo: the
 * area cut to it and moved by its offsets, stored with one put (a masked
 * put with a transparent index).  0, or 1 with the message.
 */
static int ChosenImage(LangInterp *interp, ImgIoHandle *h, const unsigned char d[9], unsigned char colors[256][4],
                       int transparent, Qv_PhotoHandle photo, int destX, int destY, int width, int height, int srcX,
                       int srcY) {
    if ((d[8] & 0x80) && !ReadColors(h, 1 << ((d[8] & 7) + 1), colors))
        return PhotoFormatFailed(interp, "error reading color map", "", "");
    PhotoGifImage image;
    image.imageWidth = d[4] | d[5] << 8;
    image.imageHeight = d[6] | d[7] << 8;
    image.interlaced = (d[8] & 0x40) != 0;
    srcX -= d[0] | d[1] << 8;
    srcY -= d[2] | d[3] << 8;
    if (srcX < 0) destX -= srcX, width += srcX, srcX = 0;
    if (srcY < 0) destY -= srcY, height += srcY, srcY = 0;
    if (width > image.imageWidth - srcX) width = image.imageWidth - srcX;
    if (height > image.imageHeight - srcY) height = image.imageHeight - srcY;
    if (width <= 0 || height <= 0) return ZEL_OK;
    if (transparent >= 0) memset(colors[transparent], 0, 4);
    image.srcX = srcX, image.srcY = srcY, image.width = width, image.height = height;
    image.colors = colors;
    unsigned char *out = (unsigned char *)Zel_MemAlloc((long)((size_t)width * height * 4));
    int status = DecodeImage(h, &image, out);
    if (status == GIF_SHORT || status == GIF_BAD) {
        Zel_MemFree(out);
        return DecodeFailed(interp, status);
    }
    Qv_PhotoBlock block = {out, width, height, 4 * width, 4, {0, 1, 2, 3}};
    if (transparent >= 0) ImgPutMaskedBlock(photo, &block, destX, destY, width, height);
    else Qv_PhotoPutBlock(photo, &block, destX, destY, width, height);
    Zel_MemFree(out);
    return ZEL_OK;
}

/* Passes over an image before the chosen one (its descriptor in d); its
 * data is decoded all the same, so that a corrupt file is told.  0, or 1
 * with the message. */
static int SkippedImage(LangInterp *interp, ImgIoHandle *h, const unsigned char d[9]) {
    unsigned char table[256][4];
    if ((d[8] & 0x80) && !ReadColors(h, 1 << ((d[8] & 7) + 1), table))
        return PhotoFormatFailed(interp, "error reading color map", "", "");
    PhotoGifImage image;
    memset(&image, 0, sizeof image);
    image.imageWidth = d[4] | d[5] << 8;
    image.imageHeight = d[6] | d[7] << 8;
    int status = DecodeImage(h, &image, NULL);
    if (status == GIF_DONE) return ZEL_OK;
    fputs("read error\n", stdout);
    fflush(stdout);
    return DecodeFailed(interp, status);
}

/*
 * Reads the rectangle (srcX, srcY, width, height) of the image chosen by
 * the format value, cut to the screen, into the photo at (destX, destY).
 * 0, or 1 with the message; name is the file's in messages.
 */
static int PhotoGifRead(LangInterp *interp, ImgIoHandle *h, const char *name, Arg format, Qv_PhotoHandle photo,
                        int destX, int destY, int width, int height, int srcX, int srcY) {
    int index, transparent = -1;
    if (FormatIndex(interp, format, &index) != ZEL_OK) return ZEL_ERROR;
    int screenWidth, screenHeight;
    unsigned char screen[3];
    if (!PhotoGifHeader(h, &screenWidth, &screenHeight) || ImgSourceRead(h, (char *)screen, 3) != 3)
        return PhotoFormatFailed(interp, "couldn't read GIF header from file \"", name, "\"");
    if (screenWidth <= 0 || screenHeight <= 0)
        return PhotoFormatFailed(interp, "GIF image file \"", name, "\" has dimension(s) <= 0");
    unsigned char colors[256][4];
    memset(colors, 0, sizeof colors);
    if ((screen[0] & 0x80) && !ReadColors(h, 2 << (screen[0] & 7), colors))
        return PhotoFormatFailed(interp, "error reading color map", "", "");
    if (width > screenWidth - srcX) width = screenWidth - srcX;
    if (height > screenHeight - srcY) height = screenHeight - srcY;
    if (width <= 0 || height <= 0) return ZEL_OK;
    if (PhotoSizeCheck(interp, (long)destX + width, (long)destY + height) != ZEL_OK) return ZEL_ERROR;
    Qv_PhotoGrow(photo, destX + width, destY + height);
    for (;;) {
        int c = ImgSourceGetByte(h);
        if (c == IMG_DONE || c == ';') return PhotoFormatFailed(interp, "no image data for this index", "", "");
        if (c == '!') {
            int label = ImgSourceGetByte(h);
            if (label == IMG_DONE)
                return PhotoFormatFailed(interp, "error reading extension function code in GIF image", "", "");
            if (!Extension(h, label, &transparent))
                return PhotoFormatFailed(interp, "error reading extension in GIF image", "", "");
        } else if (c == ',') {
            unsigned char d[9];
            if (ImgSourceRead(h, (char *)d, 9) != 9)
                return PhotoFormatFailed(interp, "couldn't read left/top/width/height in GIF image", "", "");
            if (index <= 0)
                return ChosenImage(interp, h, d, colors, transparent, photo, destX, destY, width, height, srcX, srcY);
            index--;
            if (SkippedImage(interp, h, d) != ZEL_OK) return ZEL_ERROR;
        }
    }
}

static int PhotoGifFileRead(LangInterp *interp, Zel_Channel chan, Arg fileName, Arg format, Qv_PhotoHandle photo,
                            int destX, int destY, int width, int height, int srcX, int srcY) {
    ImgIoHandle h;
    PhotoChannelSource(chan, &h);
    return PhotoGifRead(interp, &h, LangValueToString(fileName), format, photo, destX, destY, width, height, srcX,
                        srcY);
}

static int PhotoGifStringRead(LangInterp *interp, Arg data, Arg format, Qv_PhotoHandle photo, int destX, int destY,
                              int width, int height, int srcX, int srcY) {
    ImgIoHandle h;
    ImgSourceInit(data, 'G', &h);
    return PhotoGifRead(interp, &h, "inline data", format, photo, destX, destY, width, height, srcX, srcY);
}

/* ---- writing ---- */

/* The colours of a block as a GIF writes them: the table (entry 0 the
 * transparent one with alpha), and a value per pixel. */
typedef struct GifColors {
    unsigned char table[256][3];
    int count;
    int alpha;                 /* the alpha byte, or -1 */
    unsigned char *values;     /* width x height */
} GifColors;

#define COLOR_SLOTS 1024       /* open addressing over at most 256 colours */

/*
 * Collects the block's colours in the order first met and gives each
 * pixel its value.  1, or 0 when there are more than 256 (or, without
 * alpha, none at all); values are the caller's to free either way.
 */
static int CollectColors(const Qv_PhotoBlock *b, GifColors *g) {
    const int *o = b->offset;
    int a = (o[0] > o[2] ? o[0] : o[2]) + 1;
    g->alpha = a < b->pixelSize ? a : -1;
    g->count = 0;
    memset(g->table, 255, sizeof g->table);
    if (g->alpha >= 0) g->table[g->count++][0] = 217, g->table[0][1] = g->table[0][2] = 217;
    g->values = (unsigned char *)Zel_MemAlloc((long)((size_t)b->width * b->height + 1));
    int keys[COLOR_SLOTS];     /* red << 16 | green << 8 | blue, or -1 */
    unsigned char slotValue[COLOR_SLOTS];
    memset(keys, 0xff, sizeof keys);
    unsigned char *v = g->values;
    for (int y = 0; y < b->height; y++) {
        const unsigned char *p = b->pixelPtr + (long)y * b->pitch;
        for (int x = 0; x < b->width; x++, p += b->pixelSize) {
            if (g->alpha >= 0 && p[g->alpha] == 0) {
                *v++ = 0;
                continue;
            }
            int key = p[o[0]] << 16 | p[o[1]] << 8 | p[o[2]];
            unsigned slot = ((unsigned)key * 2654435761u) >> 22;
            while (keys[slot] >= 0 && keys[slot] != key) slot = (slot + 1) & (COLOR_SLOTS - 1);
            if (keys[slot] < 0) {
                if (g->count == 256) return 0;
                keys[slot] = key;
                slotValue[slot] = (unsigned char)g->count;
                g->table[g->count][0] = p[o[0]], g->table[g->count][1] = p[o[1]], g->table[g->count][2] = p[o[2]];
                g->count++;
            }
            *v++ = slotValue[slot];
        }
    }
    return g->count > 0;
}

/* Hands encoded sub-blocks to the sink; a short write clears *ok. */
typedef struct GifSink {
    ImgIoHandle *handle;
    int ok;
} GifSink;

static void SinkSubBlock(void *data, const unsigned char *bytes, int count) {
    GifSink *s = (GifSink *)data;
    if (s->ok && ImgSinkWrite(s->handle, (const char *)bytes, count) != count) s->ok = 0;
}

/* Writes the file's bytes for collected colours.  1 when every write
 * succeeded. */
static int PhotoGifWrite(ImgIoHandle *h, const Qv_PhotoBlock *b, const GifColors *g) {
    int e = 2;
    while (1 << e < g->count) e++;
    GifSink sink = {h, 1};
    unsigned char head[13] = {'G', 'I', 'F', '8', g->alpha >= 0 ? (unsigned char)'9' : (unsigned char)'7', 'a',
                              (unsigned char)b->width, (unsigned char)(b->width >> 8), (unsigned char)b->height,
                              (unsigned char)(b->height >> 8), (unsigned char)(0x80 | (e - 1) << 4 | (e - 1)), 0, 0};
    SinkSubBlock(&sink, head, 13);
    SinkSubBlock(&sink, &g->table[0][0], 3 << e);
    static const unsigned char control[8] = {0x21, 0xF9, 0x04, 0x01, 0, 0, 0, 0};
    if (g->alpha >= 0) SinkSubBlock(&sink, control, 8);
    unsigned char image[11] = {0x2C, 0, 0, 0, 0, head[6], head[7], head[8], head[9], 0, (unsigned char)e};
    SinkSubBlock(&sink, image, 11);
    size_t count = (size_t)b->width * b->height;
    if (count > 0) {
        void *work = Zel_MemAlloc((long)PhotoGifWorkSize());
        PhotoGifEncode(g->values, count, e, work, SinkSubBlock, &sink);
        Zel_MemFree(work);
    }
    static const unsigned char tail[2] = {0x00, 0x3B};
    SinkSubBlock(&sink, tail, 2);
    return sink.ok;
}

static int TooManyColors(LangInterp *interp, GifColors *g) {
    Zel_MemFree(g->values);
    return PhotoFormatFailed(interp, "too many colors", "", "");
}

/* Writes a block as a GIF file; the colours are counted before the file
 * is opened, so that "too many colors" leaves an existing file alone.
 * 0, or 1 with the message. */
static int PhotoGifFileWrite(LangInterp *interp, const char *fileName, Arg, Qv_PhotoBlock *blockPtr) {
    GifColors g;
    if (!CollectColors(blockPtr, &g)) return TooManyColors(interp, &g);
    ZelDynString translated;
    const char *path = LangTranslateFileName(interp, fileName, &translated);
    Zel_Channel chan = path != NULL ? PhotoOpenForWriting(interp, path, NULL) : NULL;
    int status = ZEL_ERROR;
    if (chan != NULL) {
        ImgIoHandle h;
        PhotoChannelSource(chan, &h);
        status = PhotoCloseWritten(interp, chan, fileName, PhotoGifWrite(&h, blockPtr, &g));
    }
    Zel_DynStringFree(&translated);
    Zel_MemFree(g.values);
    return status;
}

/* Appends a block as Base64 GIF text to the dynamic string. */
static int PhotoGifStringWrite(LangInterp *interp, ZelDynString *dataPtr, Arg, Qv_PhotoBlock *blockPtr) {
    GifColors g;
    if (!CollectColors(blockPtr, &g)) return TooManyColors(interp, &g);
    ImgIoHandle h;
    ImgSinkInit(dataPtr, &h);
    PhotoGifWrite(&h, blockPtr, &g);
    ImgSinkPutByte(IMG_DONE, &h);
    Zel_MemFree(g.values);
    return ZEL_OK;
}

Qv_PhotoFormat PhotoFormatGif = {
    (char *)"GIF",      PhotoGifFileMatch,  PhotoGifStringMatch, PhotoGifFileRead,
    PhotoGifStringRead, PhotoGifFileWrite, PhotoGifStringWrite, NULL,
};
