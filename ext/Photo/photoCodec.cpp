/*
 * The coding work of the GIF, BMP, XPM and XBM photo formats that needs
 * nothing of the core, so that unit tests and fuzzers reach it directly:
 * the GIF LZW decoder (an image's data sub-blocks, already joined, into
 * the RGBA pixels of an area) and encoder (colour indices into data
 * sub-blocks), the unpacking of BMP rows through their colour map, the
 * XPM colour-line scanner with the choice of the key that suits a visual,
 * and the numbers of XPM and XBM text.
 */
#include <limits.h>
#include <string.h>
#include "photoInt.h"

/* ---- GIF: decoding ---- */

#define LZW_CODES 4096

/* The state of one image's decoding (one per call, on the stack of its
 * caller: nothing is kept between images). */
typedef struct GifLzw {
    const unsigned char *data; /* the joined sub-blocks */
    size_t size, at;           /* bytes, next byte */
    unsigned long bits;        /* bits not yet used, least significant first */
    int held;                  /* how many */
    int codeSize, clear, next, width;
    int prev;                  /* previous code; -1 right after a clear */
    int status;                /* GIF_* once decoding cannot go on */
    unsigned short prefix[LZW_CODES];
    unsigned short length[LZW_CODES];
    unsigned char suffix[LZW_CODES], first[LZW_CODES];
    unsigned char pending[LZW_CODES]; /* a string decoded past the end of the last request */
    int pendingAt, pendingEnd;
} GifLzw;

/* Empties the table: only the roots remain. */
static void LzwReset(GifLzw *z) {
    z->next = z->clear + 2;
    z->width = z->codeSize + 1;
    z->prev = -1;
}

static void LzwInit(GifLzw *z, const unsigned char *data, size_t size, int codeSize) {
    z->data = data;
    z->size = size;
    z->at = 0;
    z->bits = 0;
    z->held = 0;
    z->codeSize = codeSize;
    z->clear = 1 << codeSize;
    z->status = GIF_DONE;
    z->pendingAt = z->pendingEnd = 0;
    for (int c = 0; c < z->clear; c++) {
        z->prefix[c] = 0;
        z->length[c] = 1;
        z->suffix[c] = z->first[c] = (unsigned char)c;
    }
    LzwReset(z);
}

/* The next code, or -1 when the data ends first. */
static inline int LzwCode(GifLzw *z) {
    while (z->held < z->width) {
        if (z->at >= z->size) return -1;
        z->bits |= (unsigned long)z->data[z->at++] << z->held;
        z->held += 8;
    }
    int code = (int)(z->bits & ((1UL << z->width) - 1));
    z->bits >>= z->width;
    z->held -= z->width;
    return code;
}

/* Writes the string of a known code at p (its length bytes). */
static inline void LzwString(const GifLzw *z, int code, unsigned char *p) {
    unsigned char *q = p + z->length[code] - 1;
    while (code >= z->clear) {
        *q-- = z->suffix[code];
        code = z->prefix[code];
    }
    *q = (unsigned char)code;
}

/*
 * Decodes up to count values into out; the number decoded.  Fewer than
 * count means decoding ended: z->status tells why (an end code, the data
 * running out, a code that cannot be there).
 */
static int LzwRead(GifLzw *z, unsigned char *out, int count) {
    int n = 0;
    while (n < count && z->pendingAt < z->pendingEnd) out[n++] = z->pending[z->pendingAt++];
    while (n < count) {
        int code = LzwCode(z);
        if (code < 0) {
            z->status = GIF_SHORT;
            break;
        }
        if (code == z->clear) {
            LzwReset(z);
            continue;
        }
        if (code == z->clear + 1) {
            z->status = GIF_ENDED;
            break;
        }
        if (z->prev < 0) {
            if (code > z->clear) { /* the first code after a clear is a root */
                z->status = GIF_BAD;
                break;
            }
            out[n++] = (unsigned char)code;
            z->prev = code;
            continue;
        }
        if (code > z->next || (code == z->next && z->next >= LZW_CODES)) {
            z->status = GIF_BAD;
            break;
        }
        if (z->next < LZW_CODES) { /* the previous string and the first value of this one */
            int e = z->next++;
            z->prefix[e] = (unsigned short)z->prev;
            z->suffix[e] = code < e ? z->first[code] : z->first[z->prev];
            z->first[e] = z->first[z->prev];
            z->length[e] = (unsigned short)(z->length[z->prev] + 1);
            if (z->next == 1 << z->width && z->width < 12) z->width++;
        }
        z->prev = code;
        int length = z->length[code];
        if (length <= count - n) {
            LzwString(z, code, out + n);
            n += length;
        } else {
            LzwString(z, code, z->pending);
            int part = count - n;
            memcpy(out + n, z->pending, (size_t)part);
            n = count;
            z->pendingAt = part;
            z->pendingEnd = length;
        }
    }
    return n;
}

/* The row after row in an image of the given height, or -1 after the last:
 * interlaced rows come in four passes (every 8th from 0, every 8th from 4,
 * every 4th from 2, every 2nd from 1); a pass that would start past the
 * last row is left out. */
static int NextRow(int row, int height, int interlaced, int *pass) {
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    if (!interlaced) return row + 1 < height ? row + 1 : -1;
    row += step[*pass];
    while (row >= height) {
        if (++*pass == 4) return -1;
        row = start[*pass];
    }
    return row;
}

/*
 * Decodes an image from its joined data sub-blocks: the values of each
 * image row that lies in the area (srcX, srcY, width, height) are stored
 * as their 4-byte colour table entries in out (width x height x 4 bytes).
 * With out NULL the data is only checked.  GIF_DONE when every pixel was
 * decoded (what follows is not looked at), GIF_ENDED when an end code came
 * first (the rows decoded stay), GIF_SHORT or GIF_BAD when the data ends or
 * is corrupt inside the image.
 */
int PhotoGifDecode(const unsigned char *data, size_t size, const PhotoGifImage *image, unsigned char *out) {
    if (image->codeSize < 1 || image->codeSize > 8) return GIF_BAD;
    GifLzw *z = (GifLzw *)image->work;
    LzwInit(z, data, size, image->codeSize);
    unsigned char *line = image->line; /* imageWidth values */
    int rowsLeft = image->height;
    int pass = 0;
    for (int row = 0; row >= 0; row = NextRow(row, image->imageHeight, image->interlaced, &pass)) {
        int n = LzwRead(z, line, image->imageWidth);
        if (out != NULL && row >= image->srcY && row < image->srcY + image->height) {
            /* a row cut short keeps its part */
            int end = n < image->srcX + image->width ? n : image->srcX + image->width;
            unsigned char *p = out + ((size_t)(row - image->srcY) * image->width) * 4;
            for (int x = image->srcX; x < end; x++, p += 4) memcpy(p, image->colors[line[x]], 4);
            rowsLeft--;
        }
        if (n < image->imageWidth) return z->status;
        if (rowsLeft == 0 && !image->interlaced) return GIF_DONE; /* rows below the area are not needed */
    }
    return GIF_DONE;
}


/* ---- GIF: encoding ---- */

#define HASH_SLOTS 5003 /* a prime above 4096 */

/* The state of one encoding. */
typedef struct GifLzwOut {
    long keys[HASH_SLOTS];     /* prefix + (value << 12), or -1 for an empty slot */
    unsigned short codes[HASH_SLOTS];
    int initialWidth, width, maxCode, clear, next, clearFlag;
    unsigned long bits;
    int held;
    unsigned char block[256];  /* the sub-block being filled */
    int count;
    PhotoGifSubBlockProc *emit;
    void *emitData;
} GifLzwOut;

/* Writes the filled sub-block, when anything is in it. */
static void FlushBlock(GifLzwOut *e) {
    if (e->count == 0) return;
    unsigned char length = (unsigned char)e->count;
    (*e->emit)(e->emitData, &length, 1);
    (*e->emit)(e->emitData, e->block, e->count);
    e->count = 0;
}

static void PutByte(GifLzwOut *e, int byte) {
    e->block[e->count++] = (unsigned char)byte;
    if (e->count >= 254) FlushBlock(e);
}

/* Packs a code; after a clear the width starts again, else it grows when
 * the next free code no longer fits. */
static void Emit(GifLzwOut *e, int code) {
    e->bits |= (unsigned long)code << e->held;
    e->held += e->width;
    while (e->held >= 8) {
        PutByte(e, (int)(e->bits & 0xff));
        e->bits >>= 8;
        e->held -= 8;
    }
    if (e->clearFlag) {
        e->width = e->initialWidth;
        e->maxCode = (1 << e->width) - 1;
        e->clearFlag = 0;
    } else if (e->next > e->maxCode) {
        e->width++;
        e->maxCode = e->width == 12 ? LZW_CODES : (1 << e->width) - 1;
    }
    if (code == e->clear + 1) {
        if (e->held > 0) PutByte(e, (int)(e->bits & 0xff));
        e->bits = 0;
        e->held = 0;
        FlushBlock(e);
    }
}

static void ClearKeys(GifLzwOut *e) {
    for (int i = 0; i < HASH_SLOTS; i++) e->keys[i] = -1;
}

/*
 * Encodes count colour values (each below 2^(codeSize), count at least 1)
 * as GIF LZW data with the given minimum code size, handing data
 * sub-blocks of at most 254 bytes (a count byte, then the bytes) to emit;
 * the terminating empty sub-block is the caller's.  Strings are found
 * through a hash of 5003 slots; when the table is full the encoder emits
 * a clear code and starts over.  work is PhotoGifWorkSize() bytes.
 */
void PhotoGifEncode(const unsigned char *values, size_t count, int codeSize, void *work,
                    PhotoGifSubBlockProc *emit, void *emitData) {
    GifLzwOut *e = (GifLzwOut *)work;
    e->initialWidth = e->width = codeSize + 1;
    e->maxCode = (1 << e->width) - 1;
    e->clear = 1 << codeSize;
    e->next = e->clear + 2;
    e->clearFlag = 0;
    e->bits = 0;
    e->held = 0;
    e->count = 0;
    e->emit = emit;
    e->emitData = emitData;
    ClearKeys(e);
    int prefix = values[0];
    Emit(e, e->clear);
    for (size_t n = 1; n < count; n++) {
        int v = values[n];
        long key = prefix + ((long)v << 12);
        int slot = (v << 4) ^ prefix;
        if (e->keys[slot] == key) {
            prefix = e->codes[slot];
            continue;
        }
        if (e->keys[slot] >= 0) {
            int step = slot == 0 ? 1 : HASH_SLOTS - slot;
            int found = 0;
            do {
                slot -= step;
                if (slot < 0) slot += HASH_SLOTS;
                if (e->keys[slot] == key) {
                    prefix = e->codes[slot];
                    found = 1;
                    break;
                }
            } while (e->keys[slot] > 0);
            if (found) continue;
        }
        Emit(e, prefix);
        prefix = v;
        if (e->next < LZW_CODES) {
            e->codes[slot] = (unsigned short)e->next++;
            e->keys[slot] = key;
        } else {
            ClearKeys(e);
            e->next = e->clear + 2;
            e->clearFlag = 1;
            Emit(e, e->clear);
        }
    }
    Emit(e, prefix);
    Emit(e, e->clear + 1);
}

/* Bytes of the work area of a decoding (PhotoGifImage.work) or an
 * encoding: one size serves both. */
size_t PhotoGifWorkSize(void) { return sizeof(GifLzw) > sizeof(GifLzwOut) ? sizeof(GifLzw) : sizeof(GifLzwOut); }

/* ---- BMP ---- */

/*
 * Unpacks columns srcX .. srcX + width - 1 of a BMP row of 1, 4 or 8 bits
 * a pixel into blue, green, red triples through the colour map (256
 * entries of blue, green, red: values past the entries read stay black).
 */
void PhotoBmpUnpackRow(const unsigned char *row, int bits, const unsigned char *map, int srcX, int width,
                       unsigned char *out) {
    for (int c = srcX; c < srcX + width; c++, out += 3) {
        int v;
        if (bits == 1) v = (row[c >> 3] >> (7 - (c & 7))) & 1;
        else if (bits == 4) v = c & 1 ? row[c >> 1] & 15 : row[c >> 1] >> 4;
        else v = row[c];
        memcpy(out, map + 3 * v, 3);
    }
}

/* ---- XPM and XBM text ---- */

static inline int IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

/*
 * Reads an unsigned number at *textPtr (decimal, hexadecimal after "0x",
 * octal after a leading 0) and moves past it; numbers past limit read as
 * limit + 1.  The number of digits read (0: no number).
 */
int PhotoTextNumber(const char **textPtr, long limit, long *out) {
    const char *p = *textPtr;
    int base = 10, digits = 0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    long value = 0;
    for (;; p++) {
        int d;
        if (*p >= '0' && *p <= '9') d = *p - '0';
        else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
        else break;
        if (d >= base) break;
        digits++;
        value = value > limit ? limit + 1 : value * base + d;
    }
    *out = value > limit ? limit + 1 : value;
    *textPtr = p;
    return digits;
}

/* The colour key that suits a visual: on a grey one "m" at depth 1, "g4"
 * at depth 4, "g" from 5 (none at 2 and 3: the fallback serves); on a
 * colour one "c". */
const char *PhotoXpmVisualKey(int grey, int depth) {
    if (!grey) return "c";
    return depth <= 1 ? "m" : depth == 4 ? "g4" : depth >= 5 ? "g" : NULL;
}

/* Past the white space, or the word, at p (not beyond end). */
static const char *SkipBlanksTo(const char *p, const char *end) {
    while (p < end && IsBlank((unsigned char)*p)) p++;
    return p;
}
static const char *SkipWordTo(const char *p, const char *end) {
    while (p < end && !IsBlank((unsigned char)*p)) p++;
    return p;
}

/* Is text [0, n) one of the keys? */
static int IsKey(const char *p, const char *end) {
    static const char *const keys[] = {"m", "g4", "g", "c", "s"};
    for (const char *k : keys) {
        size_t n = strlen(k);
        if ((size_t)(end - p) > n && strncmp(p, k, n) == 0 && IsBlank((unsigned char)p[n])) return (int)n;
    }
    return 0;
}

/*
 * Scans the key and value pairs of a colour line from text up to end
 * (after the pixel code; a double quote ends it too) for the value of
 * key want (NULL: none suits); the first other key but "s" with a value
 * is the fallback.  A value is the words up to the next word that is a
 * key, or to the end: a colour name of several words ("light blue")
 * keeps the blanks between them, not those after it.  Stores the value's
 * start and length and answers 1, or answers 0 when there is none.
 */
int PhotoXpmColorValue(const char *text, const char *end, const char *want, const char **valuePtr, int *lengthPtr) {
    const char *quote = (const char *)memchr(text, '"', (size_t)(end - text));
    if (quote != NULL) end = quote;
    const char *fallback = NULL;
    int fallbackLength = 0;
    const char *p = SkipBlanksTo(text, end);
    while (p < end) {
        int keyLength = IsKey(p, end);
        if (keyLength == 0) { /* a word before any key: passed over */
            p = SkipBlanksTo(SkipWordTo(p, end), end);
            continue;
        }
        const char *key = p;
        p = SkipBlanksTo(p + keyLength, end);
        const char *value = p, *valueEnd = p;
        while (p < end && !IsKey(p, end)) {
            valueEnd = p = SkipWordTo(p, end);
            p = SkipBlanksTo(p, end);
        }
        int length = (int)(valueEnd - value);
        if (length == 0) continue;
        if (want != NULL && (size_t)keyLength == strlen(want) && strncmp(key, want, (size_t)keyLength) == 0) {
            *valuePtr = value;
            *lengthPtr = length;
            return 1;
        }
        if (fallback == NULL && *key != 's') fallback = value, fallbackLength = length;
    }
    if (fallback == NULL) return 0;
    *valuePtr = fallback;
    *lengthPtr = fallbackLength;
    return 1;
}
