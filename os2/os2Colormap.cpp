/*
 * Colormaps and colour allocation of the emulation.  With the palette
 * manager a colormap owns a PM palette and a pixel is an index into it,
 * reference-counted per colormap; a freed colour leaves a hole that the
 * next new colour fills, so the pixels others hold keep their colours.  On
 * a true-colour screen a pixel is the colour itself (0x00RRGGBB); on other
 * screens without the palette manager it is an index of the memory
 * presentation space's logical colour table.  The screen's default
 * colormap is the id 0; its record is made at first use.
 */
#include <string.h>
#include "os2Color.h"

static OS2Colormap *defaultColormap = NULL;
static LONG nextFreeIndex = -1; /* next logical colour index to define; -1 until first use */

static int HasPaletteManager(void) { return (OS2Screen.caps[CAPS_ADDITIONAL_GRAPHICS] & CAPS_PALETTE_MANAGER) != 0; }

/* A new colormap record: with the palette manager a palette of one black
 * entry, none of it in use yet. */
static OS2Colormap *NewColormapRecord(void) {
    OS2Colormap *cmap = (OS2Colormap *)Zel_MemAlloc(sizeof(OS2Colormap));
    memset(cmap, 0, sizeof *cmap);
    if (HasPaletteManager()) {
        ULONG black = 0;
        cmap->palette = GpiCreatePalette(OS2Screen.hab, 0, LCOLF_CONSECRGB, 1, &black);
    }
    Zel_InitHashTable(&cmap->refCounts, ZEL_ONE_WORD_KEYS);
    return cmap;
}

/* The record behind a Colormap id; 0 is the screen's default colormap. */
OS2Colormap *OS2ColormapOf(Colormap colormap) {
    if (colormap != None) return (OS2Colormap *)colormap;
    if (defaultColormap == NULL) defaultColormap = NewColormapRecord();
    return defaultColormap;
}

/* A new colormap for the visual; the allocation mode is not used. */
Colormap XCreateColormap(Display *, Window, Visual *, int) { return (Colormap)NewColormapRecord(); }

/*
 * Frees a colormap made by XCreateColormap.  A palette still selected into
 * a presentation space cannot be deleted: that is fatal.  The default
 * colormap stays.
 */
int XFreeColormap(Display *, Colormap colormap) {
    if (colormap == None) return 0;
    OS2Colormap *cmap = (OS2Colormap *)colormap;
    if (cmap->palette != 0 && !GpiDeletePalette(cmap->palette)) {
        Zel_DeleteHashTable(&cmap->refCounts);
        Zel_MemFree(cmap);
        Zel_Panic("Unable to free colormap, palette is still selected.");
    }
    Zel_DeleteHashTable(&cmap->refCounts);
    Zel_MemFree(cmap);
    return 0;
}

/* Counts one more reference to an allocated palette pixel. */
static void HoldPixel(OS2Colormap *cmap, unsigned long pixel) {
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&cmap->refCounts, (char *)pixel, &isNew);
    Zel_SetHashValue(entry, (intptr_t)(isNew ? 1 : (intptr_t)Zel_GetHashValue(entry) + 1));
}

/*
 * The palette index for rgb: an entry holding it, else the first hole, else
 * a new entry at the end, which the palette's size limit may refuse (-1).
 * entries holds the cmap->size entries in use.
 */
static long ChoosePaletteIndex(OS2Colormap *cmap, const ULONG *entries, ULONG rgb) {
    for (int i = 0; i < cmap->size; i++)
        if (entries[i] == rgb) return i;
    for (int i = 0; i < cmap->size; i++) {
        if (Zel_FindHashEntry(&cmap->refCounts, (char *)(uintptr_t)i) == NULL) {
            GpiSetPaletteEntries(cmap->palette, LCOLF_CONSECRGB, (ULONG)i, 1, &rgb);
            return i;
        }
    }
    if (cmap->size >= OS2Screen.caps[CAPS_COLOR_INDEX]) return -1;
    GpiSetPaletteEntries(cmap->palette, LCOLF_CONSECRGB, (ULONG)cmap->size, 1, &rgb);
    return cmap->size++;
}

/* Allocation with the palette manager: returns 1 with the pixel set, 0 when
 * the palette is full or cannot be read. */
static Status AllocPaletteColor(OS2Colormap *cmap, XColor *colorPtr, ULONG rgb) {
    HPS hps = WinGetScreenPS(HWND_DESKTOP);
    HPAL oldPalette = GpiSelectPalette(hps, cmap->palette);
    if (oldPalette == PAL_ERROR) {
        WinReleasePS(hps);
        return 0;
    }
    ULONG *entries = (ULONG *)Zel_MemAlloc((long)(cmap->size + 1) * (long)sizeof(ULONG));
    long index = -1;
    if (cmap->size == 0 ||
        GpiQueryPaletteInfo(cmap->palette, hps, 0, 0, (ULONG)cmap->size, entries) != GPI_ALTERROR)
        index = ChoosePaletteIndex(cmap, entries, rgb);
    Zel_MemFree(entries);
    if (index < 0) {
        GpiSelectPalette(hps, oldPalette);
        WinReleasePS(hps);
        return 0;
    }
    colorPtr->pixel = (unsigned long)index;
    HoldPixel(cmap, colorPtr->pixel);
    WinReleasePS(hps);
    return 1;
}

/* Allocation without the palette manager: the device's nearest colour,
 * defined in the memory presentation space's colour table when the table
 * lacks it and has room.  Always succeeds. */
static Status AllocDeviceColor(XColor *colorPtr, ULONG rgb) {
    HPS hps = OS2Screen.hps;
    LONG nearest = GpiQueryNearestColor(hps, 0, (LONG)rgb);
    colorPtr->red = (unsigned short)(((nearest >> 16) & 0xff) << 8);
    colorPtr->green = (unsigned short)(((nearest >> 8) & 0xff) << 8);
    colorPtr->blue = (unsigned short)((nearest & 0xff) << 8);
    colorPtr->pixel = (unsigned long)nearest;
    LONG index = GpiQueryColorIndex(hps, 0, nearest);
    LONG entry = -1;
    GpiQueryLogColorTable(hps, 0, index, 1, &entry);
    if (nextFreeIndex < 0) nextFreeIndex = OS2Screen.colorTableSize;
    colorPtr->pixel = (unsigned long)index;
    if (entry != nearest && OS2Screen.caps[CAPS_COLOR_TABLE_SUPPORT] != 0 &&
        nextFreeIndex <= OS2Screen.caps[CAPS_COLOR_INDEX] &&
        GpiCreateLogColorTable(hps, 0, LCOLF_CONSECRGB, nextFreeIndex, 1, &nearest)) {
        colorPtr->pixel = (unsigned long)nextFreeIndex++;
    }
    return 1;
}

/*
 * Allocates the colour of the request's red, green and blue (their high
 * bytes count) in the colormap and sets its pixel.  With the palette
 * manager the request's components stay as given and a full palette fails
 * (0); on a true-colour screen the pixel is the colour; otherwise the
 * components become the device's nearest colour.
 */
Status XAllocColor(Display *display, Colormap colormap, XColor *colorPtr) {
    ULONG rgb = ((ULONG)(colorPtr->red >> 8) << 16) | ((ULONG)(colorPtr->green >> 8) << 8) | (colorPtr->blue >> 8);
    OS2Colormap *cmap = OS2ColormapOf(colormap);
    if (cmap->palette != 0) return AllocPaletteColor(cmap, colorPtr, rgb);
    if (DefaultVisual(display, DefaultScreen(display))->c_class == TrueColor) {
        /* the device shows every 24-bit colour: the nearest is the colour */
        colorPtr->pixel = rgb;
        colorPtr->red = (unsigned short)((rgb >> 16) << 8);
        colorPtr->green = (unsigned short)(((rgb >> 8) & 0xff) << 8);
        colorPtr->blue = (unsigned short)((rgb & 0xff) << 8);
        return 1;
    }
    return AllocDeviceColor(colorPtr, rgb);
}

/*
 * Looks the name up into *exactPtr, copies it to *screenPtr and allocates
 * the exact colour; the pixel is in *exactPtr.  Returns 1, or 0 for an
 * unknown name or a failed allocation.
 */
Status XAllocNamedColor(Display *display, Colormap colormap, const char *name, XColor *screenPtr, XColor *exactPtr) {
    if (!OS2LookupColorName(name, exactPtr)) return 0;
    *screenPtr = *exactPtr;
    return XAllocColor(display, colormap, exactPtr);
}

/* Drops one reference of an allocated palette pixel; the last one makes its
 * entry a hole (trailing holes leave the part in use).  Fatal for a pixel
 * that is not allocated. */
static void FreePalettePixel(OS2Colormap *cmap, unsigned long pixel) {
    Zel_HashEntry *entry = Zel_FindHashEntry(&cmap->refCounts, (char *)pixel);
    if (entry == NULL) Zel_Panic("Tried to free a color that isn't allocated.");
    intptr_t count = (intptr_t)Zel_GetHashValue(entry) - 1;
    if (count > 0) {
        Zel_SetHashValue(entry, count);
        return;
    }
    Zel_DeleteHashEntry(entry);
    while (cmap->size > 0 && Zel_FindHashEntry(&cmap->refCounts, (char *)(uintptr_t)(cmap->size - 1)) == NULL)
        cmap->size--;
}

/* Frees the pixels (planes are not used).  Only palette pixels are
 * counted; elsewhere this does nothing. */
int XFreeColors(Display *, Colormap colormap, unsigned long *pixels, int count, unsigned long) {
    OS2Colormap *cmap = OS2ColormapOf(colormap);
    if (cmap->palette == 0) return 0;
    for (int i = 0; i < count; i++) FreePalettePixel(cmap, pixels[i]);
    return 0;
}

/*
 * The colours the pixels of the colormap show: palette entries (pixels
 * beyond the part in use show black), the pixel itself on a true-colour
 * screen, or the memory presentation space's colour table.
 */
void OS2QueryColors(Display *display, Colormap colormap, XColor *colors, int count) {
    OS2Colormap *cmap = OS2ColormapOf(colormap);
    int trueColor = DefaultVisual(display, DefaultScreen(display))->c_class == TrueColor;
    for (int i = 0; i < count; i++) {
        ULONG rgb = 0;
        unsigned long pixel = colors[i].pixel;
        if (cmap->palette != 0) {
            if (pixel < (unsigned long)cmap->size)
                GpiQueryPaletteInfo(cmap->palette, NULLHANDLE, 0, (ULONG)pixel, 1, &rgb);
        } else if (trueColor) {
            rgb = (ULONG)pixel & 0xffffff;
        } else {
            LONG entry = 0;
            if (GpiQueryLogColorTable(OS2Screen.hps, 0, (LONG)pixel, 1, &entry) == 1) rgb = (ULONG)entry;
        }
        colors[i].red = (unsigned short)(((rgb >> 16) & 0xff) << 8);
        colors[i].green = (unsigned short)(((rgb >> 8) & 0xff) << 8);
        colors[i].blue = (unsigned short)((rgb & 0xff) << 8);
    }
}

/*
 * Prepares a presentation space for drawing with the colormap's pixels:
 * with the palette manager selects and realizes the colormap's palette and
 * returns the previous one; otherwise copies the memory presentation
 * space's defined colours into it and returns 0.
 */
HPAL OS2SelectPalette(HPS hps, HWND hwnd, Colormap colormap) {
    OS2Colormap *cmap = OS2ColormapOf(colormap);
    if (cmap->palette != 0) {
        HPAL oldPalette = GpiSelectPalette(hps, cmap->palette);
        ULONG changed;
        WinRealizePalette(hwnd, hps, &changed);
        return oldPalette;
    }
    LONG count = nextFreeIndex < 0 ? OS2Screen.colorTableSize : nextFreeIndex;
    if (count <= 0) return 0;
    LONG *entries = (LONG *)Zel_MemAlloc(count * (long)sizeof(LONG));
    LONG got = GpiQueryLogColorTable(OS2Screen.hps, 0, 0, count, entries);
    if (got > 0) GpiCreateLogColorTable(hps, 0, LCOLF_CONSECRGB, 0, got, entries);
    Zel_MemFree(entries);
    return 0;
}
