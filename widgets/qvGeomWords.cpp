/*
 * Word lookup for the pack and grid managers: a typed word names the first
 * row whose name it begins, once it is at least that row's shortest
 * prefix.  No uniqueness test, so table order settles shared prefixes.
 */
#include <string.h>
#include "qvGeomWords.h"

/* See qvGeomWords.h. */
int QvGeomLookupWord(const char *word, const QvGeomWord *rows, int count, int skipDash) {
    if (skipDash && word[0] == '-') word++;
    size_t length = strlen(word);
    if (length == 0) return -1;
    for (int i = 0; i < count; i++)
        if ((int)length >= rows[i].minLength && strncmp(rows[i].name, word, length) == 0) return i;
    return -1;
}
