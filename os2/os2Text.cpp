/*
 * Text drawing of the PM port: XDrawString over GPI, and the platform's
 * Qv_DrawChars, which draws a string in a platform font with control and
 * missing characters shown as their backslash sequences, cuts runs that
 * would reach past GPI's coordinate range, and underlines or strikes out
 * runs for fonts that ask for it.
 *
 * The baseline of X point (x, y) is PM point (x, H - y), H the drawable's
 * height.  The GC's font is made in the drawable's presentation space under
 * its own id for the length of the call, with the same attributes,
 * character box and shear that measuring uses, so text ends where
 * measuring says.
 */
#include <string.h>
#include "os2Draw.h"
#include "os2Font.h"

#define CHAR_ATTRS (CBB_COLOR | CBB_BACK_COLOR | CBB_MIX_MODE | CBB_BACK_MIX_MODE)
#define MAX_COORD 32767

/*
 * Draws length bytes of string with the baseline starting at (x, y), in the
 * GC's foreground, function and font (the default font without one), over
 * the drawable's children when the GC includes inferiors.  Every character
 * attribute it changes is put back.
 */
int XDrawString(Display *display, Drawable d, GC gc, int x, int y, const char *string, int length) {
    if (d == None || length <= 0) return 0;
    HPAL palette;
    HPS hps = OS2GetGCDrawablePS(display, d, gc, &palette);
    LONG height = OS2DrawableHeight(OS2_DRAWABLE(d));
    CHARBUNDLE saved, chars;
    GpiQueryAttrs(hps, PRIM_CHAR, CHAR_ATTRS, &saved);
    LONG horizontal, vertical;
    GpiQueryTextAlignment(hps, &horizontal, &vertical);
    POINTL position;
    GpiQueryCurrentPosition(hps, &position);
    memset(&chars, 0, sizeof chars);
    chars.lColor = (LONG)gc->foreground;
    chars.lBackColor = (LONG)gc->background;
    chars.usMixMode = (USHORT)OS2MixTable[gc->function & 0xf];
    chars.usBackMixMode = BM_LEAVEALONE;
    GpiSetAttrs(hps, PRIM_CHAR, CHAR_ATTRS, 0, &chars);
    GpiSetTextAlignment(hps, TA_LEFT, TA_BASE);
    SIZEF box;
    LONG previous = OS2SelectFont(hps, gc->font, &box);
    POINTL start = {x, height - y};
    GpiSetCurrentPosition(hps, &start);
    for (int done = 0; done < length; done += QVPM_MAX_CHARSTRING) {
        int n = length - done < QVPM_MAX_CHARSTRING ? length - done : QVPM_MAX_CHARSTRING;
        GpiCharString(hps, n, (PCCH)string + done);
    }
    OS2DeselectFont(hps, previous == (LONG)gc->font ? LCID_DEFAULT : previous, &box);
    if (gc->font != None && hps != OS2Screen.hps && OS2GetFontEntry(gc->font) != NULL)
        GpiDeleteSetId(hps, (LONG)gc->font);
    GpiSetTextAlignment(hps, horizontal, vertical);
    GpiSetCurrentPosition(hps, &position);
    GpiSetAttrs(hps, PRIM_CHAR, CHAR_ATTRS, 0, &saved);
    OS2ReleaseDrawablePS(d, hps, palette);
    return 1;
}

/* Draws a run of normal characters at (x, y), no further than GPI's range
 * allows, with the font's underline and overstrike. */
static void OS2DrawFontRun(Display *display, Drawable d, GC gc, OS2Font *f, const char *source, int count, int x,
                           int y) {
    int maxWidth = f->font.fm.maxWidth > 0 ? f->font.fm.maxWidth : 1;
    if (x >= MAX_COORD) return;
    if (x + count * maxWidth > MAX_COORD) count = (MAX_COORD - x) / maxWidth;
    if (count <= 0) return;
    XDrawString(display, d, gc, x, y, source, count);
    if (!f->font.fa.underline && !f->font.fa.overstrike) return;
    int width = 0;
    for (int i = 0; i < count; i++) width += f->widths[(unsigned char)source[i]];
    if (f->font.fa.underline)
        XFillRectangle(display, d, gc, x, y + f->underlinePos, (unsigned)width, (unsigned)f->barHeight);
    if (f->font.fa.overstrike)
        XFillRectangle(display, d, gc, x, y - (f->font.fm.descent + f->font.fm.ascent / 10), (unsigned)width,
                       (unsigned)f->barHeight);
}

/*
 * Draws numBytes bytes of source in the font with the baseline at y, from
 * x: normal characters in runs, replaced ones as their backslash sequence
 * in their own width, skipped ones not at all.  The GC's font must be the
 * font's id.
 */
void Qv_DrawChars(Display *display, Drawable drawable, GC gc, Qv_Font font, const char *source, int numBytes, int x,
                  int y) {
    OS2Font *f = (OS2Font *)font;
    const unsigned char *p = (const unsigned char *)source;
    int runStart = 0, runX = x;
    for (int i = 0; i < numBytes; i++) {
        int type = f->types[p[i]];
        if (type == OS2_CHAR_NORMAL) {
            x += f->widths[p[i]];
            continue;
        }
        if (i > runStart) OS2DrawFontRun(display, drawable, gc, f, source + runStart, i - runStart, runX, y);
        if (type == OS2_CHAR_REPLACE) {
            char escape[5];
            int n = OS2GetControlCharSubst(p[i], escape);
            OS2DrawFontRun(display, drawable, gc, f, escape, n, x, y);
            x += f->widths[p[i]];
        }
        runStart = i + 1;
        runX = x;
    }
    if (numBytes > runStart) OS2DrawFontRun(display, drawable, gc, f, source + runStart, numBytes - runStart, runX, y);
}
