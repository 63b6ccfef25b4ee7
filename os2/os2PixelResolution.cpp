/*
 * The font resolution setting QV_PM_PIXRES: the dots per inch that the X
 * font emulation uses where the device reports a font resolution of 120.
 * Only a decimal number above 0 replaces the default of 72; anything else
 * (0, a negative number, text) is ignored, so that no later computation
 * divides by it.
 */
#include <errno.h>
#include <stdlib.h>
#include "os2Int.h"

/* Stores the resolution read from text and returns 1, or returns 0 and
 * stores nothing.  Blanks after the number are allowed. */
int OS2ReadPixelResolution(const char *text, LONG *resolution) {
    if (text == NULL) return 0;
    char *end;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (end == text || errno != 0) return 0;
    while (*end == ' ' || *end == '\t') end++;
    if (*end != '\0' || value <= 0 || value > 100000) return 0;
    *resolution = (LONG)value;
    return 1;
}
