/*
 * The canvas's "postscript" subcommand: a rectangle of the canvas as a
 * one-page Encapsulated PostScript document (header, a fixed prolog of
 * procedures, setup, the page transform and clip, one section per
 * printable item, trailer), as the result or into a file.  Item types
 * write their sections with the services here, which apply the command's
 * colour mode, font map and colour map; the state of the command under
 * way hangs off the canvas record while it runs.
 */
#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>
#include "canvasInt.h"
#include "qvWords.h"

typedef struct QvCanvasPsState {
    int x, y, width, height;         /* the area, canvas coordinates */
    int x2, y2;
    char *pageXString, *pageYString;
    double pageX, pageY;
    char *pageWidthString, *pageHeightString;
    double scale;
    int pageAnchor;
    int rotate;
    Arg fontVar;                     /* -fontmap */
    Arg colorVar;                    /* -colormap */
    char *colorMode;
    int colorLevel;                  /* 0 monochrome, 1 gray, 2 colour */
    char *fileName;
    char *channelName;
    Zel_Channel chan;                /* NULL: the document is the result */
    Zel_HashTable fontTable;         /* PostScript names of the fonts used */
    int prepass;
    ZelDynString out;                /* the document not yet written; all of it without a channel */
    int writeFailed;                 /* errno of the first failed write or close, else 0 */
    CanvasWidget *canvas;            /* whose psInfoPtr points here, held with its items */
    QvCanvasItem *item;              /* the item whose procedure runs, or NULL */
    void *previous;                  /* psInfoPtr before this command */
} QvCanvasPsState;

/* Output goes to the channel in pieces of about this size. */
#define PS_FLUSH_SIZE 65536

#define S(field) ((int)offsetof(QvCanvasPsState, field))

static Qv_ConfigSpec CanvasPsConfigSpecs[] = {
    {QV_OPT_HASH_REF, "-colormap", NULL, NULL, NULL, S(colorVar), 0, NULL},
    {QV_OPT_STRING, "-colormode", NULL, NULL, NULL, S(colorMode), 0, NULL},
    {QV_OPT_STRING, "-file", NULL, NULL, NULL, S(fileName), 0, NULL},
    {QV_OPT_STRING, "-channel", NULL, NULL, NULL, S(channelName), 0, NULL},
    {QV_OPT_HASH_REF, "-fontmap", NULL, NULL, NULL, S(fontVar), 0, NULL},
    {QV_OPT_PIXELS, "-height", NULL, NULL, NULL, S(height), 0, NULL},
    {QV_OPT_ANCHOR, "-pageanchor", NULL, NULL, NULL, S(pageAnchor), 0, NULL},
    {QV_OPT_STRING, "-pageheight", NULL, NULL, NULL, S(pageHeightString), 0, NULL},
    {QV_OPT_STRING, "-pagewidth", NULL, NULL, NULL, S(pageWidthString), 0, NULL},
    {QV_OPT_STRING, "-pagex", NULL, NULL, NULL, S(pageXString), 0, NULL},
    {QV_OPT_STRING, "-pagey", NULL, NULL, NULL, S(pageYString), 0, NULL},
    {QV_OPT_BOOLEAN, "-rotate", NULL, NULL, NULL, S(rotate), 0, NULL},
    {QV_OPT_PIXELS, "-width", NULL, NULL, NULL, S(width), 0, NULL},
    {QV_OPT_PIXELS, "-x", NULL, NULL, NULL, S(x), 0, NULL},
    {QV_OPT_PIXELS, "-y", NULL, NULL, NULL, S(y), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* The glyph names of ISO Latin-1 from code 32 on; codes the encoding
 * leaves undefined are spaces. */
static const char *const isoLatin1Names[] = {
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright", "parenleft",
    "parenright", "asterisk", "plus", "comma", "minus", "period", "slash", "zero", "one", "two", "three", "four",
    "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question", "at",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "quoteleft", "a",
    "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", "space",
    "space", "space", "space", "space", "space", "space", "space", "space", "space", "space", "space", "space",
    "space", "space", "space", "space",
    "dotlessi", "grave", "acute", "circumflex", "tilde", "macron", "breve", "dotaccent", "dieresis", "space", "ring",
    "cedilla", "space", "hungarumlaut", "ogonek", "caron",
    "space", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section", "dieresis", "copyright",
    "ordfeminine", "guillemotleft", "logicalnot", "hyphen", "registered", "macron", "degree", "plusminus",
    "twosuperior", "threesuperior", "acute", "mu", "paragraph", "periodcentered", "cedilla", "onesuperior",
    "ordmasculine", "guillemotright", "onequarter", "onehalf", "threequarters", "questiondown", "Agrave", "Aacute",
    "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla", "Egrave", "Eacute", "Ecircumflex", "Edieresis",
    "Igrave", "Iacute", "Icircumflex", "Idieresis", "Eth", "Ntilde", "Ograve", "Oacute", "Ocircumflex", "Otilde",
    "Odieresis", "multiply", "Oslash", "Ugrave", "Uacute", "Ucircumflex", "Udieresis", "Yacute", "Thorn",
    "germandbls", "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring", "ae", "ccedilla", "egrave",
    "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex", "idieresis", "eth", "ntilde", "ograve",
    "oacute", "ocircumflex", "otilde", "odieresis", "divide", "oslash", "ugrave", "uacute", "ucircumflex",
    "udieresis", "yacute", "thorn", "ydieresis",
};

/* The prolog around the encoding vector. */
static const char prologStart[] =
    "%%BeginProlog\n"
    "50 dict begin\n"
    "% Scratch variables of the procedures below.\n"
    "/baseline 0 def\n/stipimage 0 def\n/height 0 def\n/justify 0 def\n/lineLength 0 def\n"
    "/spacing 0 def\n/stipple 0 def\n/strings 0 def\n/xoffset 0 def\n/yoffset 0 def\n/tmpstip null def\n\n"
    "% ISO Latin-1 for interpreters that lack it.\n"
    "systemdict /ISOLatin1Encoding known not {\n"
    "    /ISOLatin1Encoding [\n"
    "        32 {/space} repeat\n";
static const char prologEnd[] =
    "    ] def\n"
    "} if\n\n"
    "% font ISOEncode font: the font re-encoded in ISO Latin-1, as \"Temporary\".\n"
    "/ISOEncode {\n"
    "    dup length dict begin\n"
    "    {1 index /FID ne {def} {pop pop} ifelse} forall\n"
    "    /Encoding ISOLatin1Encoding def\n"
    "    currentdict end\n"
    "    /Temporary exch definefont\n"
    "} bind def\n\n"
    "% StrokeClip: clips to the outline of the current path as stroked.\n"
    "/StrokeClip {\n"
    "    {strokepath} stopped {\n"
    "        (Dashed lines cannot be stippled on this printer:) =\n"
    "        (they are printed solid.) =\n"
    "        [] 0 setdash strokepath} if\n"
    "    clip\n"
    "} bind def\n\n"
    "% size EvenPixels size: the nearest size that is a whole number of\n"
    "% device pixels, at least one.\n"
    "/EvenPixels {\n"
    "    dup 0 matrix currentmatrix dtransform\n"
    "    dup mul exch dup mul add sqrt\n"
    "    dup round dup 1 lt {pop 1} if\n"
    "    exch div mul\n"
    "} bind def\n\n"
    "% width height string StippleFill: tiles the clip region with the\n"
    "% pattern, one user unit a stipple dot.  An empty path (the stroke of\n"
    "% a line of no length) leaves an empty clip region and no box to tile.\n"
    "/StippleFill {\n"
    "    /stipimage exch def /height exch def /lineLength exch def\n"
    "    1 EvenPixels dup scale\n"
    "    {pathbbox} stopped {0 0 0 0} if /yoffset exch def /xoffset exch def\n"
    "    height div floor height mul /baseline exch def\n"
    "    lineLength div floor lineLength mul\n"
    "    lineLength xoffset {\n"
    "        baseline height yoffset {\n"
    "            gsave 1 index exch translate\n"
    "            lineLength height true matrix stipimage imagemask\n"
    "            grestore\n"
    "        } for\n"
    "        pop\n"
    "    } for\n"
    "} bind def\n\n"
    "% AdjustColor: gray levels for gray output, black or white for monochrome.\n"
    "/AdjustColor {\n"
    "    CL 2 lt {\n"
    "        currentgray\n"
    "        CL 0 eq {.5 lt {0} {1} ifelse} if\n"
    "        setgray\n"
    "    } if\n"
    "} bind def\n\n"
    "% x y strings spacing xoffset yoffset justify stipple DrawText: the lines\n"
    "% of strings, top first, in a box placed at x y by the offsets (fractions\n"
    "% of its width and height), each justified within it; stippled text is\n"
    "% filled by the caller's StippleText.\n"
    "/DrawText {\n"
    "    /stipple exch def /justify exch def /yoffset exch def /xoffset exch def\n"
    "    /spacing exch def /strings exch def\n"
    "    /lineLength 0 def\n"
    "    strings {stringwidth pop dup lineLength gt {/lineLength exch def} {pop} ifelse} forall\n"
    "    newpath 0 0 moveto (TXygqPZ) false charpath pathbbox\n"
    "    dup /baseline exch def exch pop exch sub /height exch def pop newpath\n"
    "    translate\n"
    "    lineLength xoffset mul\n"
    "    strings length 1 sub spacing mul height add yoffset mul translate\n"
    "    justify lineLength mul baseline neg translate\n"
    "    strings {\n"
    "        dup stringwidth pop justify neg mul 0 moveto\n"
    "        stipple {gsave true charpath clip StippleText grestore} {show} ifelse\n"
    "        0 spacing neg translate\n"
    "    } forall\n"
    "} bind def\n"
    "%%EndProlog\n";

/* ---- services for item types ---- */

/*
 * Item procedures write their sections with these services, into the
 * command's own output buffer (appending to the interpreter's result
 * would copy the whole document so far at every piece); the result holds
 * only messages.  Nothing is written during the prepass.
 */

static QvCanvasPsState *PsState(CanvasWidget *canvas) { return (QvCanvasPsState *)canvas->psInfoPtr; }

/* Appends the NULL-terminated list of texts to the document. */
void CanvasPsAppend(CanvasWidget *canvas, ...) {
    QvCanvasPsState *ps = PsState(canvas);
    if (ps->prepass) return;
    va_list args;
    va_start(args, canvas);
    const char *piece;
    while ((piece = va_arg(args, const char *)) != NULL) Zel_DynStringAppend(&ps->out, piece, -1);
    va_end(args);
}

/* Appends formatted text to the document (each piece well under 1000 bytes). */
void CanvasPsPrintf(CanvasWidget *canvas, const char *format, ...) {
    QvCanvasPsState *ps = PsState(canvas);
    if (ps->prepass) return;
    char buffer[1000];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n >= (int)sizeof buffer) n = (int)sizeof buffer - 1;
    if (n > 0) Zel_DynStringAppend(&ps->out, buffer, n);
}

double CanvasPsY(CanvasWidget *canvas, double y) { return PsState(canvas)->y2 - y; }

/*
 * The entry for key of a -colormap or -fontmap hash, or NULL when it has
 * none.  Reading it runs a tied map's FETCH once; its code may delete the
 * item being printed or destroy the canvas, and then the item's procedure
 * must stop: ZEL_ERROR.  The entry is a copy, so that reading it again
 * runs no more code.
 */
static int MapEntry(LangInterp *interp, CanvasWidget *canvas, Arg map, const char *key, Arg *entryPtr) {
    dTHX;
    QvCanvasPsState *ps = PsState(canvas);
    *entryPtr = NULL;
    Arg entry = Zel_VarGetElement(interp, map, key, 0);
    if (entry == NULL) return ZEL_OK;
    SvGETMAGIC(entry);
    if (canvas->head.window == NULL || (ps->item != NULL && ps->item->dead)) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, canvas->head.window == NULL ? "canvas destroyed while writing PostScript"
                                                                : "item deleted while writing PostScript",
                           (char *)NULL);
        return ZEL_ERROR;
    }
    if (SvOK(entry) || SvROK(entry)) *entryPtr = sv_mortalcopy_flags(entry, SV_NOSTEAL);
    return ZEL_OK;
}

/* Sets the colour: the colour map's entry for its name when there is one,
 * else its RGB through AdjustColor.  ZEL_ERROR when reading the map
 * deleted the item or destroyed the canvas. */
int CanvasPsColor(LangInterp *interp, CanvasWidget *canvas, XColor *color) {
    QvCanvasPsState *ps = PsState(canvas);
    if (ps->prepass) return ZEL_OK;
    if (ps->colorVar != NULL) {
        Arg entry;
        if (MapEntry(interp, canvas, ps->colorVar, Qv_NameOfColor(color), &entry) != ZEL_OK) return ZEL_ERROR;
        if (entry != NULL) {
            CanvasPsAppend(canvas, LangValueToString(entry), "\n", (char *)NULL);
            return ZEL_OK;
        }
    }
    CanvasPsPrintf(canvas, "%.3f %.3f %.3f setrgbcolor AdjustColor\n", (color->red >> 8) / 255.0,
                   (color->green >> 8) / 255.0, (color->blue >> 8) / 255.0);
    return ZEL_OK;
}

/* The map entry for font as a name and a size, or NULL with *bad set
 * when the entry is no such pair (a size that is not a finite number
 * included) or reading it deleted the item or destroyed the canvas (the
 * message is in the result).  The name is a mortal copy, whole however
 * long it is. */
static const char *MappedFont(LangInterp *interp, CanvasWidget *canvas, QvCanvasPsState *ps, Qv_Font font,
                              double *size, int *bad) {
    dTHX;
    *bad = 0;
    if (ps->fontVar == NULL) return NULL;
    Arg entry;
    if (MapEntry(interp, canvas, ps->fontVar, Qv_NameOfFont(font), &entry) != ZEL_OK) {
        *bad = 1;
        return NULL;
    }
    if (entry == NULL) return NULL;
    int count;
    Arg *elements;
    LangFreeProc *release = NULL;
    const char *name = NULL;
    if (LangValueVector(interp, entry, &count, &elements, &release) == ZEL_OK) {
        if (count == 2 && Zel_ArgToDouble(interp, elements[1], size) == ZEL_OK && isfinite(*size))
            name = SvPV_nolen(sv_2mortal(newSVpv(LangValueToString(elements[0]), 0)));
        if (release != NULL) release(count, elements);
    }
    if (name == NULL) {
        *bad = 1;
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad font map entry for \"", Qv_NameOfFont(font), "\": \"", (char *)NULL);
        CanvasAppendListText(interp, entry);
        Zel_AppendToResult(interp, "\"", (char *)NULL);
    }
    return name;
}

/* The size in points to print a font at, from the size the core names
 * for it: a font that has none (0, the default size) or counts it in
 * pixels (below 0) prints at the height it has on the screen, for
 * "scalefont" of 0 leaves a document no printer can render. */
static double FontPoints(CanvasWidget *canvas, Qv_Font font, int size) {
    if (size > 0) return size;
    double pixels = -(double)size;
    if (size == 0) {
        Qv_FontMetrics fm;
        Qv_GetFontMetrics(font, &fm);
        pixels = (double)fm.ascent + fm.descent;
    }
    double points = pixels * 72.0 / 25.4 / canvas->pixelsPerMM;
    return points >= 1.0 ? points : 1.0;
}

/* Sets the font (also in the prepass, which fills the font table): the
 * font map's name and size when it has an entry, else the core's
 * PostScript name.  ZEL_ERROR with a message for a bad map entry. */
int CanvasPsFont(LangInterp *interp, CanvasWidget *canvas, Qv_Font font) {
    QvCanvasPsState *ps = PsState(canvas);
    double size = 0;
    int bad;
    ZelDynString ds;
    Zel_DynStringInit(&ds);
    const char *name = MappedFont(interp, canvas, ps, font, &size, &bad);
    if (bad) return ZEL_ERROR;
    if (name == NULL) {
        size = FontPoints(canvas, font, Qv_PostscriptFontName(font, &ds));
        name = Zel_DynStringValue(&ds);
    }
    CanvasPsAppend(canvas, "/", name, (char *)NULL);
    CanvasPsPrintf(canvas, " findfont %d scalefont%s setfont\n", QvClassicToInt(size),
                   strcasecmp(name, "Symbol") == 0 ? "" : " ISOEncode");
    int isNew;
    Zel_CreateHashEntry(&ps->fontTable, name, &isNew);
    Zel_DynStringFree(&ds);
    return ZEL_OK;
}

/* Appends the part (x, y, width, height) of a bitmap as a hexadecimal
 * string of image mask data: bottom row first, first pixel of a row in
 * a byte's high bit, set pixels 1, rows padded to whole bytes, a newline
 * after every 60 digits, from the bits the core keeps of every bitmap it
 * hands out.  ZEL_ERROR with a message when the part lies outside them. */
int CanvasPsBitmap(LangInterp *interp, CanvasWidget *canvas, Pixmap bitmap, int x, int y, int width, int height) {
    if (PsState(canvas)->prepass) return ZEL_OK;
    int bitsWidth, bitsHeight;
    const char *bits = Qv_BitmapBits(canvas->head.display, bitmap, &bitsWidth, &bitsHeight);
    if (bits == NULL || x < 0 || y < 0 || x + width > bitsWidth || y + height > bitsHeight) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "can't generate Postscript for bitmap \"", Qv_NameOfBitmap(canvas->head.display, bitmap),
                           "\": the part asked for lies outside it", (char *)NULL);
        return ZEL_ERROR;
    }
    static const char hex[] = "0123456789abcdef";
    int stride = (bitsWidth + 7) / 8;
    char chunk[256];
    int used = 0;   /* bytes in chunk */
    int digits = 0; /* digits since the last newline */
    CanvasPsAppend(canvas, "<", (char *)NULL);
    for (int row = y + height - 1; row >= y; row--) {
        const unsigned char *src = (const unsigned char *)bits + (long)row * stride;
        for (int col = 0; col < width; col += 8) {
            unsigned value = 0;
            for (int k = 0; k < 8 && col + k < width; k++) {
                int px = x + col + k;
                if (src[px >> 3] & (1u << (px & 7))) value |= 0x80u >> k;
            }
            chunk[used++] = hex[value >> 4];
            chunk[used++] = hex[value & 15];
            digits += 2;
            /* a row's last, partial byte never ends a line */
            if (col + 8 <= width && digits >= 60) {
                chunk[used++] = '\n';
                digits = 0;
            }
            if (used > (int)sizeof chunk - 4) {
                chunk[used] = '\0';
                CanvasPsAppend(canvas, chunk, (char *)NULL);
                used = 0;
            }
        }
    }
    chunk[used] = '\0';
    CanvasPsAppend(canvas, chunk, ">", (char *)NULL);
    return ZEL_OK;
}

/* Fills the current clip region with the stipple as an image mask
 * (StippleFill).  ZEL_ERROR with CanvasPsBitmap's message. */
int CanvasPsStipple(LangInterp *interp, CanvasWidget *canvas, Pixmap bitmap) {
    if (PsState(canvas)->prepass) return ZEL_OK;
    int w, h;
    Qv_SizeOfBitmap(canvas->head.display, bitmap, &w, &h);
    CanvasPsPrintf(canvas, "%d %d ", w, h);
    if (CanvasPsBitmap(interp, canvas, bitmap, 0, 0, w, h) != ZEL_OK) return ZEL_ERROR;
    CanvasPsAppend(canvas, " StippleFill\n", (char *)NULL);
    return ZEL_OK;
}

/* The lines of a text layout as PostScript strings, for DrawText. */
void CanvasPsTextLayout(LangInterp *interp, CanvasWidget *canvas, Qv_TextLayout layout) {
    if (PsState(canvas)->prepass) return;
    Arg saved = LangSaveResult(&interp);
    Qv_TextLayoutToPostscript(interp, layout);
    CanvasPsAppend(canvas, Zel_GetResult(interp), (char *)NULL);
    LangRestoreResult(&interp, saved);
}

/* The path through count points: a moveto, then linetos. */
void CanvasPsPath(LangInterp *, CanvasWidget *canvas, double *points, int count) {
    if (PsState(canvas)->prepass) return;
    for (int i = 0; i < count; i++)
        CanvasPsPrintf(canvas, i == 0 ? "%.15g %.15g moveto\n" : "%.15g %.15g lineto\n", points[2 * i],
                       CanvasPsY(canvas, points[2 * i + 1]));
}

/* A page distance in points: a number, white space, an optional unit
 * (c, i, m or p), white space. */
static int CanvasPsPageDistance(LangInterp *interp, const char *text, double *points) {
    char *end;
    double d = strtod(text, &end);
    int ok = end != text;
    while (*end == ' ' || *end == '\t') end++;
    switch (*end) {
    case 'c': d *= 72 / 2.54; end++; break;
    case 'i': d *= 72; end++; break;
    case 'm': d *= 72 / 25.4; end++; break;
    case 'p': end++; break;
    default: break;
    }
    while (*end == ' ' || *end == '\t') end++;
    /* finite also in points: 1e308i printed "inf" into the document */
    if (!ok || !isfinite(d) || *end != '\0') {
        Zel_AppendToResult(interp, "bad distance \"", text, "\"", (char *)NULL);
        return ZEL_ERROR;
    }
    *points = d;
    return ZEL_OK;
}

/* ---- the subcommand ---- */

/* Writes what the buffer holds to the channel, when there is one and the
 * buffer holds at least least bytes; the first failure is remembered
 * (errno) and nothing more is written. */
static void Flush(QvCanvasPsState *ps, int least) {
    int length = Zel_DynStringLength(&ps->out);
    if (ps->chan == NULL || length == 0 || length < least) return;
    if (ps->writeFailed == 0) {
        errno = 0;
        if (Zel_ChannelWrite(ps->chan, Zel_DynStringValue(&ps->out), length) != length)
            ps->writeFailed = errno != 0 ? errno : EIO;
    }
    Zel_DynStringFree(&ps->out);
}

/* ZEL_ERROR with "error writing ..." when a write to the channel failed. */
static int WriteStatus(LangInterp *interp, QvCanvasPsState *ps) {
    if (ps->writeFailed == 0) return ZEL_OK;
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "error writing \"", ps->fileName != NULL ? ps->fileName : ps->channelName, "\": ",
                       strerror(ps->writeFailed), (char *)NULL);
    if (ps->fileName != NULL) Zel_AppendToResult(interp, " (the file holds a part of the document)", (char *)NULL);
    return ZEL_ERROR;
}

/* -colormode's words, by colour level: any prefix, the first row first. */
static const QvWord colorModes[] = {{"monochrome", 1}, {"gray", 1}, {"color", 1}, {NULL, 0}};

/* The canvas went while the command ran a script: ZEL_ERROR. */
static int CanvasDestroyedMidway(LangInterp *interp) {
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "canvas destroyed while writing PostScript", (char *)NULL);
    return ZEL_ERROR;
}

/* Reads the options into the state; fails with the message. */
static int ReadOptions(CanvasWidget *canvas, LangInterp *interp, QvCanvasPsState *ps, int argc, Arg *argv) {
    QvWindow *win = canvas->head.window;
    int status =
        Qv_ConfigureWidget(interp, win, CanvasPsConfigSpecs, argc - 2, argv + 2, (char *)ps, QV_OPTF_ARGV_ONLY);
    if (canvas->head.window == NULL) return CanvasDestroyedMidway(interp); /* a value's get-magic did it */
    if (status != ZEL_OK) return ZEL_ERROR;
    /* no width (or height), 0 and below: the window's */
    if (ps->width <= 0) ps->width = win->changes.width;
    if (ps->height <= 0) ps->height = win->changes.height;
    ps->x2 = QvClassicClampInt((long long)ps->x + ps->width);
    ps->y2 = QvClassicClampInt((long long)ps->y + ps->height);
    if (ps->pageXString != NULL && CanvasPsPageDistance(interp, ps->pageXString, &ps->pageX) != ZEL_OK) return ZEL_ERROR;
    if (ps->pageYString != NULL && CanvasPsPageDistance(interp, ps->pageYString, &ps->pageY) != ZEL_OK) return ZEL_ERROR;
    double points;
    Screen *screen = ScreenOfDisplay(win->display, win->screenNum);
    if (ps->pageWidthString != NULL) {
        if (CanvasPsPageDistance(interp, ps->pageWidthString, &points) != ZEL_OK) return ZEL_ERROR;
        ps->scale = points / (ps->width != 0 ? ps->width : 1);
    } else if (ps->pageHeightString != NULL) {
        if (CanvasPsPageDistance(interp, ps->pageHeightString, &points) != ZEL_OK) return ZEL_ERROR;
        ps->scale = points / (ps->height != 0 ? ps->height : 1);
    } else {
        ps->scale = (72.0 / 25.4) * WidthMMOfScreen(screen) / WidthOfScreen(screen);
    }
    ps->colorLevel = 2;
    if (ps->colorMode != NULL) {
        ps->colorLevel = QvLookupWord(ps->colorMode, colorModes, -1, 0); /* the row is the level */
        if (ps->colorLevel < 0) {
            Zel_AppendToResult(interp, "bad color mode \"", ps->colorMode, "\": must be monochrome, gray, or color",
                               (char *)NULL);
            return ZEL_ERROR;
        }
    }
    return ZEL_OK;
}

/* Opens -file or looks -channel up. */
static int OpenOutput(LangInterp *interp, QvCanvasPsState *ps) {
    if (ps->fileName != NULL) {
        if (ps->channelName != NULL) {
            Zel_AppendToResult(interp, "can't specify both -file and -channel", (char *)NULL);
            return ZEL_ERROR;
        }
        ZelDynString ds;
        Zel_DynStringInit(&ds);
        char *name = LangTranslateFileName(interp, ps->fileName, &ds);
        if (name != NULL) ps->chan = Zel_ChannelOpen(interp, name, "w", 0666);
        Zel_DynStringFree(&ds);
        return ps->chan != NULL ? ZEL_OK : ZEL_ERROR;
    }
    if (ps->channelName != NULL) {
        int mode;
        Zel_Channel chan = Zel_GetChannel(interp, ps->channelName, &mode);
        if (chan == NULL) return ZEL_ERROR;
        if (!(mode & ZEL_WRITABLE)) {
            Zel_AppendToResult(interp, "channel \"", ps->channelName, "\" wasn't opened for writing", (char *)NULL);
            return ZEL_ERROR;
        }
        ps->chan = chan;
    }
    return ZEL_OK;
}

/* 1 when the item meets the area and has a postscript procedure. */
static int Printable(QvCanvasPsState *ps, QvCanvasItem *item) {
    return item->typePtr->postscriptProc != NULL && item->x1 < ps->x2 && item->x2 >= ps->x && item->y1 < ps->y2 &&
           item->y2 >= ps->y;
}

/* The header lines down to the end of the comments, then the prolog. */
static void WriteHeader(CanvasWidget *canvas, QvCanvasPsState *ps, int deltaX, int deltaY) {
    time_t now = time(NULL);
    char date[64] = "";
    if (ctime_r(&now, date) == NULL) date[0] = '\0';
    date[strcspn(date, "\n")] = '\0';
    CanvasPsAppend(canvas, "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Qv Canvas Widget\n%%Title: Window ",
                       canvas->head.window->pathName, "\n%%CreationDate: ", date, "\n", (char *)NULL);
    double s = ps->scale;
    if (!ps->rotate)
        CanvasPsPrintf(canvas, "%%%%BoundingBox: %d %d %d %d\n", QvClassicToInt(ps->pageX + s * deltaX), QvClassicToInt(ps->pageY + s * deltaY),
                       QvClassicToInt(ps->pageX + s * (deltaX + ps->width) + 1), QvClassicToInt(ps->pageY + s * (deltaY + ps->height) + 1));
    else
        CanvasPsPrintf(canvas, "%%%%BoundingBox: %d %d %d %d\n", QvClassicToInt(ps->pageX - s * (deltaY + ps->height)),
                       QvClassicToInt(ps->pageY + s * deltaX), QvClassicToInt(ps->pageX - s * deltaY + 1),
                       QvClassicToInt(ps->pageY + s * (deltaX + ps->width) + 1));
    CanvasPsAppend(canvas, "%%Pages: 1\n%%DocumentData: Clean7Bit\n%%Orientation: ",
                       ps->rotate ? "Landscape\n" : "Portrait\n", (char *)NULL);
    Zel_HashSearch search;
    int first = 1;
    for (Zel_HashEntry *e = Zel_FirstHashEntry(&ps->fontTable, &search); e != NULL; e = Zel_NextHashEntry(&search)) {
        CanvasPsAppend(canvas, first ? "%%DocumentNeededResources: font " : "%%+ font ",
                           (const char *)Zel_GetHashKey(&ps->fontTable, e), "\n", (char *)NULL);
        first = 0;
    }
    CanvasPsAppend(canvas, "%%EndComments\n\n", prologStart, (char *)NULL);
    int count = (int)(sizeof isoLatin1Names / sizeof isoLatin1Names[0]);
    for (int i = 0; i < count; i += 8) {
        CanvasPsAppend(canvas, "       ", (char *)NULL);
        for (int j = i; j < i + 8 && j < count; j++) CanvasPsAppend(canvas, " /", isoLatin1Names[j], (char *)NULL);
        CanvasPsAppend(canvas, "\n", (char *)NULL);
    }
    CanvasPsAppend(canvas, prologEnd, (char *)NULL);
}

/* Setup, page transform and clip. */
static void WriteSetup(CanvasWidget *canvas, QvCanvasPsState *ps, int deltaX, int deltaY) {
    CanvasPsPrintf(canvas, "%%%%BeginSetup\n/CL %d def\n", ps->colorLevel);
    Zel_HashSearch search;
    for (Zel_HashEntry *e = Zel_FirstHashEntry(&ps->fontTable, &search); e != NULL; e = Zel_NextHashEntry(&search))
        CanvasPsAppend(canvas, "%%IncludeResource: font ", (const char *)Zel_GetHashKey(&ps->fontTable, e), "\n",
                           (char *)NULL);
    CanvasPsAppend(canvas, "%%EndSetup\n\n%%Page: 1 1\nsave\n", (char *)NULL);
    CanvasPsPrintf(canvas, "%.1f %.1f translate\n", ps->pageX, ps->pageY);
    if (ps->rotate) CanvasPsAppend(canvas, "90 rotate\n", (char *)NULL);
    CanvasPsPrintf(canvas, "%.4g %.4g scale\n%d %d translate\n", ps->scale, ps->scale,
                   QvClassicClampInt((long long)deltaX - ps->x), deltaY);
    CanvasPsPrintf(canvas, "%d %.15g moveto %d %.15g lineto %d %.15g lineto %d %.15g", ps->x, (double)ps->y2 - ps->y,
                   ps->x2, (double)ps->y2 - ps->y, ps->x2, 0.0, ps->x, 0.0);
    CanvasPsAppend(canvas, " lineto closepath clip newpath\n", (char *)NULL);
}

/* Runs every printable item's procedure once to collect the fonts; the
 * first failure ends the pass, without error. */
static void Prepass(CanvasWidget *canvas, LangInterp *interp, QvCanvasPsState *ps) {
    ps->prepass = 1;
    for (QvCanvasItem *item = canvas->firstItemPtr; item != NULL; item = CanvasNextItem(item)) {
        if (!Printable(ps, item)) continue;
        ps->item = item;
        int result = item->typePtr->postscriptProc(interp, canvas, item, 1);
        ps->item = NULL;
        Zel_ResetResult(interp);
        if (result != ZEL_OK) break;
    }
    ps->prepass = 0;
}

/* The document after the options are read and the output is open: in
 * the buffer, written to the channel (when there is one) in pieces at
 * item boundaries.  After a failed item the channel has the document up
 * to the last item completed. */
static int WriteDocument(CanvasWidget *canvas, LangInterp *interp, QvCanvasPsState *ps) {
    int deltaX = 0, deltaY = 0;
    switch (ps->pageAnchor) {
    case QV_ANCHOR_N: case QV_ANCHOR_S: case QV_ANCHOR_CENTER: deltaX = -ps->width / 2; break;
    case QV_ANCHOR_NE: case QV_ANCHOR_E: case QV_ANCHOR_SE: deltaX = -ps->width; break;
    default: break;
    }
    switch (ps->pageAnchor) {
    case QV_ANCHOR_N: case QV_ANCHOR_NE: case QV_ANCHOR_NW: deltaY = -ps->height; break;
    case QV_ANCHOR_E: case QV_ANCHOR_W: case QV_ANCHOR_CENTER: deltaY = -ps->height / 2; break;
    default: break;
    }
    Prepass(canvas, interp, ps);
    Zel_ResetResult(interp);
    if (canvas->head.window == NULL) return CanvasDestroyedMidway(interp); /* by a tied font map */
    WriteHeader(canvas, ps, deltaX, deltaY);
    WriteSetup(canvas, ps, deltaX, deltaY);
    Flush(ps, 0);
    int result = ZEL_OK;
    for (QvCanvasItem *item = canvas->firstItemPtr; item != NULL && canvas->head.window != NULL;
         item = CanvasNextItem(item)) {
        if (!Printable(ps, item)) continue;
        int complete = Zel_DynStringLength(&ps->out); /* the document up to the last whole item */
        CanvasPsAppend(canvas, "gsave\n", (char *)NULL);
        ps->item = item;
        int status = item->typePtr->postscriptProc(interp, canvas, item, 0);
        ps->item = NULL;
        if (status != ZEL_OK && item->dead && canvas->head.window != NULL) {
            /* a tied map's code deleted the item: it is left out */
            Zel_ResetResult(interp);
            Zel_DynStringSetLength(&ps->out, complete);
            continue;
        }
        if (status != ZEL_OK) {
            char line[80];
            snprintf(line, sizeof line, "\n    (generating Postscript for item %d)", item->id);
            Zel_AddErrorInfo(interp, line);
            Zel_DynStringSetLength(&ps->out, complete);
            result = ZEL_ERROR;
            break;
        }
        CanvasPsAppend(canvas, "grestore\n", (char *)NULL);
        Flush(ps, PS_FLUSH_SIZE);
    }
    if (result == ZEL_OK) CanvasPsAppend(canvas, "restore showpage\n\n%%Trailer\nend\n%%EOF\n", (char *)NULL);
    Flush(ps, 0);
    return result;
}

/* Ends a "postscript" command, also when Perl code it ran (a tied colour
 * or font map) croaks: closes a -file left open, frees the state, gives
 * the canvas its previous state back and releases the display list, after
 * which the canvas may be gone. */
static void EndPostscript(pTHX_ void *data) {
    QvCanvasPsState *ps = (QvCanvasPsState *)data;
    CanvasWidget *canvas = ps->canvas;
    if (ps->chan != NULL && ps->fileName != NULL) Zel_ChannelClose(NULL, ps->chan);
    Zel_DynStringFree(&ps->out);
    Qv_FreeOptions(CanvasPsConfigSpecs, (char *)ps, canvas->head.display, 0);
    Zel_DeleteHashTable(&ps->fontTable);
    canvas->psInfoPtr = ps->previous;
    Zel_MemFree(ps);
    CanvasReleaseItems(canvas);
}

/* "postscript ?option value ...?": the document as the result, or into
 * the -file or -channel.  A failed write or close of the file is an
 * error; the file then holds what was written.  The display list is held
 * throughout: a colour map may be a tied hash, whose code may delete
 * items or destroy the canvas. */
int CanvasPostscriptCmd(CanvasWidget *canvas, LangInterp *interp, int argc, Arg *argv) {
    dTHX;
    QvCanvasPsState *ps = (QvCanvasPsState *)Zel_MemAlloc(sizeof(QvCanvasPsState));
    ps->x = canvas->xOrigin;
    ps->y = canvas->yOrigin;
    ps->width = ps->height = -1;
    ps->pageX = 306;
    ps->pageY = 396;
    ps->scale = 1.0;
    ps->pageAnchor = QV_ANCHOR_CENTER;
    Zel_InitHashTable(&ps->fontTable, ZEL_STRING_KEYS);
    Zel_DynStringInit(&ps->out);
    ps->canvas = canvas;
    ps->previous = canvas->psInfoPtr;
    canvas->psInfoPtr = ps;
    CanvasHoldItems(canvas);
    ENTER;
    SAVEDESTRUCTOR_X(EndPostscript, ps);
    int result = ReadOptions(canvas, interp, ps, argc, argv);
    if (result == ZEL_OK) result = OpenOutput(interp, ps);
    /* the file name's translation ran a script that destroyed the canvas */
    if (result == ZEL_OK && canvas->head.window == NULL) result = CanvasDestroyedMidway(interp);
    if (result == ZEL_OK) result = WriteDocument(canvas, interp, ps);
    if (ps->chan != NULL && ps->fileName != NULL) {
        errno = 0;
        if (Zel_ChannelClose(interp, ps->chan) != 0 && ps->writeFailed == 0) ps->writeFailed = errno != 0 ? errno : EIO;
        ps->chan = NULL;
    }
    if (result == ZEL_OK) result = WriteStatus(interp, ps);
    if (result == ZEL_OK && ps->chan == NULL && ps->fileName == NULL && ps->channelName == NULL)
        Zel_DynStringToResult(interp, &ps->out);
    LEAVE;
    return result;
}

/* A smoothed curve through the points, as the screen's smoothing draws
 * it, in PostScript's own curves. */
void GeomSmoothPostscript(LangInterp *, CanvasWidget *canvas, double *p, int n) {
    double c0[2], c1[2], c2[2], c3[2];
    int closed = p[0] == p[2 * n - 2] && p[1] == p[2 * n - 1];
    if (closed) {
        double *before = p + 2 * n - 4;
        for (int i = 0; i < 2; i++) {
            c0[i] = 0.5 * before[i] + 0.5 * p[i];
            c1[i] = 0.167 * before[i] + 0.833 * p[i];
            c2[i] = 0.833 * p[i] + 0.167 * p[2 + i];
            c3[i] = 0.5 * p[i] + 0.5 * p[2 + i];
        }
        CanvasPsPrintf(canvas, "%.15g %.15g moveto\n%.15g %.15g %.15g %.15g %.15g %.15g curveto\n", c0[0],
                       CanvasPsY(canvas, c0[1]), c1[0], CanvasPsY(canvas, c1[1]), c2[0], CanvasPsY(canvas, c2[1]), c3[0],
                       CanvasPsY(canvas, c3[1]));
    } else {
        c3[0] = p[0];
        c3[1] = p[1];
        CanvasPsPrintf(canvas, "%.15g %.15g moveto\n", c3[0], CanvasPsY(canvas, c3[1]));
    }
    for (int k = 1; k <= n - 2; k++) {
        double *b = p + 2 * k, *d = b + 2;
        for (int i = 0; i < 2; i++) {
            c1[i] = 0.333 * c3[i] + 0.667 * b[i];
            c3[i] = (k == n - 2 && !closed) ? d[i] : 0.5 * b[i] + 0.5 * d[i];
            c2[i] = 0.333 * c3[i] + 0.667 * b[i];
        }
        CanvasPsPrintf(canvas, "%.15g %.15g %.15g %.15g %.15g %.15g curveto\n", c1[0], CanvasPsY(canvas, c1[1]), c2[0],
                       CanvasPsY(canvas, c2[1]), c3[0], CanvasPsY(canvas, c3[1]));
    }
}

/* Fills the current path with the colour, through the stipple when given:
 * "clip " and the stipple, else fillOp.  Returns the services' code. */
int CanvasPsFillPath(LangInterp *interp, CanvasWidget *canvas, XColor *color, Pixmap stipple, const char *clipOp,
                     const char *fillOp) {
    if (CanvasPsColor(interp, canvas, color) != ZEL_OK) return ZEL_ERROR;
    if (stipple == None) {
        CanvasPsAppend(canvas, fillOp, (char *)NULL);
        return ZEL_OK;
    }
    CanvasPsAppend(canvas, clipOp, (char *)NULL);
    return CanvasPsStipple(interp, canvas, stipple);
}
