/*
 * Colour lines of XPM text: after the pixel characters come pairs of a
 * key (m monochrome, g4 four-level grey, g grey, c colour, s symbolic)
 * and a value of one or more words.  This unit scans the pairs and picks
 * the value that suits a visual; it calls nothing of the core, so the
 * choice for visuals this display never has (grey ones) is unit-tested.
 */
#include <string.h>
#include "pixmapInt.h"

static const char *SkipSpace(const char *p) {
    while (XpmIsSpace(*p)) p++;
    return p;
}

/* The key that begins at p (a key only when white space follows it), and
 * its length; XPM_KEY_NONE and 0 when there is none. */
static int KeyAt(const char *p, int *lengthPtr) {
    static const struct { const char *name; int key; } keys[] = {
        {"g4", XPM_KEY_G4}, {"m", XPM_KEY_M}, {"g", XPM_KEY_G}, {"c", XPM_KEY_C}, {"s", XPM_KEY_S},
    };
    for (const auto &k : keys) {
        size_t n = strlen(k.name);
        if (strncmp(p, k.name, n) == 0 && XpmIsSpace(p[n])) {
            *lengthPtr = (int)n;
            return k.key;
        }
    }
    *lengthPtr = 0;
    return XPM_KEY_NONE;
}

/* Passes white space and reads a key: the position of its value (the key,
 * one white-space character and any further white space consumed) with
 * *keyPtr set, or NULL where no key stands. */
const char *ImgXpmColorKey(const char *p, int *keyPtr) {
    p = SkipSpace(p);
    int length;
    *keyPtr = KeyAt(p, &length);
    if (*keyPtr == XPM_KEY_NONE) return NULL;
    return SkipSpace(p + length + 1);
}

/* The value at p: the words up to the next word that is a key, the blanks
 * between them kept, the blanks in front of that key not (at the end of
 * the line they are kept).  Returns where the next key is looked for. */
const char *ImgXpmColorValue(const char *p, const char **valuePtr, size_t *lengthPtr) {
    const char *start = p, *end = p;
    int length;
    while (*p != '\0' && KeyAt(p, &length) == XPM_KEY_NONE) {
        while (*p != '\0' && !XpmIsSpace(*p)) p++;
        end = p;
        p = SkipSpace(p);
        if (*p == '\0') end = p;
    }
    *valuePtr = start;
    *lengthPtr = (size_t)(end - start);
    return end;
}

/*
 * The value of the pairs that suits a visual: the first non-empty value
 * of the visual's own key (m for one-bit grey, g4 for four-bit grey, g for
 * deeper grey, c for any other), else the first non-empty value whose key
 * is not s.  1 with the value's span, or 0 when no pair serves.
 */
int ImgXpmChooseValue(const char *pairs, int grey, int depth, const char **valuePtr, size_t *lengthPtr) {
    int own = !grey ? XPM_KEY_C : depth == 1 ? XPM_KEY_M : depth == 4 ? XPM_KEY_G4 : depth > 4 ? XPM_KEY_G
                                                                                              : XPM_KEY_NONE;
    int found = 0, key;
    const char *p = pairs;
    while ((p = ImgXpmColorKey(p, &key)) != NULL) {
        const char *value;
        size_t length;
        p = ImgXpmColorValue(p, &value, &length);
        if (length == 0) continue;
        if (key == own || (!found && key != XPM_KEY_S)) {
            *valuePtr = value;
            *lengthPtr = length;
            found = 1;
            if (key == own) return 1;
        }
    }
    return found;
}
