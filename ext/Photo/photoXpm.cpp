/*
 * The photo format "XPM": XPM version 3 text (an array of quoted
 * strings: the values string, a string per colour, a string per row) is
 * read from files and -data values (plain text), each colour by the key
 * that suits the main window's visual, "None" transparent; photos are
 * written as XPM text with pixel codes over a 64-character alphabet, as
 * many characters a pixel as the colours need, transparent pixels coded
 * by blanks ("s None c None").  Comments are passed over wherever they
 * stand outside a string ("/ *" inside a string is a pixel code); lines
 * of any length are read whole.
 */
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include "qvLang.h"
#include "photoInt.h"
#include "qvVtabCalls.h"

#define XPM_LIMIT (1L << 30) /* header numbers past it read as one more */

/* The text being read, its current line and where in it the scan is. */
typedef struct XpmSource {
    PhotoText text;
    char *line;                /* NUL-terminated, grown as needed */
    size_t room, length;
    size_t at;                 /* the scan goes on here; length: at the next line */
    int inComment;             /* a comment opened and not yet closed */
} XpmSource;

/* Reads the next line (its line feed dropped), or its first limit bytes
 * when it is longer: the rest is the next line then, and a source with no
 * line feed at all (/dev/zero) is not read for ever.  The scan starts at
 * its beginning.  0 at the end of the text. */
static int GetLongLine(XpmSource *s, size_t limit) {
    int c = PhotoTextByte(&s->text);
    if (c == EOF) return 0;
    s->length = s->at = 0;
    for (; c != EOF && c != '\n'; c = s->length < limit ? PhotoTextByte(&s->text) : '\n') {
        if (s->length + 2 > s->room) {
            s->room = s->room * 2 + 256;
            s->line = (char *)Zel_MemRealloc(s->line, (long)s->room);
        }
        s->line[s->length++] = (char)c;
    }
    if (s->line == NULL) s->line = (char *)Zel_MemAlloc(s->room = 256);
    s->line[s->length] = '\0';
    return 1;
}

/* Reads the next line whole. */
static int GetLine(XpmSource *s) { return GetLongLine(s, (size_t)-1); }

/*
 * The text of the next quoted string outside comments, from where the
 * scan is on, and its end (the closing quote, or the line's end when the
 * line ends first); the scan goes on after it.  Comments may run over
 * several lines.  NULL at the end of the text.
 */
static const char *NextString(XpmSource *s, const char **endPtr) {
    for (;;) {
        char *p = s->line + s->at, *stop = s->line + s->length;
        while (p < stop) {
            if (s->inComment) {
                if (p[0] == '*' && p[1] == '/') s->inComment = 0, p++;
            } else if (p[0] == '/' && p[1] == '*') {
                s->inComment = 1, p++;
            } else if (*p == '"') {
                const char *start = p + 1, *close = (const char *)memchr(start, '"', (size_t)(stop - start));
                *endPtr = close != NULL ? close : stop;
                s->at = (size_t)((close != NULL ? close + 1 : stop) - s->line);
                return start;
            }
            p++;
        }
        if (!GetLine(s)) return NULL;
    }
}

static const char *SkipBlanks(const char *p) {
    while (*p == ' ' || *p == '\t' || *p == '\r') p++;
    return p;
}

/* Reads the header: "/ * XPM" first, then the values in the first string
 * after the "{".  1 with the four values (missing ones 0), or 0. */
static int PhotoXpmHeader(XpmSource *s, long values[4]) {
    /* binary data tried as XPM may have no line feed for long */
    if (!GetLongLine(s, 4096) || strncmp(SkipBlanks(s->line), "/* XPM", 6) != 0) return 0;
    const char *p = strchr(s->line, '{');
    while (p == NULL) {
        if (!GetLine(s)) return 0;
        p = strchr(s->line, '{');
    }
    s->at = (size_t)(p + 1 - s->line);
    s->inComment = 0;
    const char *end;
    p = NextString(s, &end);
    if (p == NULL) return 0;
    for (int i = 0; i < 4; i++) {
        values[i] = 0;
        p = SkipBlanks(p);
        if (p < end) PhotoTextNumber(&p, XPM_LIMIT, &values[i]);
    }
    return 1;
}

static void SourceInit(XpmSource *s, Zel_Channel chan, Arg data) {
    PhotoTextInit(&s->text, chan, data);
    s->line = NULL;
    s->room = s->length = s->at = 0;
    s->inComment = 0;
}

static int Match(Zel_Channel chan, Arg data, int *widthPtr, int *heightPtr) {
    XpmSource s;
    long v[4];
    SourceInit(&s, chan, data);
    int ok = PhotoXpmHeader(&s, v);
    Zel_MemFree(s.line);
    if (!ok) return 0;
    *widthPtr = (int)v[0];
    *heightPtr = (int)v[1];
    return 1;
}

static int PhotoXpmFileMatch(LangInterp *, Zel_Channel chan, Arg, Arg, int *widthPtr, int *heightPtr) {
    return Match(chan, NULL, widthPtr, heightPtr);
}

static int PhotoXpmStringMatch(LangInterp *, Arg data, Arg, int *widthPtr, int *heightPtr) {
    return Match(NULL, data, widthPtr, heightPtr);
}

/* ---- the colour table: packed pixel codes to RGBA words ---- */

typedef struct XpmColors {
    unsigned long *keys;       /* 0 marks an empty slot: packed keys have bit 32 set */
    unsigned *pixels;
    size_t slots, used;
} XpmColors;

static inline size_t Slot(unsigned long key, size_t slots) { return (key * 0x9E3779B97F4A7C15UL) >> 40 & (slots - 1); }

static void ColorsPut(XpmColors *t, unsigned long key, unsigned pixel) {
    if (2 * (t->used + 1) > t->slots) { /* rehash into twice the slots */
        XpmColors bigger = {NULL, NULL, t->slots ? 2 * t->slots : 64, 0};
        bigger.keys = (unsigned long *)Zel_MemAlloc((long)(bigger.slots * sizeof(unsigned long)));
        bigger.pixels = (unsigned *)Zel_MemAlloc((long)(bigger.slots * sizeof(unsigned)));
        for (size_t i = 0; i < t->slots; i++)
            if (t->keys[i] != 0) ColorsPut(&bigger, t->keys[i], t->pixels[i]);
        Zel_MemFree(t->keys);
        Zel_MemFree(t->pixels);
        *t = bigger;
    }
    size_t i = Slot(key, t->slots);
    while (t->keys[i] != 0 && t->keys[i] != key) i = (i + 1) & (t->slots - 1);
    if (t->keys[i] == 0) t->used++;
    t->keys[i] = key;
    t->pixels[i] = pixel;
}

/* The pixel of a code; 0 (transparent) for a code not in the table. */
static inline unsigned ColorsGet(const XpmColors *t, unsigned long key) {
    if (t->slots == 0) return 0;
    for (size_t i = Slot(key, t->slots); t->keys[i] != 0; i = (i + 1) & (t->slots - 1))
        if (t->keys[i] == key) return t->pixels[i];
    return 0;
}

/* The code of cpp characters at p packed into a word (never 0). */
static inline unsigned long PackCode(const char *p, int cpp) {
    unsigned long key = 0;
    for (int i = 0; i < cpp; i++) key = key << 8 | (unsigned char)p[i];
    return key | 1UL << 32;
}

/* The RGBA word (as bytes in memory) of a colour value; "None" is
 * transparent, a value that does not parse opaque black. */
static unsigned ValuePixel(QvWindow *win, const char *value, int length) {
    char text[256];
    if (length >= (int)sizeof text) length = (int)sizeof text - 1;
    memcpy(text, value, (size_t)length);
    text[length] = '\0';
    if (strcasecmp(text, "none") == 0) return 0;
    unsigned char rgba[4] = {0, 0, 0, 255};
    XColor color;
    if (length > 0 && XParseColor(win->display, win->atts.colormap, text, &color)) {
        rgba[0] = (unsigned char)(color.red >> 8);
        rgba[1] = (unsigned char)(color.green >> 8);
        rgba[2] = (unsigned char)(color.blue >> 8);
    }
    unsigned pixel;
    memcpy(&pixel, rgba, 4);
    return pixel;
}

/* Fails a read with "error reading XPM image file \"name\": why". */
static int ReadFailed(LangInterp *interp, const char *name, const char *why) {
    PhotoFormatFailed(interp, "error reading XPM image file \"", name, "\": ");
    Zel_AppendToResult(interp, why, NULL);
    return ZEL_ERROR;
}

/* Reads count colour lines into the table.  0, or 1 with the message. */
static int ReadColors(LangInterp *interp, XpmSource *s, const char *name, long count, int cpp, XpmColors *t) {
    QvWindow *win = Lang_InterpMainWindow(interp);
    int grey = win->visual->c_class == StaticGray || win->visual->c_class == GrayScale;
    const char *want = PhotoXpmVisualKey(grey, win->depth);
    for (long n = 0; n < count; n++) {
        const char *end, *p = NextString(s, &end);
        if (p == NULL) return ReadFailed(interp, name, "not enough data");
        if (end - p < cpp) return ReadFailed(interp, name, "a color line is shorter than its code");
        const char *value;
        int length;
        unsigned pixel = PhotoXpmColorValue(p + cpp, end, want, &value, &length) ? ValuePixel(win, value, length)
                                                                               : ValuePixel(win, "", 0);
        ColorsPut(t, PackCode(p, cpp), pixel);
    }
    return ZEL_OK;
}

/* Reads the rows of the area, storing each row's opaque runs.  0, or 1
 * with the message (the rows before stay). */
static int ReadRows(LangInterp *interp, XpmSource *s, const char *name, const XpmColors *t, int cpp,
                    Qv_PhotoHandle photo, int destX, int destY, int width, int height, int srcX, int srcY) {
    unsigned *row = (unsigned *)Zel_MemAlloc(4L * width);
    Qv_PhotoBlock block = {(unsigned char *)row, width, 1, 4 * width, 4, {0, 1, 2, 3}};
    int status = ZEL_OK;
    for (long r = 0; r < (long)srcY + height; r++) {
        const char *end, *p = NextString(s, &end);
        if (p == NULL) {
            status = ReadFailed(interp, name, "not enough data");
            break;
        }
        if (r < srcY) continue;
        p += (long)srcX * cpp;
        for (int x = 0; x < width; x++, p += cpp) row[x] = end - p >= cpp ? ColorsGet(t, PackCode(p, cpp)) : 0;
        ImgPutMaskedBlock(photo, &block, destX, destY + (int)(r - srcY), width, 1);
    }
    Zel_MemFree(row);
    return status;
}

/*
 * Reads the rectangle (srcX, srcY, width, height) of XPM text, cut to
 * it, into the photo at (destX, destY); transparent pixels leave the
 * photo's as they were.  0, or 1 with the message.
 */
static int PhotoXpmRead(LangInterp *interp, XpmSource *s, const char *name, Qv_PhotoHandle photo, int destX,
                        int destY, int width, int height, int srcX, int srcY) {
    long v[4];
    if (!PhotoXpmHeader(s, v))
        return PhotoFormatFailed(interp, "couldn't read raw XPM header from file \"", name, "\"");
    if (v[0] <= 0 || v[1] <= 0) return PhotoFormatFailed(interp, "XPM image file \"", name, "\" has dimension(s) <= 0");
    if (v[3] < 1 || v[3] > 4)
        return PhotoFormatFailed(interp, "XPM image file \"", name,
                                 "\" has invalid byte size (should be 1, 2, 3 or 4)");
    if (srcX < 0 || srcY < 0 || srcX >= v[0] || srcY >= v[1]) return ZEL_OK;
    if (width > v[0] - srcX) width = (int)(v[0] - srcX);
    if (height > v[1] - srcY) height = (int)(v[1] - srcY);
    if (width <= 0 || height <= 0) return ZEL_OK;
    if (PhotoSizeCheck(interp, (long)destX + width, (long)destY + height) != ZEL_OK) return ZEL_ERROR;
    XpmColors t = {NULL, NULL, 0, 0};
    int status = ReadColors(interp, s, name, v[2], (int)v[3], &t);
    if (status == ZEL_OK) {
        Qv_PhotoGrow(photo, destX + width, destY + height);
        status = ReadRows(interp, s, name, &t, (int)v[3], photo, destX, destY, width, height, srcX, srcY);
    }
    Zel_MemFree(t.keys);
    Zel_MemFree(t.pixels);
    return status;
}

static int PhotoXpmFileRead(LangInterp *interp, Zel_Channel chan, Arg fileName, Arg, Qv_PhotoHandle photo,
                            int destX, int destY, int width, int height, int srcX, int srcY) {
    XpmSource s;
    SourceInit(&s, chan, NULL);
    int status = PhotoXpmRead(interp, &s, LangValueToString(fileName), photo, destX, destY, width, height, srcX, srcY);
    Zel_MemFree(s.line);
    return status;
}

static int PhotoXpmStringRead(LangInterp *interp, Arg data, Arg, Qv_PhotoHandle photo, int destX, int destY,
                              int width, int height, int srcX, int srcY) {
    XpmSource s;
    SourceInit(&s, NULL, data);
    int status = PhotoXpmRead(interp, &s, "", photo, destX, destY, width, height, srcX, srcY);
    Zel_MemFree(s.line);
    return status;
}

/* ---- writing ---- */

static const char xpmAlphabet[] = ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

/* Writes the code of colour n (k characters). */
static void CodeOf(long n, int k, char *code) {
    for (int i = 0; i < k; i++, n /= 64) code[i] = xpmAlphabet[n % 64];
}

/* The distinct colours of a block, and each pixel's. */
typedef struct XpmPalette {
    unsigned long *keys;       /* red | green << 8 | blue << 16, bit 32 set: in the order first met */
    long count;
    unsigned *numbers;         /* a pixel's colour: its index in keys + 1; 0 transparent */
    unsigned *codes;           /* the code number of each colour */
} XpmPalette;

/* Collects the colours of the pixels that are not transparent (alpha
 * byte 0); the caller frees the palette's arrays. */
static void CollectColors(const Qv_PhotoBlock *b, int alpha, XpmPalette *pal) {
    const int *o = b->offset;
    XpmColors t = {NULL, NULL, 0, 0}; /* key to index + 1 */
    long room = 64;
    pal->keys = (unsigned long *)Zel_MemAlloc(room * (long)sizeof(unsigned long));
    pal->count = 0;
    pal->numbers = (unsigned *)Zel_MemAlloc((long)((size_t)b->width * b->height * sizeof(unsigned) + 1));
    for (int y = 0; y < b->height; y++) {
        const unsigned char *p = b->pixelPtr + (long)y * b->pitch;
        for (int x = 0; x < b->width; x++, p += b->pixelSize) {
            if (alpha >= 0 && p[alpha] == 0) continue;
            unsigned long key = (unsigned long)(p[o[0]] | p[o[1]] << 8 | p[o[2]] << 16) | 1UL << 32;
            unsigned n = ColorsGet(&t, key);
            if (n == 0) {
                if (pal->count == room)
                    pal->keys = (unsigned long *)Zel_MemRealloc(pal->keys, (room *= 2) * (long)sizeof(unsigned long));
                pal->keys[pal->count++] = key;
                ColorsPut(&t, key, n = (unsigned)pal->count);
            }
            pal->numbers[(size_t)y * b->width + x] = n;
        }
    }
    Zel_MemFree(t.keys);
    Zel_MemFree(t.pixels);
    pal->codes = (unsigned *)Zel_MemAlloc(pal->count * (long)sizeof(unsigned) + 1);
}

/* Writes a colour line per colour, numbering the codes in the order in
 * which the core's hash table of the colours walks them. */
static void WriteColorLines(PhotoTextSink *k, XpmPalette *pal, int cpp) {
    Zel_HashTable table;
    Zel_InitHashTable(&table, ZEL_ONE_WORD_KEYS);
    for (long c = 0; c < pal->count; c++) {
        int isNew;
        Zel_SetHashValue(Zel_CreateHashEntry(&table, (char *)pal->keys[c], &isNew), c);
    }
    Zel_HashSearch search;
    unsigned n = 0;
    for (Zel_HashEntry *e = Zel_FirstHashEntry(&table, &search); e != NULL; e = Zel_NextHashEntry(&search), n++) {
        long c = (long)Zel_GetHashValue(e);
        pal->codes[c] = n;
        char code[8], line[64];
        CodeOf(n, cpp, code);
        unsigned v = (unsigned)pal->keys[c];
        int length = snprintf(line, sizeof line, "\"%.*s c #%02x%02x%02x\",\n", cpp, code, v & 255, v >> 8 & 255,
                              v >> 16 & 255);
        PhotoPutText(k, line, (size_t)length);
    }
    Zel_DeleteHashTable(&table);
}

/*
 * Writes a block as XPM text with the array name: transparent pixels
 * (alpha byte 0) coded by blanks, with a colour line of their own.  The
 * caller closes a file.
 */
static void PhotoXpmWrite(PhotoTextSink *k, const char *arrayName, const Qv_PhotoBlock *b) {
    const int *o = b->offset;
    int a = (o[0] > o[1] ? o[0] : o[1]);
    a = (a > o[2] ? a : o[2]) + 1;
    int alpha = a < b->pixelSize ? a : -1;
    XpmPalette pal;
    CollectColors(b, alpha, &pal);
    int cpp = 1;
    for (long reach = 64; reach < pal.count; reach *= 64) cpp++;
    char line[128];
    PhotoPutText(k, "/* XPM */\nstatic char * ", 24);
    PhotoPutText(k, arrayName, strlen(arrayName));
    PhotoPutText(k, "[] = {\n", 7);
    int n = snprintf(line, sizeof line, "\"%d %d %ld %d\",\n", b->width, b->height, pal.count + (alpha >= 0), cpp);
    PhotoPutText(k, line, (size_t)n);
    if (alpha >= 0) {
        n = snprintf(line, sizeof line, "\"%.*s s None c None\",\n", cpp, "    ");
        PhotoPutText(k, line, (size_t)n);
    }
    WriteColorLines(k, &pal, cpp);
    char *text = (char *)Zel_MemAlloc((long)b->width * cpp + 8);
    for (int y = 0; y < b->height; y++) {
        char *q = text;
        *q++ = '"';
        for (int x = 0; x < b->width; x++, q += cpp) {
            unsigned v = pal.numbers[(size_t)y * b->width + x];
            if (v == 0) memset(q, ' ', (size_t)cpp);
            else CodeOf(pal.codes[v - 1], cpp, q);
        }
        q += sprintf(q, y + 1 < b->height ? "\",\n" : "\"};");
        PhotoPutText(k, text, (size_t)(q - text));
    }
    Zel_MemFree(text);
    Zel_MemFree(pal.keys);
    Zel_MemFree(pal.numbers);
    Zel_MemFree(pal.codes);
}

/* Writes a block as an XPM file, the array named after the file.  0, or
 * 1 with the message. */
static int PhotoXpmFileWrite(LangInterp *interp, const char *fileName, Arg, Qv_PhotoBlock *blockPtr) {
    Zel_Channel chan = PhotoOpenForWriting(interp, fileName, "cannot open file for writing");
    if (chan == NULL) return ZEL_ERROR;
    char name[256];
    PhotoTextSink k = {chan, NULL, 1};
    PhotoXpmWrite(&k, PhotoArrayName(fileName, name, sizeof name), blockPtr);
    return PhotoCloseWritten(interp, chan, fileName, k.ok);
}

/* Appends a block as XPM text (the array named "unknown"). */
static int PhotoXpmStringWrite(LangInterp *, ZelDynString *dataPtr, Arg, Qv_PhotoBlock *blockPtr) {
    PhotoTextSink k = {NULL, dataPtr, 1};
    PhotoXpmWrite(&k, "unknown", blockPtr);
    return ZEL_OK;
}

Qv_PhotoFormat PhotoFormatXpm = {
    (char *)"XPM",      PhotoXpmFileMatch,  PhotoXpmStringMatch, PhotoXpmFileRead,
    PhotoXpmStringRead, PhotoXpmFileWrite, PhotoXpmStringWrite, NULL,
};
