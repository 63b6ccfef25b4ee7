/*
 * How photo images meet visuals with fewer colours than 24 bits: shared
 * colour tables (one per display, colormap, palette and gamma, across all
 * images), the palettes they allocate, and error-diffusion dithering of
 * master pixels into an instance's pixmap, in bands of about 65536 pixels
 * through the instance's transfer image.
 *
 * A table whose colours cannot all be had shrinks its palette step by step
 * (taking back colours from tables no instance uses) down to black and
 * white.  Tables go at idle time after their last reference, so that an
 * instance freed and got again within one event keeps its colours.
 */
#include <math.h>
#include <stdio.h>
#include <string.h>
#include "photoInt.h"
#include "qvVtabCalls.h"

static Zel_HashTable colorTableRegistry;
static int registryReady;

/* The registry's array keys count int-sized words; the key (display,
 * colormap, gamma, palette) is 4 natural words, all compared. */
#define KEY_WORDS ((int)(sizeof(PhotoColorTableKey) / sizeof(int)))
static_assert(sizeof(PhotoColorTableKey) == 4 * sizeof(void *), "the colour-table key is 4 words");

/* The number of one bits of a word. */
int PhotoMaskBits(unsigned long word) { return __builtin_popcountl(word); }

/* The palette's counts: 1 (grey or mono, in *red) or 3 numbers read. */
static int PaletteCounts(const char *palette, int *red, int *green, int *blue) {
    *red = *green = *blue = 0;
    return sscanf(palette, "%d/%d/%d", red, green, blue);
}

/* Do pixels carry their colour themselves (true and direct colour)? */
static int IsTrueColor(const XVisualInfo *v) { return v->c_class == TrueColor || v->c_class == DirectColor; }

/* ---- the registry ---- */

static void DisposeColorTable(void *clientData);

/* A reference on the table of the instance's key, made and filled when new. */
void PhotoColorTableAcquire(PhotoImageInstance *inst) {
    PhotoColorTableKey key;
    memset(&key, 0, sizeof key);
    key.display = inst->display;
    key.colormap = inst->colormap;
    key.gamma = inst->gamma;
    key.palette = inst->palette;
    if (!registryReady) {
        Zel_InitHashTable(&colorTableRegistry, KEY_WORDS);
        registryReady = 1;
    }
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&colorTableRegistry, (char *)&key, &isNew);
    PhotoColorTable *table;
    if (isNew) {
        table = (PhotoColorTable *)Zel_MemAlloc(sizeof(PhotoColorTable));
        table->id = key;
        Qv_PreserveColormap(key.display, key.colormap);
        table->visualInfo = inst->visualInfo;
        Zel_SetHashValue(entry, table);
    } else {
        table = (PhotoColorTable *)Zel_GetHashValue(entry);
    }
    table->refCount++;
    table->liveRefCount++;
    inst->colorTablePtr = table;
    if (table->flags & PHOTO_CT_DISPOSING) {
        Zel_CancelIdleCall(DisposeColorTable, table);
        table->flags &= ~PHOTO_CT_DISPOSING;
    }
    if (table->numColors == 0 && !(table->flags & PHOTO_CT_MONO)) PhotoColorTableFill(table);
}

/* One reference fewer; the last schedules the disposal at idle time. */
void PhotoColorTableRelease(PhotoColorTable *table) {
    if (--table->refCount > 0 || (table->flags & PHOTO_CT_DISPOSING)) return;
    Zel_DoWhenIdle(DisposeColorTable, table);
    table->flags |= PHOTO_CT_DISPOSING;
}

/* Gives back a table's colours and its pixel list. */
static void FreeTableColors(PhotoColorTable *table) {
    if (table->pixelMap == NULL) return;
    if (table->numColors > 0) XFreeColors(table->id.display, table->id.colormap, table->pixelMap, table->numColors, 0);
    table->numColors = 0;
    Zel_MemFree(table->pixelMap);
    table->pixelMap = NULL;
}

/* Frees a table nobody took again: its colours, the colormap reference
 * that acquire made (also for black and white and reclaimed tables, which
 * hold no colours), and the record. */
static void DisposeColorTable(void *clientData) {
    PhotoColorTable *table = (PhotoColorTable *)clientData;
    FreeTableColors(table);
    Qv_FreeColormap(table->id.display, table->id.colormap);
    Zel_HashEntry *entry = Zel_FindHashEntry(&colorTableRegistry, (char *)&table->id);
    if (entry == NULL) Zel_Panic("DisposeColorTable couldn't find hash entry");
    Zel_DeleteHashEntry(entry);
    Zel_MemFree(table);
}

/*
 * Takes back the colours of tables of the key's display and colormap that
 * no instance in use holds (other than those of the key's own palette and
 * gamma), when together they free at least needed colours.  1 when they
 * did, else 0 and nothing freed.
 */
static int PhotoColorsReclaim(const PhotoColorTableKey *key, int needed) {
    Zel_HashSearch search;
    long available = 0;
    for (int pass = 0; pass < 2; pass++) {
        for (Zel_HashEntry *e = Zel_FirstHashEntry(&colorTableRegistry, &search); e != NULL; e = Zel_NextHashEntry(&search)) {
            PhotoColorTable *t = (PhotoColorTable *)Zel_GetHashValue(e);
            if (t->id.display != key->display || t->id.colormap != key->colormap || t->liveRefCount != 0 ||
                t->numColors == 0 || (t->id.palette == key->palette && t->id.gamma == key->gamma))
                continue;
            if (pass == 0) {
                available += t->numColors;
            } else if (needed > 0) {
                needed -= t->numColors;
                FreeTableColors(t);
            }
        }
        if (pass == 0 && available < needed) return 0;
    }
    return 1;
}

/* ---- filling a table ---- */

/* The 16-bit level of shade s of n. */
static unsigned short ShadeLevel(int s, int n, double igam) {
    if (igam == 1.0) return (unsigned short)(s * 65535 / (n - 1));
    return (unsigned short)(int)(pow((double)s / (n - 1), igam) * 65535.0);
}

/* The wanted colours of a palette on the table's visual, in a new array;
 * their count in *countPtr. */
static XColor *WantedColors(const PhotoColorTable *t, int mono, int nRed, int nGreen, int nBlue, double igam,
                            int *countPtr) {
    int count;
    if (IsTrueColor(&t->visualInfo)) {
        if (mono) nGreen = nBlue = nRed;
        count = nRed > nGreen ? nRed : nGreen;
        if (nBlue > count) count = nBlue;
    } else {
        count = mono ? nRed : nRed * nGreen * nBlue;
    }
    XColor *colors = (XColor *)Zel_MemAlloc((long)count * (long)sizeof(XColor));
    for (int i = 0; i < count; i++) {
        XColor *c = &colors[i];
        if (IsTrueColor(&t->visualInfo)) {
            c->red = ShadeLevel(i < nRed ? i : nRed - 1, nRed, igam);
            c->green = ShadeLevel(i < nGreen ? i : nGreen - 1, nGreen, igam);
            c->blue = ShadeLevel(i < nBlue ? i : nBlue - 1, nBlue, igam);
        } else if (mono) {
            c->red = c->green = c->blue = ShadeLevel(i, nRed, igam);
        } else {
            c->red = ShadeLevel(i / (nGreen * nBlue), nRed, igam);
            c->green = ShadeLevel(i / nBlue % nGreen, nGreen, igam);
            c->blue = ShadeLevel(i % nBlue, nBlue, igam);
        }
    }
    *countPtr = count;
    return colors;
}

/* Allocates every wanted colour into the pixel list (the wanted levels
 * stay as they are: the tables quantise to them); reclaims once when one
 * fails.  1 when all were had, else 0 with those had freed again. */
static int AllocateColors(PhotoColorTable *t, XColor *colors, int count, unsigned long *pixels) {
    for (int i = 0; i < count; i++) {
        XColor had = colors[i];
        if (XAllocColor(t->id.display, t->id.colormap, &had) ||
            (PhotoColorsReclaim(&t->id, count - i) && XAllocColor(t->id.display, t->id.colormap, &had))) {
            pixels[i] = colors[i].pixel = had.pixel;
            continue;
        }
        if (i > 0) XFreeColors(t->id.display, t->id.colormap, pixels, i, 0);
        return 0;
    }
    return 1;
}

/* The quantised 8-bit intensity of a 16-bit level under the gamma. */
static unsigned char Quantised(unsigned short level, double gamma) {
    double f = level / 65535.0;
    if (gamma != 1.0) f = pow(f, gamma);
    return (unsigned char)(int)(f * 255.99);
}

/* Fills the intensity tables of a table whose colours are allocated. */
static void FillIntensityTables(PhotoColorTable *t, const XColor *colors, int mono, int nRed, int nGreen, int nBlue) {
    double gamma = t->id.gamma;
    int trueColor = IsTrueColor(&t->visualInfo);
    for (int i = 0; i < 256; i++) {
        int r = ((nRed - 1) * i + 127) / 255;
        if (mono) {
            t->colorQuant[0][i] = Quantised(colors[r].red, gamma);
            t->redValues[i] = colors[r].pixel;
            continue;
        }
        int g = ((nGreen - 1) * i + 127) / 255, b = ((nBlue - 1) * i + 127) / 255;
        if (trueColor) {
            t->redValues[i] = colors[r].pixel & t->visualInfo.red_mask;
            t->greenValues[i] = colors[g].pixel & t->visualInfo.green_mask;
            t->blueValues[i] = colors[b].pixel & t->visualInfo.blue_mask;
        } else {
            r *= nGreen * nBlue;
            g *= nBlue;
            t->redValues[i] = (unsigned long)r;
            t->greenValues[i] = (unsigned long)g;
            t->blueValues[i] = (unsigned long)b;
        }
        t->colorQuant[0][i] = Quantised(colors[r].red, gamma);
        t->colorQuant[1][i] = Quantised(colors[g].green, gamma);
        t->colorQuant[2][i] = Quantised(colors[b].blue, gamma);
    }
}

/*
 * Allocates the colours of a table's palette, shrinking it until the
 * colormap can give them all; a palette shrunk to two shades of grey is
 * black and white (PHOTO_CT_MONO, no colours).
 */
void PhotoColorTableFill(PhotoColorTable *t) {
    int nRed, nGreen, nBlue;
    int mono = PaletteCounts(t->id.palette, &nRed, &nGreen, &nBlue) < 2;
    double igam = 1.0 / t->id.gamma;
    XColor *colors;
    unsigned long *pixels;
    int count;
    for (;;) {
        if (mono && nRed <= 2) {
            t->flags |= PHOTO_CT_MONO;
            return;
        }
        colors = WantedColors(t, mono, nRed, nGreen, nBlue, igam, &count);
        pixels = (unsigned long *)Zel_MemAlloc((long)count * (long)sizeof(unsigned long));
        if (AllocateColors(t, colors, count, pixels)) break;
        Zel_MemFree(colors);
        Zel_MemFree(pixels);
        if (mono) {
            nRed /= 2;
        } else if (nRed == 2 && nGreen == 2 && nBlue == 2) {
            mono = 1;
            nRed = 2;
        } else {
            nRed = (3 * nRed + 2) / 4;
            nGreen = (3 * nGreen + 2) / 4;
            nBlue = (3 * nBlue + 2) / 4;
        }
    }
    if (!mono) {
        t->flags |= PHOTO_CT_COLOR;
        if (!IsTrueColor(&t->visualInfo)) t->flags |= PHOTO_CT_INDEXED;
    }
    t->numColors = count;
    t->pixelMap = pixels;
    FillIntensityTables(t, colors, mono, nRed, nGreen, nBlue);
    Zel_MemFree(colors);
}

/* ---- palettes ---- */

/* Reads one count of a palette text (2 to 256) at *textPtr; 0 when bad. */
static int PaletteNumber(const char **textPtr) {
    const char *p = *textPtr;
    int n = 0, digits = 0;
    while (*p >= '0' && *p <= '9' && digits < 4) n = n * 10 + (*p++ - '0'), digits++;
    *textPtr = p;
    return digits > 0 && n >= 2 && n <= 256 ? n : 0;
}

/* 1 when the palette text can be shown on the visual. */
int PhotoPaletteFits(const XVisualInfo *v, const char *palette) {
    const char *p = palette;
    int counts[3];
    int n = 0;
    for (;;) {
        counts[n] = PaletteNumber(&p);
        if (counts[n++] == 0) return 0;
        if (*p == '\0') break;
        if (*p != '/' || n == 3) return 0;
        p++;
    }
    if (n == 2) return 0;
    long cells = v->depth >= 31 ? (1L << 31) : (1L << v->depth);
    switch (v->c_class) {
    case StaticGray:
    case GrayScale: return n == 1 && counts[0] <= cells;
    case StaticColor:
    case PseudoColor: return n == 1 ? counts[0] <= cells : (long)counts[0] * counts[1] * counts[2] <= cells;
    default: {
        unsigned long masks[3] = {v->red_mask, v->green_mask, v->blue_mask};
        for (int i = 0; i < 3; i++)
            if (counts[n == 1 ? 0 : i] > (1L << PhotoMaskBits(masks[i]))) return 0;
        return 1;
    }
    }
}

/* ---- dithering ---- */

/* Is the instance shown without dithering (true colour, over 255 levels)? */
static int ExactColors(const PhotoImageInstance *inst) {
    if (!IsTrueColor(&inst->visualInfo)) return 0;
    int r, g, b;
    int n = PaletteCounts(inst->palette, &r, &g, &b);
    return r > 255 && (n == 1 || (g > 255 && b > 255));
}

/* Dithers the rectangle of the master into one instance's pixmap. */
void PhotoInstanceDither(PhotoImageInstance *inst, int x, int y, int width, int height) {
    XImage *image = inst->imagePtr;
    PhotoImageMaster *m = inst->masterPtr;
    if (image == NULL || width < 1 || height < 1 || m->pix24 == NULL || inst->error == NULL) return;
    int dither = !ExactColors(inst);
    int bandHeight = (65535 + width) / width;
    if (bandHeight < 1) bandHeight = 1;
    if (bandHeight > height) bandHeight = height;
    int bpp = image->depth == 1 ? 1 : image->bits_per_pixel;
    image->width = width;
    image->height = bandHeight;
    image->bytes_per_line = ((bpp * width + 31) >> 3) & ~3;
    image->data = (char *)Zel_MemAlloc((long)image->bytes_per_line * bandHeight);
    int mono = (inst->colorTablePtr->flags & PHOTO_CT_MONO) != 0;
    for (int top = y; top < y + height; top += bandHeight) {
        int lines = y + height - top < bandHeight ? y + height - top : bandHeight;
        for (int line = 0; line < lines; line++) {
            unsigned char *row = (unsigned char *)image->data + (long)line * image->bytes_per_line;
            if (mono)
                PhotoDitherLineMono(inst, x, top + line, width, image, row);
            else
                PhotoDitherLine(inst, x, top + line, width, dither, image, row, line, bpp);
        }
        QvPutImage(inst->colorTablePtr->pixelMap, inst->colorTablePtr->numColors, inst->display, inst->pixels,
                   inst->gc, image, 0, 0, x, top, (unsigned)width, (unsigned)lines);
    }
    Zel_MemFree(image->data);
    image->data = NULL;
}

/*
 * Dithers a rectangle into every instance and moves the master's dither
 * position past it when the rectangle holds the position.
 */
void PhotoDitherArea(PhotoImageMaster *m, int x, int y, int width, int height) {
    if (width < 1 || height < 1) return;
    for (PhotoImageInstance *inst = m->instancePtr; inst != NULL; inst = inst->nextPtr)
        PhotoInstanceDither(inst, x, y, width, height);
    int holds = y < m->ditherY || (y == m->ditherY && x <= m->ditherX);
    if (!holds || m->ditherY >= y + height) return;
    if (x == 0 && width == m->width) {
        m->ditherX = 0;
        m->ditherY = y + height;
    } else if (x <= m->ditherX) {
        m->ditherX = x + width;
        if (m->ditherX >= m->width) {
            m->ditherX = 0;
            m->ditherY++;
        }
    }
}
