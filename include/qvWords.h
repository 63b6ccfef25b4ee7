/*
 * Matching a typed word against the names of a table, the way widget
 * subcommands, geometry-manager options and the generic commands' words
 * are matched: the word is a prefix of the full name over its own length,
 * at least the row's shortest prefix long, and the first row in table
 * order wins (where two names begin alike, the shortest prefix settles
 * it); or the word must name one name alone (QvLookupUniqueWord, where
 * the caller words its own message).  Unique-prefix matching with the
 * "bad"/"ambiguous" message is Zel_LookupTableIndex's.  Header-only, so
 * that extension modules, which reach the core only through its tables,
 * use the same code.
 */
#ifndef QV_WORDS_H
#define QV_WORDS_H

#include <string.h>

/* One name of a table; a row without name ends a table given without count. */
typedef struct QvWord {
    const char *name; /* the full name (for options without a leading "-" when QV_WORD_SKIP_DASH is used) */
    int minLength;    /* characters that must be typed */
} QvWord;

enum { QV_WORD_SKIP_DASH = 1 }; /* one leading "-" of the word is not part of it */

/* True when word is a prefix of name at least minLength characters long
 * and no longer than name; an empty word matches only with minLength 0. */
static inline int QvWordIsPrefix(const char *word, const char *name, int minLength) {
    size_t length = strlen(word);
    /* a name shorter than the word differs from it at its own NUL */
    return (int)length >= minLength && strncmp(name, word, length) == 0;
}

/* QvWordIsPrefix for a word of known length: most rows are told apart by
 * their first letter. */
static inline int QvWordIsPrefixOfLength(const char *word, size_t length, const char *name, int minLength) {
    return (int)length >= minLength && name[0] == word[0] && strncmp(name, word, length) == 0;
}

/*
 * The index of the first of count rows (count < 0: up to the row without
 * name) that word names, or -1.  An empty word names nothing.
 */
static inline int QvLookupWord(const char *word, const QvWord *rows, int count, int flags) {
    if ((flags & QV_WORD_SKIP_DASH) && word[0] == '-') word++;
    if (word[0] == '\0') return -1;
    size_t length = strlen(word);
    for (int i = 0; count < 0 ? rows[i].name != NULL : i < count; i++)
        if (QvWordIsPrefixOfLength(word, length, rows[i].name, rows[i].minLength > 0 ? rows[i].minLength : 1)) return i;
    return -1;
}

/*
 * The index of the name that word abbreviates uniquely, or that it equals
 * (an equal name wins over others it is a prefix of), among the first
 * count names (count < 0: up to a NULL name); -1 when it names none or is
 * ambiguous.  Name k takes part only while bit k of allowed is set.
 */
static inline int QvLookupUniqueWord(const char *word, const char *const *names, int count, unsigned allowed) {
    size_t length = strlen(word);
    int match = -1, matches = 0;
    for (int k = 0; count < 0 ? names[k] != NULL : k < count; k++) {
        if (!(allowed & (1u << k)) || strncmp(names[k], word, length) != 0) continue;
        if (strlen(names[k]) == length) return k;
        match = k;
        matches++;
    }
    return matches == 1 ? match : -1;
}

#endif
