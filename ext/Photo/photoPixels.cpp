/*
 * The pixel work of photo images that needs nothing of the core, so that
 * unit tests reach it directly: storing a block's pixels as a put plan
 * reads them, dithering one line into a transfer image's row, the PPM
 * header grammar over any byte source with the scaling of samples, and
 * the Base64 character values.
 */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "photoInt.h"
#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
#endif

/* ---- storing blocks ---- */

/* The alpha byte: the lowest byte the colour offsets leave unused, when
 * it lies within the pixel; else -1. */
static int AlphaByte(const Qv_PhotoBlock *b) {
    int a = 0;
    while (a == b->offset[0] || a == b->offset[1] || a == b->offset[2]) a++;
    return a < b->pixelSize ? a : -1;
}

/* The extent of a block's side on the destination under subsample s and
 * zoom z; s 0 repeats one pixel over the whole area. */
static long ZoomedExtent(int size, int s, int z, long area) {
    if (s > 0) return ((long)size + s - 1) / s * z;
    if (s < 0) return ((long)size - s - 1) / -(long)s * z; /* -s in long: s may be INT_MIN */
    return area > 0 ? area : 1;
}

/* The plan of a put: how the block is read over an area (areaWidth x
 * areaHeight before any cut; the phases say where the cut area starts). */
void PhotoMakePlan(PutPlan *p, const Qv_PhotoBlock *b, long areaWidth, long areaHeight, int zoomX, int zoomY,
                   int subsampleX, int subsampleY, long phaseX, long phaseY) {
    p->extentX = ZoomedExtent(b->width, subsampleX, zoomX, areaWidth);
    p->extentY = ZoomedExtent(b->height, subsampleY, zoomY, areaHeight);
    p->zoomX = zoomX;
    p->zoomY = zoomY;
    p->stepX = (long)subsampleX * b->pixelSize;
    p->stepY = (long)subsampleY * b->pitch;
    p->phaseX = phaseX;
    p->phaseY = phaseY;
    p->start = b->pixelPtr + (subsampleX < 0 ? (long)(b->width - 1) * b->pixelSize : 0) +
               (subsampleY < 0 ? (long)(b->height - 1) * b->pitch : 0);
    for (int i = 0; i < 3; i++) p->offset[i] = b->offset[i];
    p->alpha = AlphaByte(b);
}

#if defined(__x86_64__) && defined(__GNUC__)
/*
 * CopyPackedRgb with SSSE3's byte shuffle: each sixteen bytes read give
 * four pixels spread to four bytes each.  A read reaches four bytes past
 * its four pixels, so the loops stop while at least two pixels follow.
 */
__attribute__((target("ssse3"))) static long CopyPackedRgbShuffled(unsigned char *dest, const unsigned char *s,
                                                                   long n) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32((int)0xff000000u);
    long done = 0;
    for (; n - done >= 18; done += 16, s += 48, dest += 64) {
        __m128i a = _mm_loadu_si128((const __m128i *)s), b = _mm_loadu_si128((const __m128i *)(s + 12));
        __m128i c = _mm_loadu_si128((const __m128i *)(s + 24)), d = _mm_loadu_si128((const __m128i *)(s + 36));
        _mm_storeu_si128((__m128i *)dest, _mm_or_si128(_mm_shuffle_epi8(a, spread), opaque));
        _mm_storeu_si128((__m128i *)(dest + 16), _mm_or_si128(_mm_shuffle_epi8(b, spread), opaque));
        _mm_storeu_si128((__m128i *)(dest + 32), _mm_or_si128(_mm_shuffle_epi8(c, spread), opaque));
        _mm_storeu_si128((__m128i *)(dest + 48), _mm_or_si128(_mm_shuffle_epi8(d, spread), opaque));
    }
    for (; n - done >= 6; done += 4, s += 12, dest += 16)
        _mm_storeu_si128((__m128i *)dest, _mm_or_si128(_mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)s), spread),
                                                       opaque));
    return done;
}
#endif

/* Stores n packed RGB pixels (3 bytes each, no alpha) as opaque RGBA;
 * with SSSE3 (nearly every x86-64 processor) most of them four at a time. */
static void CopyPackedRgb(unsigned char *dest, const unsigned char *s, long n) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const int shuffles = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
    if (shuffles) {
        long done = CopyPackedRgbShuffled(dest, s, n);
        dest += 4 * done, s += 3 * done, n -= done;
    }
#endif
    for (; n > 0; n--, s += 3, dest += 4) dest[0] = s[0], dest[1] = s[1], dest[2] = s[2], dest[3] = 255;
}

/*
 * Stores n source pixels one to one (no zoom) from s, stepX bytes apart:
 * what nearly every put of a reader is.  The two layouts the readers
 * hand over most, packed RGB without alpha (PPM, BMP) and RGBA with
 * alpha at byte 3 (GIF, XPM), get loops of their own; the result is the
 * general loop's, pixel for pixel.
 */
static void CopyRun(unsigned char *dest, const unsigned char *s, long n, const PutPlan *p) {
    int r = p->offset[0], g = p->offset[1], b = p->offset[2], a = p->alpha;
    long step = p->stepX;
    if (r == 0 && g == 1 && b == 2 && a < 0 && step == 3) {
        CopyPackedRgb(dest, s, n);
    } else if (r == 0 && g == 1 && b == 2 && a == 3 && step == 4) {
        for (long i = 0; i < n; i++, s += 4, dest += 4)
            if (s[3] == 255) memcpy(dest, s, 4);
    } else if (a < 0) {
        for (long i = 0; i < n; i++, s += step, dest += 4) {
            dest[0] = s[r], dest[1] = s[g], dest[2] = s[b], dest[3] = 255;
        }
    } else {
        for (long i = 0; i < n; i++, s += step, dest += 4)
            if (s[a] == 255) dest[0] = s[r], dest[1] = s[g], dest[2] = s[b], dest[3] = 255;
    }
}

/* Stores one destination row: each source pixel zoom x times, in turns of
 * the horizontal extent; the alpha rule keeps what a pixel not fully
 * opaque would cover. */
static void StoreRow(unsigned char *dest, const unsigned char *row, long width, const PutPlan *p) {
    int r = p->offset[0], g = p->offset[1], b = p->offset[2], a = p->alpha;
    long k = p->phaseX % p->extentX;
    if (p->zoomX == 1) {
        for (long j = 0; j < width; j += p->extentX - k, k = 0) {
            long n = p->extentX - k < width - j ? p->extentX - k : width - j;
            CopyRun(dest + 4 * j, row + k * p->stepX, n, p);
        }
        return;
    }
    for (long j = 0; j < width;) {
        const unsigned char *s = row + (k / p->zoomX) * p->stepX;
        int rep = (int)(k % p->zoomX);
        long n = p->extentX - k < width - j ? p->extentX - k : width - j;
        for (long i = 0; i < n; i++, dest += 4) {
            if (a < 0 || s[a] == 255) {
                dest[0] = s[r], dest[1] = s[g], dest[2] = s[b], dest[3] = 255;
            }
            if (++rep == p->zoomX) rep = 0, s += p->stepX;
        }
        j += n;
        k = 0;
    }
}

/* Stores the area (x, y, width, height), which lies within the RGBA
 * pixels of an image imageWidth wide, as the plan reads its block. */
void PhotoStorePlan(unsigned char *pixels, int imageWidth, const PutPlan *p, int x, int y, int width, int height) {
    size_t pitch = (size_t)imageWidth * 4;
    for (long r = 0; r < height; r++) {
        long k = (r + p->phaseY) % p->extentY;
        StoreRow(pixels + (y + r) * pitch + (size_t)x * 4, p->start + (k / p->zoomY) * p->stepY, width, p);
    }
}

/* ---- dithering ---- */

/* The diffused error at a position: 7/16 left, 1/16 upper left, 5/16
 * above, 3/16 upper right, over one error byte of each neighbour. */
static inline int Diffused(const signed char *err, int xx, int yy, int W, int step, long rowBytes) {
    int d = 0;
    if (xx > 0) d += err[-step] * 7;
    if (yy > 0) {
        const signed char *up = err - rowBytes;
        if (xx > 0) d += up[-step];
        d += up[0] * 5;
        if (xx + 1 < W) d += up[step] * 3;
    }
    return d;
}

/* The intensity with the error added, clamped to 0..255. */
static inline int WithError(int d, int s) {
    int v = ((d + 2056) >> 4) - 128 + s;
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

/* The grey of a master pixel. */
static inline int GreyOf(const unsigned char *s, int colored) {
    return colored ? (11 * s[0] + 16 * s[1] + 5 * s[2] + 16) >> 5 : s[0];
}

/* Stores a pixel value into a band row at column i. */
static inline void StorePixel(XImage *image, unsigned char *row, int bpp, int i, int line, unsigned long pixel) {
    switch (bpp) {
    case 8: row[i] = (unsigned char)pixel; break;
    case 24: /* least significant byte first */
        row[3 * i] = (unsigned char)pixel, row[3 * i + 1] = (unsigned char)(pixel >> 8),
                row[3 * i + 2] = (unsigned char)(pixel >> 16);
        break;
    case 32: ((unsigned int *)row)[i] = (unsigned int)pixel; break;
    default:
        if (image->f.put_pixel != NULL) (*image->f.put_pixel)(image, i, line, pixel);
        break;
    }
}

/* Dithers one line of colour or multi-level grey into a band row. */
void PhotoDitherLine(PhotoImageInstance *inst, int x, int yy, int width, int dither, XImage *image,
                       unsigned char *row, int line, int bpp) {
    PhotoImageMaster *m = inst->masterPtr;
    PhotoColorTable *t = inst->colorTablePtr;
    int W = m->width;
    long rowBytes = 3L * W;
    const unsigned char *s = m->pix24 + ((size_t)yy * W + x) * 4;
    signed char *err = inst->error + (size_t)yy * rowBytes + (size_t)x * 3;
    if (t->flags & PHOTO_CT_COLOR) {
        for (int i = 0; i < width; i++, s += 4, err += 3) {
            int index[3];
            for (int c = 0; c < 3; c++) {
                if (!dither) {
                    index[c] = s[c];
                    continue;
                }
                int v = WithError(Diffused(err + c, x + i, yy, W, 3, rowBytes), s[c]);
                int q = t->colorQuant[c][v];
                err[c] = (signed char)(v - q);
                index[c] = q;
            }
            unsigned long pixel = t->redValues[index[0]] + t->greenValues[index[1]] + t->blueValues[index[2]];
            if (t->flags & PHOTO_CT_INDEXED) pixel = t->pixelMap[pixel];
            StorePixel(image, row, bpp, i, line, pixel);
        }
        return;
    }
    int colored = m->flags & PHOTO_COLORED;
    for (int i = 0; i < width; i++, s += 4, err += 3) {
        int v = WithError(Diffused(err, x + i, yy, W, 3, rowBytes), GreyOf(s, colored));
        int q = t->colorQuant[0][v];
        err[0] = (signed char)(v - q);
        StorePixel(image, row, bpp, i, line, t->redValues[q]);
    }
}

/* Dithers one line in black and white into a band row of 32-bit words. */
void PhotoDitherLineMono(PhotoImageInstance *inst, int x, int yy, int width, XImage *image, unsigned char *row) {
    PhotoImageMaster *m = inst->masterPtr;
    int W = m->width;
    long rowBytes = 3L * W;
    int msbFirst = image->bitmap_bit_order == MSBFirst;
    unsigned int firstBit = msbFirst ? 1u << (image->bitmap_unit - 1) : 1u;
    const unsigned char *s = m->pix24 + ((size_t)yy * W + x) * 4;
    signed char *err = inst->error + (size_t)yy * rowBytes + (size_t)x * 3;
    int colored = m->flags & PHOTO_COLORED;
    unsigned int word = 0, bit = firstBit;
    unsigned int *out = (unsigned int *)row;
    for (int i = 0; i < width; i++, s += 4, err += 3) {
        int v = WithError(Diffused(err, x + i, yy, W, 3, rowBytes), GreyOf(s, colored));
        if (v < 128) {
            err[0] = (signed char)v;
        } else {
            word |= bit;
            err[0] = (signed char)(v - 255);
        }
        bit = msbFirst ? bit >> 1 : bit << 1;
        if (bit == 0) {
            *out++ = word;
            word = 0;
            bit = firstBit;
        }
    }
    if (bit != firstBit) *out = word;
}

/* ---- PPM ---- */

#define HEADER_CHARS 998 /* of the header's fields kept; the rest is dropped */

/* White space as the PPM header knows it. */
static inline int IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

/* Reads a non-negative decimal number that fits an int from *textPtr;
 * 0 when there is none or it overflows. */
static int HeaderNumber(const char **textPtr, int *out) {
    const char *p = *textPtr;
    while (*p == ' ') p++;
    if (*p < '0' || *p > '9') return 0;
    errno = 0;
    char *end;
    long value = strtol(p, &end, 10);
    if (errno != 0 || value > INT_MAX) return 0;
    *out = (int)value;
    *textPtr = end;
    return 1;
}

/*
 * Reads a PPM or PGM header from a source of bytes (next gives a byte or
 * EOF), leaving the source at the first sample.  PPM_COLOR (P6),
 * PPM_GREY (P5), or PPM_NONE when it is neither or a number is missing or
 * does not fit an int.
 */
int PhotoPpmParseHeader(int (*next)(void *), void *source, int *widthPtr, int *heightPtr, int *maxPtr) {
    char text[HEADER_CHARS + 8];
    int n = 0;
    int c = next(source);
    if (c == EOF) return PPM_NONE;
    for (int field = 0; field < 4; field++) {
        for (;;) { /* white space and comments */
            while (IsSpace(c)) c = next(source);
            if (c != '#') break;
            while (c != EOF && c != '\n') c = next(source);
        }
        if (c == EOF) return PPM_NONE;
        while (c != EOF && !IsSpace(c)) {
            if (n < HEADER_CHARS) {
                text[n++] = (char)c;
            } else if (field < 3) {
                /* the maximum, at least, would be dropped: no header, and
                 * an endless field (/dev/zero) is not read for ever */
                return PPM_NONE;
            }
            c = next(source);
        }
        text[n++] = ' ';
        if (c == EOF) break;
        if (field < 3) c = next(source);
    }
    text[n] = '\0';
    int type = strncmp(text, "P6 ", 3) == 0 ? PPM_COLOR : strncmp(text, "P5 ", 3) == 0 ? PPM_GREY : PPM_NONE;
    const char *p = text + 3;
    if (type == PPM_NONE || !HeaderNumber(&p, widthPtr) || !HeaderNumber(&p, heightPtr) || !HeaderNumber(&p, maxPtr))
        return PPM_NONE;
    return type;
}

/* Scales samples of maximum m to 0..255; samples above m become 255. */
void PhotoPpmScale(unsigned char *p, size_t count, int maximum) {
    for (size_t i = 0; i < count; i++) p[i] = p[i] >= maximum ? 255 : (unsigned char)(p[i] * 255 / maximum);
}

/* ---- Base64 ---- */

/* The 6-bit value of a Base64 character, or IMG_SPACE, IMG_PAD, IMG_DONE
 * (NUL) or IMG_BAD. */
int ImgBase64Value(int c) {
    unsigned char u = (unsigned char)c;
    if (u >= 'A' && u <= 'Z') return u - 'A';
    if (u >= 'a' && u <= 'z') return u - 'a' + 26;
    if (u >= '0' && u <= '9') return u - '0' + 52;
    switch (u) {
    case '+': return 62;
    case '/': return 63;
    case '=': return IMG_PAD;
    case '\0': return IMG_DONE;
    case ' ':
    case '\t':
    case '\n':
    case '\f':
    case '\r': return IMG_SPACE;
    default: return IMG_BAD;
    }
}

