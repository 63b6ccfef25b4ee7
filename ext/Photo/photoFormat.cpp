/*
 * Photo file formats and their byte-level I/O: the module's own list of
 * format records (the newest first), the lookups that find the format of
 * a file or of a -data value, byte sources over -data text (raw or
 * Base64), file streams and channels, the Base64 sink over a dynamic
 * string (lines of 72 characters), and the masked put that stores only the
 * opaque runs of a block with alpha.
 */
#include <errno.h>
#include <limits.h>
#include <string.h>
#include <strings.h>
#include "qvLang.h"
#include "photoInt.h"
#include "qvVtabCalls.h"

Qv_PhotoFormat *PhotoFormatList; /* newest first */

static const char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/* Puts a copy of the record (and of its name) in front of the list; no
 * check for a format of the same name, so the newest is found first. */
void Qv_RegisterPhotoFormat(Qv_PhotoFormat *formatPtr) {
    Qv_PhotoFormat *copy = (Qv_PhotoFormat *)Zel_MemAlloc(sizeof(Qv_PhotoFormat));
    *copy = *formatPtr;
    size_t length = strlen(formatPtr->name);
    copy->name = (char *)Zel_MemAlloc((long)length + 1);
    memcpy(copy->name, formatPtr->name, length + 1);
    copy->nextPtr = PhotoFormatList;
    PhotoFormatList = copy;
}

/* Does the format's name, compared case-insensitively over its own
 * length, begin the given name ("GIF" matches "gif89")? */
int PhotoFormatNameMatches(const Qv_PhotoFormat *f, const char *name) {
    return strncasecmp(name, f->name, strlen(f->name)) == 0;
}

/* Fails a lookup with a message of three parts. */
static int LookupFailed(LangInterp *interp, const char *before, const char *name, const char *after) {
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, before, name, after, NULL);
    return ZEL_ERROR;
}

/* Does a lookup try format f?  With a format name only formats of that
 * name are tried; one of them without a match procedure fails the lookup
 * (-1, with the message) and counts as named. */
static int Tried(LangInterp *interp, const Qv_PhotoFormat *f, const char *name, int canMatch, const char *option,
                 int *named) {
    if (name != NULL) {
        if (!PhotoFormatNameMatches(f, name)) return 0;
        *named = 1;
        if (!canMatch) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, option, " option isn't supported for ", f->name, " images", NULL);
            return -1;
        }
    }
    return canMatch;
}

/*
 * Finds the format of an open file: the first (with -format, the first of
 * that name) whose match procedure recognises it.  Each try starts at the
 * file's first byte, and so does the read that follows; a file that
 * cannot seek back to its start cannot be tried.  0 with the format and
 * its size (each at least 1), or 1 with the message.
 */
int PhotoFindFileFormat(LangInterp *interp, Zel_Channel chan, Arg fileName, Arg format,
                        Qv_PhotoFormat **formatPtr, int *widthPtr, int *heightPtr) {
    const char *name = Qv_PhotoFormatName(interp, format);
    int named = 0;
    for (Qv_PhotoFormat *f = PhotoFormatList; f != NULL; f = f->nextPtr) {
        int tried = Tried(interp, f, name, f->fileMatchProc != NULL, "-file", &named);
        if (tried < 0) return ZEL_ERROR;
        if (!tried) continue;
        if (Zel_ChannelSeek(chan, 0, SEEK_SET) < 0) break;
        int width = 0, height = 0;
        if (!(*f->fileMatchProc)(interp, chan, fileName, format, &width, &height)) continue;
        if (Zel_ChannelSeek(chan, 0, SEEK_SET) < 0) break;
        *formatPtr = f;
        *widthPtr = width < 1 ? 1 : width;
        *heightPtr = height < 1 ? 1 : height;
        return ZEL_OK;
    }
    if (name == NULL || named)
        return LookupFailed(interp, "couldn't recognize data in image file \"", LangValueToString(fileName), "\"");
    return LookupFailed(interp, "image file format \"", name, "\" is not supported");
}

/* Finds the format of a -data value, as for files; only formats that can
 * both match and read strings are tried. */
int PhotoFindStringFormat(LangInterp *interp, Arg data, Arg format, Qv_PhotoFormat **formatPtr, int *widthPtr,
                          int *heightPtr) {
    const char *name = Qv_PhotoFormatName(interp, format);
    int named = 0;
    for (Qv_PhotoFormat *f = PhotoFormatList; f != NULL; f = f->nextPtr) {
        int tried = Tried(interp, f, name, f->stringMatchProc != NULL, "-data", &named);
        if (tried < 0) return ZEL_ERROR;
        if (!tried || f->stringReadProc == NULL) continue;
        int width = 0, height = 0;
        if (!(*f->stringMatchProc)(interp, data, format, &width, &height)) continue;
        *formatPtr = f;
        *widthPtr = width;
        *heightPtr = height;
        return ZEL_OK;
    }
    if (name == NULL || named) return LookupFailed(interp, "couldn't recognize image data", "", "");
    return LookupFailed(interp, "image format \"", name, "\" is not supported");
}

/* ---- sources ---- */

/*
 * A source over a -data value: raw text when it starts with the format's
 * first magic byte, Base64 when (after white space) it starts with the
 * character that encodes that byte's top six bits.  1, or 0 (state end)
 * when it is neither.
 */
int ImgSourceInit(Arg data, int firstByte, ImgIoHandle *handle) {
    int length;
    handle->buffer = NULL;
    handle->data.text = Zel_ValueGetString(data, &length);
    handle->count = length;
    handle->accumulator = 0;
    if (length > 0 && (unsigned char)handle->data.text[0] == (firstByte & 0xff)) {
        handle->state = IMG_STRING;
        return 1;
    }
    while (handle->count > 0 && ImgBase64Value(*handle->data.text) == IMG_SPACE) handle->data.text++, handle->count--;
    if (handle->count > 0 && *handle->data.text == base64Alphabet[(firstByte & 0xff) >> 2]) {
        handle->state = 0;
        return 1;
    }
    handle->state = IMG_DONE;
    return 0;
}

/* The next 6-bit value of Base64 text, white space skipped; IMG_DONE at
 * the end, padding, NUL or an invalid character. */
static int NextBase64Value(ImgIoHandle *handle) {
    while (handle->count > 0) {
        int v = ImgBase64Value(*handle->data.text++);
        handle->count--;
        if (v == IMG_SPACE) continue;
        return v < 64 ? v : IMG_DONE;
    }
    return IMG_DONE;
}

/* The next byte of a source (0..255), or IMG_DONE. */
int ImgSourceGetByte(ImgIoHandle *handle) {
    switch (handle->state) {
    case IMG_DONE: return IMG_DONE;
    case IMG_STRING:
        if (handle->count <= 0) {
            handle->state = IMG_DONE;
            return IMG_DONE;
        }
        handle->count--;
        return (unsigned char)*handle->data.text++;
    case IMG_FILE:
    case IMG_CHAN: {
        char c;
        if (Zel_ChannelRead(handle->data.channel, &c, 1) != 1) {
            handle->state = IMG_DONE;
            return IMG_DONE;
        }
        return (unsigned char)c;
    }
    default: break;
    }
    for (;;) { /* Base64: four characters make three bytes */
        int v = NextBase64Value(handle);
        if (v == IMG_DONE) {
            handle->state = IMG_DONE;
            return IMG_DONE;
        }
        int result;
        switch (handle->state) {
        case 0:
            handle->accumulator = v << 2;
            handle->state = 1;
            continue;
        case 1:
            result = handle->accumulator | (v >> 4);
            handle->accumulator = (v & 15) << 4;
            handle->state = 2;
            return result;
        case 2:
            result = handle->accumulator | (v >> 2);
            handle->accumulator = (v & 3) << 6;
            handle->state = 3;
            return result;
        default:
            handle->state = 0;
            return handle->accumulator | v;
        }
    }
}

/* Reads up to count bytes; the number placed in the buffer. */
int ImgSourceRead(ImgIoHandle *handle, char *buffer, int count) {
    if (count <= 0) return 0;
    switch (handle->state) {
    case IMG_FILE:
    case IMG_CHAN: return Zel_ChannelRead(handle->data.channel, buffer, count);
    case IMG_STRING: {
        int n = handle->count < count ? (int)handle->count : count;
        memcpy(buffer, handle->data.text, (size_t)n);
        handle->data.text += n;
        handle->count -= n;
        return n;
    }
    default: break;
    }
    int n = 0;
    while (n < count) {
        int c = ImgSourceGetByte(handle);
        if (c == IMG_DONE) break;
        buffer[n++] = (char)c;
    }
    return n;
}

/* ---- the Base64 sink ---- */

/* A Base64 sink over a dynamic string. */
void ImgSinkInit(ZelDynString *buffer, ImgIoHandle *handle) {
    Zel_DynStringSetLength(buffer, 1024);
    handle->buffer = buffer;
    handle->data.text = Zel_DynStringValue(buffer);
    handle->state = 0;
    handle->accumulator = 0;
    handle->count = 0;
}

/* Makes room for need more bytes after the position, growing the string
 * ahead of need (slack of 5120 bytes) and keeping the position's offset. */
static void SinkRoom(ImgIoHandle *handle, long need) {
    const char *start = Zel_DynStringValue(handle->buffer);
    long used = handle->data.text - start;
    long length = Zel_DynStringLength(handle->buffer);
    if (length > used + need + 1024) return;
    length = used + need + 5120 > 2 * length ? used + need + 5120 : 2 * length; /* bytes put one by one: no quadratic growth */
    Zel_DynStringSetLength(handle->buffer, (int)length);
    handle->data.text = Zel_DynStringValue(handle->buffer) + used;
}

/* Writes one character at the sink's position (room was made). */
static void SinkChar(ImgIoHandle *handle, char c) { *(char *)handle->data.text++ = c; }

/*
 * Puts one byte (or, with IMG_DONE, flushes a Base64 sink: the last group
 * padded with "=", the string cut to what was written).  The byte, or
 * IMG_DONE.  A file stream or channel gets the byte written; the end mark
 * does nothing there.
 */
int ImgSinkPutByte(int c, ImgIoHandle *handle) {
    if (handle->state == IMG_FILE || handle->state == IMG_CHAN) {
        if (c == IMG_DONE) return IMG_DONE;
        char byte = (char)c;
        return Zel_ChannelWrite(handle->data.channel, &byte, 1) == 1 ? (c & 0xff) : IMG_DONE;
    }
    SinkRoom(handle, 8);
    if (c == IMG_DONE) {
        if (handle->state == 1) {
            SinkChar(handle, base64Alphabet[(handle->accumulator & 3) << 4]);
            SinkChar(handle, '=');
            SinkChar(handle, '=');
        } else if (handle->state == 2) {
            SinkChar(handle, base64Alphabet[(handle->accumulator << 2) & 63]);
            SinkChar(handle, '=');
        }
        Zel_DynStringSetLength(handle->buffer, (int)(handle->data.text - Zel_DynStringValue(handle->buffer)));
        return IMG_DONE;
    }
    c &= 0xff;
    int v;
    switch (handle->state) {
    case 0:
        SinkChar(handle, base64Alphabet[c >> 2]);
        handle->accumulator = c;
        handle->state = 1;
        break;
    case 1:
        v = c | (handle->accumulator << 8);
        SinkChar(handle, base64Alphabet[(v >> 4) & 63]);
        handle->accumulator = v;
        handle->state = 2;
        break;
    default:
        v = c | (handle->accumulator << 8);
        SinkChar(handle, base64Alphabet[(v >> 6) & 63]);
        SinkChar(handle, base64Alphabet[v & 63]);
        handle->accumulator = v;
        handle->state = 0;
        break;
    }
    if (handle->count++ > 52) {
        SinkChar(handle, '\n');
        handle->count = 0;
    }
    return c;
}

/* Writes count bytes; the number handled. */
int ImgSinkWrite(ImgIoHandle *handle, const char *bytes, int count) {
    if (handle->state == IMG_FILE || handle->state == IMG_CHAN)
        return count > 0 ? Zel_ChannelWrite(handle->data.channel, bytes, count) : 0;
    if (count <= 0) return 0;
    SinkRoom(handle, (long)count / 52 + count + count / 3);
    int n = 0;
    while (n < count && ImgSinkPutByte((unsigned char)bytes[n], handle) != IMG_DONE) n++;
    return n;
}

/* ---- the masked put ---- */

/* The alpha byte of a block for the masked put, or -1 for none. */
static int MaskAlpha(const Qv_PhotoBlock *b) {
    int a = b->offset[3];
    if (a < 0 || a >= b->pixelSize) {
        a = b->offset[0];
        if (b->offset[1] > a) a = b->offset[1];
        if (b->offset[2] > a) a = b->offset[2];
        a++;
        if (a >= b->pixelSize) return -1;
    }
    return a == b->offset[0] || a == b->offset[1] || a == b->offset[2] ? -1 : a;
}

/*
 * Stores a block with transparency: each run of pixels with alpha above 0
 * goes in one put (which stores its fully opaque pixels).  The block must
 * hold width x height pixels; it is not repeated, and the area is cut to
 * it.  Returns 0.
 */
int ImgPutMaskedBlock(Qv_PhotoHandle handle, Qv_PhotoBlock *blockPtr, int x, int y, int width, int height) {
    int a = MaskAlpha(blockPtr);
    if (a < 0) {
        Qv_PhotoPutBlock(handle, blockPtr, x, y, width, height);
        return 0;
    }
    if (width > blockPtr->width) width = blockPtr->width;
    if (height > blockPtr->height) height = blockPtr->height;
    unsigned char *pixels = blockPtr->pixelPtr;
    for (int r = 0; r < height; r++) {
        const unsigned char *row = pixels + (long)r * blockPtr->pitch;
        for (int c = 0; c < width;) {
            if (row[(long)c * blockPtr->pixelSize + a] == 0) {
                c++;
                continue;
            }
            int start = c;
            while (c < width && row[(long)c * blockPtr->pixelSize + a] != 0) c++;
            blockPtr->pixelPtr = (unsigned char *)row + (long)start * blockPtr->pixelSize;
            Qv_PhotoPutBlock(handle, blockPtr, x + start, y + r, c - start, 1);
        }
    }
    blockPtr->pixelPtr = pixels;
    return 0;
}

/* ---- what the format units share ---- */

/* Fails a read or write with "<before>name<after>"; ZEL_ERROR. */
int PhotoFormatFailed(LangInterp *interp, const char *before, const char *name, const char *after) {
    return LookupFailed(interp, before, name, after);
}

/* An integer argument: a number an int holds (a fraction is cut); one past
 * the int range, infinite or not a number is refused with the engine's
 * message instead of wrapped.  0, or 1 with the message. */
int PhotoArgToInt(LangInterp *interp, Arg value, int *out) {
    double real;
    *out = 0;
    if (Zel_ArgToDouble(interp, value, &real) != ZEL_OK) return ZEL_ERROR;
    if (!(real > (double)INT_MIN - 1.0 && real < (double)INT_MAX + 1.0)) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "integer \"", LangValueToString(value), "\" is out of range", NULL);
        return ZEL_ERROR;
    }
    return Zel_ArgToInt(interp, value, out);
}

/* Fails a write with "error writing \"name\": " and the system's text. */
int PhotoWriteFailed(LangInterp *interp, const char *fileName) {
    PhotoFormatFailed(interp, "error writing \"", fileName, "\": ");
    Zel_AppendToResult(interp, Zel_ErrnoMessage(interp), NULL);
    return ZEL_ERROR;
}

/* A source over a channel a format was given. */
void PhotoChannelSource(Zel_Channel chan, ImgIoHandle *handle) {
    memset(handle, 0, sizeof *handle);
    handle->data.channel = chan;
    handle->state = IMG_CHAN;
}

/*
 * Opens a file for a writer in binary mode.  The channel, or NULL with
 * the message "<fileName>: " and mode's text: NULL for the system's text
 * of the failure.
 */
Zel_Channel PhotoOpenForWriting(LangInterp *interp, const char *fileName, const char *failure) {
    Zel_Channel chan = Zel_ChannelOpen(NULL, fileName, "wb", 0666);
    if (chan != NULL) return chan;
    PhotoFormatFailed(interp, fileName, ": ", failure != NULL ? failure : Zel_ErrnoMessage(interp));
    return NULL;
}

/* Closes what a writer wrote; ok is 0 when a write failed.  ZEL_OK, or
 * ZEL_ERROR with "error writing ..." when a write or the close failed. */
int PhotoCloseWritten(LangInterp *interp, Zel_Channel chan, const char *fileName, int ok) {
    int savedErrno = errno;
    if (Zel_ChannelClose(interp, chan) != 0 && ok) {
        ok = 0;
        savedErrno = errno;
    }
    if (ok) return ZEL_OK;
    errno = savedErrno;
    return PhotoWriteFailed(interp, fileName);
}

/* The name of the array or bitmap a file holds: its last part after any
 * "/", "\\" or ":", up to its first ".", copied into buffer (cut to
 * size - 1 bytes). */
const char *PhotoArrayName(const char *fileName, char *buffer, size_t size) {
    const char *start = fileName;
    for (const char *p = fileName; *p != '\0'; p++)
        if (*p == '/' || *p == '\\' || *p == ':') start = p + 1;
    size_t n = strcspn(start, ".");
    if (n >= size) n = size - 1;
    memcpy(buffer, start, n);
    buffer[n] = '\0';
    return buffer;
}

/* A text source over an open channel (chan non-NULL) or a -data value's
 * text. */
void PhotoTextInit(PhotoText *t, Zel_Channel chan, Arg data) {
    t->chan = chan;
    t->at = t->end = 0;
    if (chan != NULL) return;
    int length;
    t->text = Zel_ValueGetString(data, &length);
    t->left = length;
}

/* Refills a text source's chunk; the next byte, or EOF at the end (of
 * the channel, the value, or at a NUL of the value). */
int PhotoTextRefill(PhotoText *t) {
    if (t->chan != NULL) {
        int n = Zel_ChannelRead(t->chan, t->chunk, (int)sizeof t->chunk);
        t->at = 0;
        t->end = n > 0 ? n : 0;
    } else {
        long n = t->left < (long)sizeof t->chunk ? t->left : (long)sizeof t->chunk;
        const char *nul = n > 0 ? (const char *)memchr(t->text, '\0', (size_t)n) : NULL;
        if (nul != NULL) n = t->left = nul - t->text;
        if (n > 0) memcpy(t->chunk, t->text, (size_t)n);
        t->text += n;
        t->left -= n;
        t->at = 0;
        t->end = (int)n;
    }
    return t->at < t->end ? (unsigned char)t->chunk[t->at++] : EOF;
}

/* Writes text to a text sink. */
void PhotoPutText(PhotoTextSink *k, const char *text, size_t length) {
    if (k->chan == NULL) Zel_DynStringAppend(k->ds, text, (int)length);
    else if (k->ok && length > 0 && Zel_ChannelWrite(k->chan, text, (int)length) != (int)length) k->ok = 0;
}
