/*
 * The photo format "BMP": uncompressed Windows (headers of 40 and 64
 * bytes) and OS/2 (12 bytes) bitmaps of 1, 4, 8 and 24 bits a pixel are
 * read from files and -data values (raw, or Base64 when they start with
 * "Q"), rows bottom-up (top-down for a negative height); 8-bit grey
 * (with a grey palette) or 24-bit colour bitmaps are written, transparent
 * pixels as 217, 217, 217.  Rows are read and stored one at a time.
 */
#include <stdio.h>
#include <string.h>
#include "qvLang.h"
#include "photoInt.h"
#include "qvVtabCalls.h"

static inline long Word(const unsigned char *p) { return p[0] | p[1] << 8; }
static inline long Long(const unsigned char *p) {
    return (long)(int)(p[0] | p[1] << 8 | p[2] << 16 | (unsigned)p[3] << 24);
}

/* What a BMP header says. */
typedef struct BmpHeader {
    long width, height;        /* a negative height: rows top-down */
    long dataOffset, headerSize;
    int bits, compression, colorsUsed;
} BmpHeader;

/* Reads the file header and the bitmap header; 1 when they are BMP's. */
static int PhotoBmpHeader(ImgIoHandle *h, BmpHeader *hd) {
    unsigned char b[24];
    if (ImgSourceRead(h, (char *)b, 2) != 2 || b[0] != 'B' || b[1] != 'M') return 0;
    if (ImgSourceRead(h, (char *)b, 24) != 24) return 0;
    hd->dataOffset = Long(b + 8) & 0xffffffffL;
    hd->headerSize = Long(b + 12) & 0xffffffffL;
    if (hd->headerSize == 12) {
        hd->width = Word(b + 16);
        hd->height = Word(b + 18);
        hd->bits = b[22];
        hd->compression = hd->colorsUsed = 0;
        return 1;
    }
    if (hd->headerSize != 40 && hd->headerSize != 64) return 0;
    hd->width = Long(b + 16);
    hd->height = Long(b + 20);
    if (ImgSourceRead(h, (char *)b, 24) != 24) return 0;
    hd->bits = b[2];
    hd->compression = b[4];
    hd->colorsUsed = (int)Word(b + 20);
    return 1;
}

static int PhotoBmpFileMatch(LangInterp *, Zel_Channel chan, Arg, Arg, int *widthPtr, int *heightPtr) {
    ImgIoHandle h;
    BmpHeader hd;
    PhotoChannelSource(chan, &h);
    if (!PhotoBmpHeader(&h, &hd)) return 0;
    *widthPtr = (int)hd.width;
    *heightPtr = (int)(hd.height < 0 ? -hd.height : hd.height);
    return 1;
}

static int PhotoBmpStringMatch(LangInterp *, Arg data, Arg, int *widthPtr, int *heightPtr) {
    ImgIoHandle h;
    BmpHeader hd;
    if (!ImgSourceInit(data, 'B', &h) || !PhotoBmpHeader(&h, &hd)) return 0;
    *widthPtr = (int)hd.width;
    *heightPtr = (int)(hd.height < 0 ? -hd.height : hd.height);
    return 1;
}

/* Skips n bytes of the source; 1 when they were there. */
static int Skip(ImgIoHandle *h, long n) {
    char buffer[28];
    while (n > 0) {
        int chunk = n < (long)sizeof buffer ? (int)n : (int)sizeof buffer;
        if (ImgSourceRead(h, buffer, chunk) != chunk) return 0;
        n -= chunk;
    }
    return 1;
}

/*
 * Reads the colour map after the header (3 bytes an entry for OS/2
 * headers, else 4) into map, 256 blue, green, red entries over black, and
 * skips to the pixels.  1, or 0 when the data ends first.
 */
static int ReadMap(ImgIoHandle *h, const BmpHeader *hd, unsigned char map[768]) {
    if (hd->headerSize > 12 && !Skip(h, hd->headerSize - 36)) return 0;
    long count = hd->bits == 24 ? 0 : hd->colorsUsed != 0 ? hd->colorsUsed : 1L << hd->bits;
    int entry = hd->headerSize == 12 ? 3 : 4;
    memset(map, 0, 768);
    for (long i = 0; i < count; i++) {
        unsigned char e[4];
        if (ImgSourceRead(h, (char *)e, entry) != entry) return 0;
        if (i < 256) memcpy(map + 3 * i, e, 3);
    }
    return Skip(h, hd->dataOffset - 14 - hd->headerSize - count * entry);
}

/* Fails a read with "<before>name<after>". */
static int Failed(LangInterp *interp, const char *before, const char *name, const char *after) {
    return PhotoFormatFailed(interp, before, name, after);
}

/*
 * Reads the rectangle (srcX, srcY, width, height) of a bitmap, cut to
 * it, into the photo at (destX, destY).  0, or 1 with the message; rows
 * stored before a short read stay.  name is the file's in messages.
 */
static int PhotoBmpRead(LangInterp *interp, ImgIoHandle *h, const char *name, Qv_PhotoHandle photo, int destX,
                        int destY, int width, int height, int srcX, int srcY) {
    BmpHeader hd;
    if (!PhotoBmpHeader(h, &hd)) return Failed(interp, "couldn't read BMP header from file \"", name, "\"");
    if (hd.compression != 0) return Failed(interp, "Compressed BMP files not (yet) supported", "", "");
    if (hd.bits != 1 && hd.bits != 4 && hd.bits != 8 && hd.bits != 24) {
        char text[32];
        snprintf(text, sizeof text, "%d", hd.bits);
        return Failed(interp, text, "-bits BMP file not (yet) supported", "");
    }
    int topDown = hd.height < 0;
    long fileHeight = topDown ? -hd.height : hd.height;
    if (hd.width <= 0 || fileHeight <= 0)
        return Failed(interp, "BMP image file \"", name, "\" has dimension(s) <= 0");
    if (PhotoSizeCheck(interp, hd.width, fileHeight) != ZEL_OK) return ZEL_ERROR;
    unsigned char map[768];
    if (!ReadMap(h, &hd, map))
        return Failed(interp, "error reading BMP image file \"", name, "\": not enough data");
    if (srcX < 0 || srcY < 0 || srcX >= hd.width || srcY >= fileHeight) return ZEL_OK;
    if (width > hd.width - srcX) width = (int)(hd.width - srcX);
    if (height > fileHeight - srcY) height = (int)(fileHeight - srcY);
    if (width <= 0 || height <= 0) return ZEL_OK;
    if (PhotoSizeCheck(interp, (long)destX + width, (long)destY + height) != ZEL_OK) return ZEL_ERROR;
    Qv_PhotoGrow(photo, destX + width, destY + height);
    size_t rowSize = ((size_t)hd.bits * hd.width + 31) / 32 * 4;
    unsigned char *row = (unsigned char *)Zel_MemAlloc((long)rowSize);
    unsigned char *pixels = hd.bits == 24 ? NULL : (unsigned char *)Zel_MemAlloc(3L * width);
    Qv_PhotoBlock block = {hd.bits == 24 ? row + 3L * srcX : pixels, width, 1, 3 * width, 3, {2, 1, 0, 3}};
    long skip = topDown ? srcY : fileHeight - (srcY + height);
    int status = ZEL_OK;
    for (long n = 0; n < skip + height; n++) {
        if (ImgSourceRead(h, (char *)row, (int)rowSize) != (int)rowSize) {
            status = Failed(interp, "error reading BMP image file \"", name, "\": not enough data");
            break;
        }
        if (n < skip) continue;
        long r = topDown ? n - skip : height - 1 - (n - skip);
        if (pixels != NULL) PhotoBmpUnpackRow(row, hd.bits, map, srcX, width, pixels);
        Qv_PhotoPutBlock(photo, &block, destX, destY + (int)r, width, 1);
    }
    Zel_MemFree(pixels);
    Zel_MemFree(row);
    return status;
}

static int PhotoBmpFileRead(LangInterp *interp, Zel_Channel chan, Arg fileName, Arg, Qv_PhotoHandle photo,
                            int destX, int destY, int width, int height, int srcX, int srcY) {
    ImgIoHandle h;
    PhotoChannelSource(chan, &h);
    return PhotoBmpRead(interp, &h, LangValueToString(fileName), photo, destX, destY, width, height, srcX, srcY);
}

static int PhotoBmpStringRead(LangInterp *interp, Arg data, Arg, Qv_PhotoHandle photo, int destX, int destY,
                              int width, int height, int srcX, int srcY) {
    ImgIoHandle h;
    ImgSourceInit(data, 'B', &h);
    return PhotoBmpRead(interp, &h, "inline data", photo, destX, destY, width, height, srcX, srcY);
}

/* ---- writing ---- */

static void PutLong(unsigned char *p, unsigned long v) {
    for (int i = 0; i < 4; i++) p[i] = (unsigned char)(v >> 8 * i);
}

/*
 * Writes a block as a bitmap: 8-bit with a grey palette when its red and
 * green offsets are equal, else 24-bit; transparent pixels (alpha byte
 * 0) as 217.  1 when every write succeeded.
 */
static int PhotoBmpWrite(ImgIoHandle *h, const Qv_PhotoBlock *b) {
    const int *o = b->offset;
    int grey = o[0] == o[1];
    int bytes = grey ? 1 : 3, entries = grey ? 256 : 0;
    int a = (o[0] > o[2] ? o[0] : o[2]) + 1;
    int alpha = a < b->pixelSize ? a : -1;
    unsigned long rowSize = ((unsigned long)bytes * b->width + 3) & ~3UL;
    unsigned long offset = 54 + 4UL * entries;
    unsigned char head[54] = {'B', 'M'};
    PutLong(head + 2, rowSize * b->height + offset);
    PutLong(head + 10, offset);
    PutLong(head + 14, 40);
    PutLong(head + 18, (unsigned long)b->width);
    PutLong(head + 22, (unsigned long)b->height);
    head[26] = 1;
    head[28] = (unsigned char)(8 * bytes);
    PutLong(head + 34, rowSize * b->height);
    PutLong(head + 38, 2925);
    PutLong(head + 42, 2925);
    PutLong(head + 46, (unsigned long)entries);
    PutLong(head + 50, (unsigned long)entries);
    int ok = ImgSinkWrite(h, (const char *)head, 54) == 54;
    unsigned char *row = (unsigned char *)Zel_MemAlloc((long)(rowSize > 1024 ? rowSize : 1024));
    if (grey) {
        for (int i = 0; i < 256; i++) row[4 * i] = row[4 * i + 1] = row[4 * i + 2] = (unsigned char)i;
        ok = ok && ImgSinkWrite(h, (const char *)row, 1024) == 1024;
        memset(row, 0, 1024);
    }
    for (int y = b->height - 1; ok && y >= 0; y--) {
        const unsigned char *p = b->pixelPtr + (long)y * b->pitch;
        unsigned char *d = row;
        for (int x = 0; x < b->width; x++, p += b->pixelSize, d += bytes) {
            if (alpha >= 0 && p[alpha] == 0) memset(d, 217, (size_t)bytes);
            else if (grey) d[0] = p[o[2]];
            else d[0] = p[o[2]], d[1] = p[o[1]], d[2] = p[o[0]];
        }
        ok = ImgSinkWrite(h, (const char *)row, (int)rowSize) == (int)rowSize;
    }
    Zel_MemFree(row);
    return ok;
}

/* Writes a block as a BMP file.  0, or 1 with the message. */
static int PhotoBmpFileWrite(LangInterp *interp, const char *fileName, Arg, Qv_PhotoBlock *blockPtr) {
    ZelDynString translated;
    const char *path = LangTranslateFileName(interp, fileName, &translated);
    Zel_Channel chan = PhotoOpenForWriting(interp, path, NULL);
    int status = ZEL_ERROR;
    if (chan != NULL) {
        ImgIoHandle h;
        PhotoChannelSource(chan, &h);
        status = PhotoCloseWritten(interp, chan, fileName, PhotoBmpWrite(&h, blockPtr));
    }
    Zel_DynStringFree(&translated);
    return status;
}

/* Appends a block as Base64 BMP text to the dynamic string. */
static int PhotoBmpStringWrite(LangInterp *, ZelDynString *dataPtr, Arg, Qv_PhotoBlock *blockPtr) {
    ImgIoHandle h;
    ImgSinkInit(dataPtr, &h);
    PhotoBmpWrite(&h, blockPtr);
    ImgSinkPutByte(IMG_DONE, &h);
    return ZEL_OK;
}

Qv_PhotoFormat PhotoFormatBmp = {
    (char *)"BMP",      PhotoBmpFileMatch,  PhotoBmpStringMatch, PhotoBmpFileRead,
    PhotoBmpStringRead, PhotoBmpFileWrite, PhotoBmpStringWrite, NULL,
};
