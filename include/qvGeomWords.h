/*
 * Word lookup shared by the pack and grid managers (widgets/qvGeomWords.cpp):
 * their subcommands and options are matched as a prefix of the full name
 * over the typed length, the first row in table order winning, with a
 * shortest prefix per row where two names begin alike.
 */
#ifndef QV_GEOM_WORDS_H
#define QV_GEOM_WORDS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QvGeomWord {
    const char *name; /* the full name, without a leading "-" for options */
    int minLength;    /* characters that must be typed (after a skipped "-") */
} QvGeomWord;

/* The index of the first of count rows that word names, or -1.  With
 * skipDash one leading "-" of the word is ignored.  An empty word names
 * nothing. */
int QvGeomLookupWord(const char *word, const QvGeomWord *rows, int count, int skipDash);

#ifdef __cplusplus
}
#endif

#endif
