/*
 * The photo format "PPM": binary PPM (P6, colour) and PGM (P5, grey) files
 * are read, P6 files written; there are no string procedures.  The header
 * is four fields (magic, width, height, maximum) separated by white space,
 * with "#" comments between them; one white-space character after the
 * maximum, then the samples row by row, which are read and stored in
 * chunks of about 10000 bytes, scaled to 0..255 in place.
 */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "qvLang.h"
#include "photoInt.h"
#include "qvVtabCalls.h"

/* The next byte of the channel, or EOF. */
static int NextByte(void *chan) {
    char c;
    return Zel_ChannelRead((Zel_Channel)chan, &c, 1) == 1 ? (unsigned char)c : EOF;
}

/* Reads a header from the channel (see PhotoPpmParseHeader). */
static int PhotoPpmHeader(Zel_Channel chan, int *widthPtr, int *heightPtr, int *maxPtr) {
    return PhotoPpmParseHeader(NextByte, chan, widthPtr, heightPtr, maxPtr);
}

/* A file is PPM when its header reads. */
static int PhotoPpmFileMatch(LangInterp *, Zel_Channel chan, Arg, Arg, int *widthPtr, int *heightPtr) {
    int maximum;
    return PhotoPpmHeader(chan, widthPtr, heightPtr, &maximum) != PPM_NONE;
}

#define PPM_CHUNK 10000          /* bytes of rows a put stores, about */
#define PPM_READ (64 * 1024)     /* bytes of rows a read asks for, about */

/* Scales rows [0, rows) of the buffer and stores them chunk by chunk at
 * destY and on; the block's pixels start column bytes into a row. */
static void StoreChunks(Qv_PhotoHandle photo, Qv_PhotoBlock *block, unsigned char *buffer, long column, int maximum,
                        int destX, int destY, int rows, int chunkRows) {
    long pitch = block->pitch;
    for (int r = 0; r < rows; r += chunkRows) {
        int n = rows - r < chunkRows ? rows - r : chunkRows;
        unsigned char *chunk = buffer + r * pitch;
        if (maximum != 255) PhotoPpmScale(chunk, (size_t)(n * pitch), maximum);
        block->pixelPtr = chunk + column;
        block->height = n;
        Qv_PhotoPutBlock(photo, block, destX, destY + r, block->width, n);
    }
}

/*
 * Reads the rows of the area from the channel (at the first row wanted)
 * into the photo.  Rows are stored in chunks of about PPM_CHUNK bytes,
 * scaled in place; the channel is read in pieces of several chunks, which
 * asks the system for the bytes fewer times.  On a short read the whole
 * chunks read before it are stored, as when each chunk is read by
 * itself.  0, or 1 with the message.
 */
static int ReadRows(LangInterp *interp, Zel_Channel chan, const char *name, Qv_PhotoHandle photo,
                    Qv_PhotoBlock *block, int maximum, int destX, int destY, int srcX, int height) {
    long pitch = block->pitch;
    long chunkRows = (pitch + PPM_CHUNK - 1) / pitch;
    if (chunkRows > height) chunkRows = height;
    if (chunkRows < 1) chunkRows = 1;
    long pieceRows = chunkRows * (PPM_READ / (chunkRows * pitch) > 1 ? PPM_READ / (chunkRows * pitch) : 1);
    if (pieceRows > height) pieceRows = height;
    unsigned char *buffer = (unsigned char *)Zel_MemAlloc(pieceRows * pitch);
    long column = (long)srcX * block->pixelSize;
    int status = ZEL_OK;
    for (int left = height; left > 0;) {
        int rows = left < pieceRows ? left : (int)pieceRows;
        long bytes = rows * pitch, got = Zel_ChannelRead(chan, (char *)buffer, (int)bytes);
        if (got != bytes) {
            status = PhotoFormatFailed(interp, "error reading PPM image file \"", name, "\": ");
            Zel_AppendToResult(interp, Zel_ChannelAtEnd(chan) ? "not enough data" : Zel_ErrnoMessage(interp), NULL);
            int whole = (int)(got / (chunkRows * pitch) * chunkRows); /* the message first: errno is the read's */
            StoreChunks(photo, block, buffer, column, maximum, destX, destY, whole, (int)chunkRows);
            break;
        }
        StoreChunks(photo, block, buffer, column, maximum, destX, destY, rows, (int)chunkRows);
        destY += rows;
        left -= rows;
    }
    Zel_MemFree(buffer);
    return status;
}

/*
 * Reads the rectangle (srcX, srcY, width, height) of a PPM or PGM file
 * into the photo at (destX, destY).  0, or 1 with the message; rows stored
 * before an error stay.
 */
static int PhotoPpmFileRead(LangInterp *interp, Zel_Channel chan, Arg fileName, Arg, Qv_PhotoHandle photo,
                            int destX, int destY, int width, int height, int srcX, int srcY) {
    const char *name = LangValueToString(fileName);
    int fileWidth, fileHeight, maximum;
    int type = PhotoPpmHeader(chan, &fileWidth, &fileHeight, &maximum);
    if (type == PPM_NONE) return PhotoFormatFailed(interp, "couldn't read raw PPM header from file \"", name, "\"");
    if (fileWidth <= 0 || fileHeight <= 0)
        return PhotoFormatFailed(interp, "PPM image file \"", name, "\" has dimension(s) <= 0");
    if (maximum < 1 || maximum > 255) {
        char number[24];
        snprintf(number, sizeof number, "%d", maximum);
        PhotoFormatFailed(interp, "PPM image file \"", name, "\" has bad maximum intensity value ");
        Zel_AppendToResult(interp, number, NULL);
        return ZEL_ERROR;
    }
    if (srcX < 0 || srcY < 0 || srcX >= fileWidth || srcY >= fileHeight) return ZEL_OK;
    if (width > fileWidth - srcX) width = fileWidth - srcX;
    if (height > fileHeight - srcY) height = fileHeight - srcY;
    if (width <= 0 || height <= 0) return ZEL_OK;
    Qv_PhotoBlock block;
    block.pixelSize = type == PPM_COLOR ? 3 : 1;
    block.offset[0] = 0;
    block.offset[1] = block.offset[2] = type == PPM_COLOR ? 1 : 0;
    if (type == PPM_COLOR) block.offset[2] = 2;
    block.offset[3] = block.pixelSize;
    block.pitch = block.pixelSize * fileWidth;
    block.width = width;
    block.height = 1;
    if (PhotoSizeCheck(interp, (long)destX + width, (long)destY + height) != ZEL_OK) return ZEL_ERROR;
    Qv_PhotoGrow(photo, destX + width, destY + height);
    if (srcY > 0 && Zel_ChannelSeek(chan, (long)srcY * block.pitch, SEEK_CUR) < 0) {
        PhotoFormatFailed(interp, "error reading PPM image file \"", name, "\": ");
        Zel_AppendToResult(interp, Zel_ErrnoMessage(interp), NULL);
        return ZEL_ERROR;
    }
    return ReadRows(interp, chan, name, photo, &block, maximum, destX, destY, srcX, height);
}

/* Writes the block's red, green and blue bytes, a row at a time unless
 * the block is already packed RGB.  1 when every write succeeded. */
static int WriteSamples(Zel_Channel chan, const Qv_PhotoBlock *b) {
    const int *o = b->offset;
    long rowBytes = 3L * b->width;
    if (o[1] == o[0] + 1 && o[2] == o[0] + 2 && b->pixelSize == 3 && b->pitch == rowBytes) {
        long bytes = rowBytes * b->height;
        return bytes == 0 || Zel_ChannelWrite(chan, (const char *)b->pixelPtr + o[0], (int)bytes) == bytes;
    }
    unsigned char *row = (unsigned char *)Zel_MemAlloc(rowBytes > 0 ? rowBytes : 1);
    int ok = 1;
    for (int y = 0; ok && y < b->height; y++) {
        const unsigned char *p = b->pixelPtr + (long)y * b->pitch;
        for (int x = 0; x < b->width; x++, p += b->pixelSize) {
            row[3 * x] = p[o[0]], row[3 * x + 1] = p[o[1]], row[3 * x + 2] = p[o[2]];
        }
        ok = rowBytes == 0 || Zel_ChannelWrite(chan, (const char *)row, (int)rowBytes) == rowBytes;
    }
    Zel_MemFree(row);
    return ok;
}

/* Writes a block as a P6 file (alpha is not written).  0, or 1 with the
 * message. */
static int PhotoPpmFileWrite(LangInterp *interp, const char *fileName, Arg, Qv_PhotoBlock *blockPtr) {
    Zel_Channel chan = Zel_ChannelOpen(interp, fileName, "w", 0666);
    if (chan == NULL) return ZEL_ERROR;
    Zel_ChannelSetOption(interp, chan, "-translation", "binary");
    char header[64];
    int length = snprintf(header, sizeof header, "P6\n%d %d\n255\n", blockPtr->width, blockPtr->height);
    int ok = Zel_ChannelWrite(chan, header, length) == length && WriteSamples(chan, blockPtr);
    return PhotoCloseWritten(interp, chan, fileName, ok);
}

/* Slot 0 of $Qv::QvimgphotoVtab; the start-up registers it first. */
Qv_PhotoFormat PhotoFormatPpm = {
    (char *)"PPM", PhotoPpmFileMatch, NULL, PhotoPpmFileRead, NULL, PhotoPpmFileWrite, NULL, NULL,
};
