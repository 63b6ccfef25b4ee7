/*
 * The photo format "XBM": X bitmap text (words separated by white space
 * and commas: the _width and _height defines, then after "char" and "{"
 * a number per 8 pixels of a row, least significant bit leftmost) is read
 * from files and -data values as black pixels on a transparent ground,
 * stored with masked puts so that clear bits leave the photo as it was.
 * Photos are written as bitmaps whose bits are set where a pixel is
 * opaque and dark.
 */
#include <stdio.h>
#include <string.h>
#include "qvLang.h"
#include "photoInt.h"
#include "qvVtabCalls.h"

#define XBM_WORD 100           /* longer words end the text */

/* The word reader over the text. */
typedef struct XbmParse {
    PhotoText text;
    char word[XBM_WORD + 1];
    int length;
} XbmParse;

static inline int IsSeparator(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == ',';
}

/* Reads the next word; 0 with it, 1 when there is none or it is too long. */
static int PhotoXbmNextWord(XbmParse *p) {
    int c = PhotoTextByte(&p->text);
    while (c != EOF && IsSeparator(c)) c = PhotoTextByte(&p->text);
    p->length = 0;
    for (; c != EOF && !IsSeparator(c); c = PhotoTextByte(&p->text)) {
        if (p->length == XBM_WORD) return 1;
        p->word[p->length++] = (char)c;
    }
    p->word[p->length] = '\0';
    return p->length == 0;
}

/* Does the word end in suffix, with something before it? */
static int EndsWith(const XbmParse *p, const char *suffix) {
    int n = (int)strlen(suffix);
    return p->length >= n && strcmp(p->word + p->length - n, suffix) == 0;
}

/* Reads the next word as a number in full (within the photo limit; a
 * leading "-" only when signed, as hot spots may be); 1 with it. */
static int NumberWord(XbmParse *p, int isSigned, long *out) {
    if (PhotoXbmNextWord(p) != 0) return 0;
    const char *q = p->word;
    int negative = isSigned && *q == '-';
    if (negative) q++;
    if (PhotoTextNumber(&q, PHOTO_MAX_SIDE, out) == 0 || *q != '\0') return 0;
    if (negative) *out = -*out;
    return 1;
}

/* Reads the header up to the "{" after "char"; 1 with the size (sizes
 * past the photo limit read as one more than it), 0 when it is not XBM. */
static int PhotoXbmHeader(XbmParse *p, int *widthPtr, int *heightPtr) {
    long width = 0, height = 0, hot;
    while (PhotoXbmNextWord(p) == 0) {
        if (EndsWith(p, "_width")) {
            if (!NumberWord(p, 0, &width)) return 0;
        } else if (EndsWith(p, "_height")) {
            if (!NumberWord(p, 0, &height)) return 0;
        } else if (EndsWith(p, "_x_hot") || EndsWith(p, "_y_hot")) {
            if (!NumberWord(p, 1, &hot)) return 0; /* read and dropped */
        } else if (strcmp(p->word, "char") == 0) {
            while (PhotoXbmNextWord(p) == 0)
                if (strcmp(p->word, "{") == 0) {
                    *widthPtr = (int)width;
                    *heightPtr = (int)height;
                    return 1;
                }
            return 0;
        } else if (strcmp(p->word, "{") == 0) {
            return 0;
        }
    }
    return 0;
}

static int Match(Zel_Channel chan, Arg data, int *widthPtr, int *heightPtr) {
    XbmParse p;
    PhotoTextInit(&p.text, chan, data);
    return PhotoXbmHeader(&p, widthPtr, heightPtr);
}

static int PhotoXbmFileMatch(LangInterp *, Zel_Channel chan, Arg, Arg, int *widthPtr, int *heightPtr) {
    return Match(chan, NULL, widthPtr, heightPtr);
}

static int PhotoXbmStringMatch(LangInterp *, Arg data, Arg, int *widthPtr, int *heightPtr) {
    return Match(NULL, data, widthPtr, heightPtr);
}

/*
 * Reads the rectangle (srcX, srcY, width, height) of a bitmap, cut to it,
 * into the photo at (destX, destY): set bits black, clear bits leave the
 * photo's pixels.  0, or 1 with the message (rows before stay).
 */
static int PhotoXbmRead(LangInterp *interp, XbmParse *p, const char *name, Qv_PhotoHandle photo, int destX,
                        int destY, int width, int height, int srcX, int srcY) {
    int fileWidth, fileHeight;
    if (!PhotoXbmHeader(p, &fileWidth, &fileHeight))
        return PhotoFormatFailed(interp, "couldn't read XBM header from file \"", name, "\"");
    if (fileWidth <= 0 || fileHeight <= 0)
        return PhotoFormatFailed(interp, "XBM image file \"", name, "\" has dimension(s) <= 0");
    if (PhotoSizeCheck(interp, fileWidth, fileHeight) != ZEL_OK) return ZEL_ERROR;
    if (srcX < 0 || srcY < 0 || srcX >= fileWidth || srcY >= fileHeight) return ZEL_OK;
    if (width > fileWidth - srcX) width = fileWidth - srcX;
    if (height > fileHeight - srcY) height = fileHeight - srcY;
    if (width <= 0 || height <= 0) return ZEL_OK;
    if (PhotoSizeCheck(interp, (long)destX + width, (long)destY + height) != ZEL_OK) return ZEL_ERROR;
    Qv_PhotoGrow(photo, destX + width, destY + height);
    int bytes = (fileWidth + 7) / 8;
    unsigned char *row = (unsigned char *)Zel_MemAlloc(32L * bytes);
    Qv_PhotoBlock block = {row + 4L * srcX, fileWidth, 1, 32 * bytes, 4, {0, 1, 2, 3}};
    int status = ZEL_OK;
    for (int r = 0; r < srcY + height && status == ZEL_OK; r++) {
        for (int i = 0; i < bytes; i++) {
            long value;
            const char *q = p->word;
            if (PhotoXbmNextWord(p) != 0 || PhotoTextNumber(&q, 255, &value) == 0) {
                status = PhotoFormatFailed(interp, "error reading XBM image file \"", name, "\": not enough data");
                break;
            }
            for (int bit = 0; bit < 8; bit++) row[32 * i + 4 * bit + 3] = value >> bit & 1 ? 255 : 0;
        }
        if (status == ZEL_OK && r >= srcY) ImgPutMaskedBlock(photo, &block, destX, destY + r - srcY, width, 1);
    }
    Zel_MemFree(row);
    return status;
}

static int PhotoXbmFileRead(LangInterp *interp, Zel_Channel chan, Arg fileName, Arg, Qv_PhotoHandle photo,
                            int destX, int destY, int width, int height, int srcX, int srcY) {
    XbmParse p;
    PhotoTextInit(&p.text, chan, NULL);
    return PhotoXbmRead(interp, &p, LangValueToString(fileName), photo, destX, destY, width, height, srcX, srcY);
}

static int PhotoXbmStringRead(LangInterp *interp, Arg data, Arg, Qv_PhotoHandle photo, int destX, int destY,
                              int width, int height, int srcX, int srcY) {
    XbmParse p;
    PhotoTextInit(&p.text, NULL, data);
    return PhotoXbmRead(interp, &p, "", photo, destX, destY, width, height, srcX, srcY);
}

/* ---- writing ---- */

/*
 * Writes a block as bitmap text under the name: a bit is set where the
 * pixel is opaque (alpha byte not 0) and its grey is below 128; twelve
 * numbers a line.
 */
static void PhotoXbmWrite(PhotoTextSink *k, const char *name, const Qv_PhotoBlock *b) {
    const int *o = b->offset;
    int a = (o[0] > o[1] ? o[0] : o[1]);
    a = (a > o[2] ? a : o[2]) + 1;
    int alpha = a < b->pixelSize ? a : -1;
    char text[512];
    int n = snprintf(text, sizeof text, "#define %s_width %d\n#define %s_height %d\nstatic char %s_bits[] = {\n", name,
                     b->width, name, b->height, name);
    PhotoPutText(k, text, n);
    int bytes = (b->width + 7) / 8;
    long count = 0, total = (long)bytes * b->height;
    for (int y = 0; y < b->height; y++) {
        const unsigned char *p = b->pixelPtr + (long)y * b->pitch;
        for (int i = 0; i < bytes; i++) {
            int value = 0;
            for (int bit = 0; bit < 8 && 8 * i + bit < b->width; bit++, p += b->pixelSize) {
                int grey = (11 * p[o[0]] + 16 * p[o[1]] + 5 * p[o[2]] + 16) >> 5;
                if ((alpha < 0 || p[alpha] != 0) && grey < 128) value |= 1 << bit;
            }
            count++;
            n = snprintf(text, sizeof text, "%s0x%02x%s", count % 12 == 1 ? "   " : " ", value,
                         count == total ? "" : count % 12 == 0 ? ",\n" : ",");
            PhotoPutText(k, text, n);
        }
    }
    PhotoPutText(k, "};\n", 3);
}

/* Writes a block as an XBM file, the bitmap named after the file.  0, or
 * 1 with the message. */
static int PhotoXbmFileWrite(LangInterp *interp, const char *fileName, Arg, Qv_PhotoBlock *blockPtr) {
    Zel_Channel chan = PhotoOpenForWriting(interp, fileName, "cannot open file for writing");
    if (chan == NULL) return ZEL_ERROR;
    char name[256];
    PhotoTextSink k = {chan, NULL, 1};
    PhotoXbmWrite(&k, PhotoArrayName(fileName, name, sizeof name), blockPtr);
    return PhotoCloseWritten(interp, chan, fileName, k.ok);
}

/* Appends a block as bitmap text (named "unknown"). */
static int PhotoXbmStringWrite(LangInterp *, ZelDynString *dataPtr, Arg, Qv_PhotoBlock *blockPtr) {
    PhotoTextSink k = {NULL, dataPtr, 1};
    PhotoXbmWrite(&k, "unknown", blockPtr);
    return ZEL_OK;
}

Qv_PhotoFormat PhotoFormatXbm = {
    (char *)"XBM",      PhotoXbmFileMatch,  PhotoXbmStringMatch, PhotoXbmFileRead,
    PhotoXbmStringRead, PhotoXbmFileWrite, PhotoXbmStringWrite, NULL,
};
