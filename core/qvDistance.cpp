/*
 * Screen distances: a number with an optional unit letter (c centimetres,
 * i inches, m millimetres, p printer's points; none for pixels), converted
 * to millimetres or to whole pixels with the sizes of the window's screen in
 * pixels and in millimetres.
 */
#include <ctype.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include "qvResource.h"

/* Millimetres per unit; pixels have no fixed size and are marked with 0. */
static const struct {
    char letter;
    double millimetres;
} distanceUnits[] = {
    {'c', 10.0},
    {'i', 25.4},
    {'m', 1.0},
    {'p', 25.4 / 72.0},
};

/* The length of the decimal number at text: optional sign, digits with an
 * optional fraction, an optional exponent; 0 when there is none. */
static size_t NumberLength(const char *text) {
    const char *p = text;
    size_t digits = 0;
    if (*p == '+' || *p == '-') p++;
    while (isdigit((unsigned char)*p)) p++, digits++;
    if (*p == '.') {
        p++;
        while (isdigit((unsigned char)*p)) p++, digits++;
    }
    if (digits == 0) return 0;
    if (*p == 'e' || *p == 'E') {
        const char *e = p + 1;
        if (*e == '+' || *e == '-') e++;
        if (isdigit((unsigned char)*e)) {
            while (isdigit((unsigned char)*e)) e++;
            p = e;
        }
    }
    return (size_t)(p - text);
}

/*
 * Splits a distance into its number and its millimetres per unit (0 for
 * pixels).  Returns 0, or 1 with "bad screen distance" in the result when
 * there is an interpreter.
 */
static int ParseDistance(LangInterp *interp, const char *string, double *valuePtr, double *unitPtr) {
    const char *p = string;
    char number[64];
    while (isspace((unsigned char)*p)) p++;
    size_t length = NumberLength(p);
    if (length == 0 || length >= sizeof number) goto bad;
    memcpy(number, p, length);
    number[length] = '\0';
    *valuePtr = strtod(number, NULL);
    p += length;
    while (isspace((unsigned char)*p)) p++;
    *unitPtr = 0.0;
    if (*p != '\0') {
        size_t i = 0;
        while (i < sizeof distanceUnits / sizeof distanceUnits[0] && distanceUnits[i].letter != *p) i++;
        if (i == sizeof distanceUnits / sizeof distanceUnits[0]) goto bad;
        *unitPtr = distanceUnits[i].millimetres;
        p++;
        while (isspace((unsigned char)*p)) p++;
        if (*p != '\0') goto bad;
    }
    return ZEL_OK;
bad:
    if (interp != NULL) Zel_AppendToResult(interp, "bad screen distance \"", string, "\"", NULL);
    return ZEL_ERROR;
}

static Screen *ScreenOf(QvWindow *win) { return ScreenOfDisplay(win->display, win->screenNum); }

/* Puts "screen distance "string" is out of range" in the result (when there
 * is an interpreter); returns 1. */
static int OutOfRange(LangInterp *interp, const char *string) {
    if (interp != NULL) Zel_AppendToResult(interp, "screen distance \"", string, "\" is out of range", NULL);
    return ZEL_ERROR;
}

/*
 * A screen distance in millimetres; a plain number counts as pixels of the
 * window's screen.  Returns 0 with *doublePtr set, or 1 with the message.
 */
int Qv_GetScreenMM(LangInterp *interp, QvWindow *win, const char *string, double *doublePtr) {
    double value, unit;
    if (ParseDistance(interp, string, &value, &unit) != ZEL_OK) return ZEL_ERROR;
    Screen *screen = ScreenOf(win);
    double mm = unit == 0.0 ? value * screen->mwidth / screen->width : value * unit;
    if (!isfinite(mm)) return OutOfRange(interp, string);
    *doublePtr = mm;
    return ZEL_OK;
}

/*
 * A screen distance in whole pixels of the window's screen, rounded half
 * away from zero.  Returns 0 with *intPtr set, or 1 with the message: a
 * distance whose pixels no int holds (2**31, 1e308 ...) is refused rather
 * than wrapped.  On a screen of no known size (0 mm), a distance with a
 * unit is 0 pixels.
 */
int Qv_GetPixels(LangInterp *interp, QvWindow *win, const char *string, int *intPtr) {
    double value, unit;
    if (ParseDistance(interp, string, &value, &unit) != ZEL_OK) return ZEL_ERROR;
    Screen *screen = ScreenOf(win);
    /* A screen of no known size (0 mm) gives the other units no pixels. */
    double pixels = unit == 0.0            ? value
                    : screen->mwidth <= 0 ? 0.0
                                          : value * unit * screen->width / screen->mwidth;
    double rounded = pixels < 0 ? ceil(pixels - 0.5) : floor(pixels + 0.5);
    if (!(rounded >= (double)INT_MIN && rounded <= (double)INT_MAX)) return OutOfRange(interp, string);
    *intPtr = (int)rounded;
    return ZEL_OK;
}
