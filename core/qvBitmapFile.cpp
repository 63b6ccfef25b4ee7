/*
 * The reader of X bitmap (XBM) text, from a string or a file, and
 * XReadBitmapFile of the emulation, which makes a depth-1 pixmap of a
 * file.  The text is C source: "#define name_width 8" and the like, then
 * "static char name_bits[] = { 0x0f, ... };"; words are separated by white
 * space and commas, and only the sizes, the hot spot and the bytes matter.
 */
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include "qvBorder.h"

#define MAX_WORD_LENGTH 100       /* a longer word is a format error */
#define MAX_SIDE 32767            /* X sizes are 16-bit */
#define MAX_BITMAP_BYTES (1 << 24) /* more than any sane bitmap */

/* Where the words come from: the rest of a string, or a channel. */
typedef struct BitmapSource {
    const char *string;  /* NULL when reading the channel */
    Zel_Channel channel;
} BitmapSource;

/* The next byte of the input, or -1 at its end (or on a read error). */
static int BitmapFileGetChar(BitmapSource *src) {
    if (src->string != NULL) return *src->string == '\0' ? -1 : (unsigned char)*src->string++;
    char c;
    return Zel_ChannelRead(src->channel, &c, 1) == 1 ? (unsigned char)c : -1;
}

/* White space and commas separate words. */
static int IsSeparator(int c) { return c == ',' || (c != -1 && isspace(c)); }

/* The next word into word[MAX_WORD_LENGTH + 1]: 1, or 0 at the end of the
 * input or for a word that is too long. */
static int NextWord(BitmapSource *src, char *word) {
    int c = BitmapFileGetChar(src);
    while (c != -1 && IsSeparator(c)) c = BitmapFileGetChar(src);
    if (c == -1) return 0;
    int length = 0;
    while (c != -1 && !IsSeparator(c)) {
        if (length == MAX_WORD_LENGTH) return 0;
        word[length++] = (char)c;
        c = BitmapFileGetChar(src);
    }
    word[length] = '\0';
    return 1;
}

/* A number of C syntax (decimal, 0x hexadecimal, 0 octal) at the start of
 * word in *valuePtr: 1, or 0 when none is there, it does not fit an int,
 * or (when whole) characters follow it. */
static int ParseNumber(const char *word, int whole, int *valuePtr) {
    char *end;
    errno = 0;
    long value = strtol(word, &end, 0);
    if (end == word || errno == ERANGE || value > INT_MAX || value < INT_MIN) return 0;
    if (whole && *end != '\0') return 0;
    *valuePtr = (int)value;
    return 1;
}

/* 1 when word ends in suffix (or is the suffix). */
static int EndsWith(const char *word, const char *suffix) {
    size_t n = strlen(word), m = strlen(suffix);
    return n >= m && strcmp(word + n - m, suffix) == 0;
}

/* Where a header word puts the value that follows it, or NULL. */
static int *HeaderField(const char *word, int *width, int *height, int *hotX, int *hotY) {
    if (EndsWith(word, "_width")) return width;
    if (EndsWith(word, "_height")) return height;
    if (EndsWith(word, "_x_hot")) return hotX;
    if (EndsWith(word, "_y_hot")) return hotY;
    return NULL;
}

/* What reading found wrong. */
enum { READ_OK, READ_FORMAT, READ_X10 };

/* Reads the header up to the brace that opens the bytes. */
static int ReadHeader(BitmapSource *src, int *width, int *height, int *hotX, int *hotY) {
    char word[MAX_WORD_LENGTH + 1];
    for (;;) {
        if (!NextWord(src, word)) return READ_FORMAT;
        int *field = HeaderField(word, width, height, hotX, hotY);
        if (field != NULL) {
            if (!NextWord(src, word) || !ParseNumber(word, 1, field)) return READ_FORMAT;
        } else if (strcmp(word, "char") == 0) {
            do {
                if (!NextWord(src, word)) return READ_FORMAT;
            } while (strcmp(word, "{") != 0);
            return READ_OK;
        } else if (strcmp(word, "{") == 0) {
            return READ_X10;
        }
    }
}

/* Reads count bytes into an allocated buffer; NULL on a format error. */
static char *ReadBytes(BitmapSource *src, size_t count) {
    char word[MAX_WORD_LENGTH + 1];
    char *bits = (char *)Zel_MemAlloc((long)count);
    for (size_t i = 0; i < count; i++) {
        int value;
        if (!NextWord(src, word) || !ParseNumber(word, 0, &value)) {
            Zel_MemFree(bits);
            return NULL;
        }
        bits[i] = (char)value;
    }
    return bits;
}

/* Reads header and bytes; the bits or NULL with *problem set. */
static char *ReadBitmap(BitmapSource *src, int *widthPtr, int *heightPtr, int *hotXPtr, int *hotYPtr,
                        int *problem) {
    int width = 0, height = 0, hotX = -1, hotY = -1;
    *problem = ReadHeader(src, &width, &height, &hotX, &hotY);
    if (*problem != READ_OK) return NULL;
    *problem = READ_FORMAT;
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE) return NULL;
    size_t count = ((size_t)width + 7) / 8 * (size_t)height;
    if (count > MAX_BITMAP_BYTES) return NULL;
    char *bits = ReadBytes(src, count);
    if (bits == NULL) return NULL;
    *problem = READ_OK;
    *widthPtr = width;
    *heightPtr = height;
    *hotXPtr = hotX;
    *hotYPtr = hotY;
    return bits;
}

/* Opens the file of a bitmap; NULL with a message when it cannot. */
static Zel_Channel OpenBitmapFile(LangInterp *interp, const char *fileName) {
    if (interp != NULL && Zel_InterpIsSafe(interp)) {
        Zel_AppendToResult(interp, "can't get bitmap data from a file in a", " safe interpreter", NULL);
        return NULL;
    }
    ZelDynString buffer;
    const char *path = LangTranslateFileName(interp, fileName, &buffer);
    Zel_Channel channel = Zel_ChannelOpen(NULL, path, "r", 0); /* errno stays the open's */
    if (channel == NULL && interp != NULL) {
        const char *reason = Zel_ErrnoMessage(interp);
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "couldn't read bitmap file \"", fileName, "\": ", reason, NULL);
    }
    Zel_DynStringFree(&buffer);
    return channel;
}

/*
 * The bits of X bitmap text, taken from string when it is not NULL, else
 * read from the file: an allocated buffer (X bitmap layout) that the
 * caller frees with Zel_MemFree, with width, height and hot spot (-1 when
 * the text has none).  NULL on failure, with a message in the interpreter
 * when there is one.
 */
char *QvGetBitmapData(LangInterp *interp, const char *string, const char *fileName, int *widthPtr,
                      int *heightPtr, int *hotXPtr, int *hotYPtr) {
    BitmapSource src = {string, NULL};
    if (string == NULL) {
        src.channel = OpenBitmapFile(interp, fileName);
        if (src.channel == NULL) return NULL;
    }
    int problem;
    char *bits = ReadBitmap(&src, widthPtr, heightPtr, hotXPtr, hotYPtr, &problem);
    if (src.channel != NULL) Zel_ChannelClose(NULL, src.channel);
    if (bits == NULL && interp != NULL) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp,
                           problem == READ_X10 ? "format error in bitmap data; "
                                                 "looks like it's an obsolete X10 bitmap file"
                                               : "format error in bitmap data",
                           NULL);
    }
    return bits;
}

/*
 * A depth-1 pixmap for the drawable's screen made from an X bitmap file,
 * with its size and hot spot (-1 when the file names none).  BitmapSuccess,
 * or BitmapFileInvalid for any failure (the outputs then untouched).
 */
int XReadBitmapFile(Display *display, Drawable drawable, const char *fileName, unsigned int *widthPtr,
                    unsigned int *heightPtr, Pixmap *bitmapPtr, int *hotXPtr, int *hotYPtr) {
    int width, height, hotX, hotY;
    char *bits = QvGetBitmapData(NULL, NULL, fileName, &width, &height, &hotX, &hotY);
    if (bits == NULL) return BitmapFileInvalid;
    Pixmap bitmap = XCreateBitmapFromData(display, drawable, bits, (unsigned)width, (unsigned)height);
    Zel_MemFree(bits);
    if (bitmap == None) return BitmapFileInvalid;
    *bitmapPtr = bitmap;
    *widthPtr = (unsigned)width;
    *heightPtr = (unsigned)height;
    if (hotXPtr != NULL) *hotXPtr = hotX;
    if (hotYPtr != NULL) *hotYPtr = hotY;
    return BitmapSuccess;
}
