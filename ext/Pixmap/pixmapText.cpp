/*
 * Reading XPM text into lines: the array declaration's quoted strings,
 * found between the braces with comments, white space and commas around
 * them, from data or from a file, and the four numbers of the header
 * line.  The lines are one allocation: the pointers, ended by NULL, then
 * the characters of every string, so freeing the array frees them all.
 */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include "langInt.h"
#include "pixmapInt.h"
#include "qvVtabCalls.h"

/* Past the comment that begins at p ("/" "*"), or at the end of the text
 * when it is not closed. */
static const char *SkipComment(const char *p) {
    const char *end = strstr(p + 2, "*/");
    return end != NULL ? end + 2 : p + strlen(p);
}

static int IsComment(const char *p) { return p[0] == '/' && p[1] == '*'; }

/* Where the text's strings are counted, and on a second pass copied. */
typedef struct TextScan {
    int count;         /* strings found */
    size_t chars;      /* their characters, each with its terminator */
    char **lines;      /* NULL while counting */
    char *next;        /* where the next string's characters go */
} TextScan;

/* Takes the string from start to end (exclusive); 0 when there are too many. */
static int TakeString(TextScan *scan, const char *start, const char *end) {
    if (scan->count == INT_MAX - 1) return 0;
    size_t length = (size_t)(end - start);
    if (scan->lines != NULL) {
        scan->lines[scan->count] = scan->next;
        memcpy(scan->next, start, length);
        scan->next[length] = '\0';
        scan->next += length + 1;
    }
    scan->count++;
    scan->chars += length + 1;
    return 1;
}

/* The strings of the list after the first "{", up to "}" or the end. 1
 * when the text is well formed. */
static int ScanText(const char *text, TextScan *scan) {
    const char *p = text;
    while (XpmIsSpace(*p)) p++;
    if (strncmp(p, "/* XPM", 6) != 0) return 0;
    while (*p != '{') { /* the declaration: no string may stand in it */
        if (*p == '\0' || *p == '"') return 0;
        p = IsComment(p) ? SkipComment(p) : p + 1;
    }
    p++;
    for (;;) {
        if (XpmIsSpace(*p) || *p == ',') p++;
        else if (IsComment(p)) p = SkipComment(p);
        else if (*p == '"') {
            const char *end = strchr(p + 1, '"');
            if (end == NULL || !TakeString(scan, p + 1, end)) return 0;
            p = end + 1;
        } else if (*p == '}' || *p == '\0') break;
        else return 0;
    }
    while (*p != '\0') { /* after the list: no string either */
        if (*p == '"') return 0;
        p = IsComment(p) ? SkipComment(p) : p + 1;
    }
    return scan->count > 0;
}

/*
 * The lines of XPM text (the text is not changed): the allocated array,
 * NULL-ended, with their number in *countPtr; NULL with "File format
 * error" appended to the result when the text is not XPM.
 */
char **ImgXpmParseText(LangInterp *interp, const char *text, int *countPtr) {
    TextScan scan = {0, 0, NULL, NULL};
    if (!ScanText(text, &scan)) {
        Zel_AppendToResult(interp, "File format error", NULL);
        return NULL;
    }
    size_t pointers = ((size_t)scan.count + 1) * sizeof(char *);
    char **lines = (char **)Zel_MemAlloc(pointers + scan.chars);
    TextScan copy = {0, 0, lines, (char *)lines + pointers};
    ScanText(text, &copy);
    lines[copy.count] = NULL;
    *countPtr = copy.count;
    return lines;
}

/* Appends what failed on the file and the system's reason. */
static void FileError(LangInterp *interp, const char *what, const char *path, const char *reason) {
    Zel_AppendToResult(interp, what, " file \"", path, "\": ", reason, NULL);
}

/* The file's bytes, terminated: an allocated block, or NULL with the
 * message (the descriptor is closed either way).  The bytes actually read
 * count, not the size the file had when asked. */
static char *ReadWhole(LangInterp *interp, int fd, const char *path) {
    struct stat info;
    int statFailed = fstat(fd, &info) < 0;
    if (statFailed || info.st_size < 0 || (unsigned long long)info.st_size >= (unsigned long long)LONG_MAX) {
        if (!statFailed) errno = EFBIG;
        FileError(interp, "couldn't stat", path, Zel_ErrnoMessage(interp));
        close(fd);
        return NULL;
    }
    size_t size = (size_t)info.st_size, got = 0;
    char *buffer = (char *)Zel_MemAlloc((long)size + 1);
    while (got < size) {
        ssize_t n = read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            FileError(interp, "error in reading", path, Zel_ErrnoMessage(interp));
            close(fd);
            Zel_MemFree(buffer);
            return NULL;
        }
        if (n == 0) break;
        got += (size_t)n;
    }
    buffer[got] = '\0';
    if (close(fd) < 0) {
        FileError(interp, "error closing", path, Zel_ErrnoMessage(interp));
        Zel_MemFree(buffer);
        return NULL;
    }
    return buffer;
}

/* The message of a failed Qv::TranslateFileName, which the translation
 * leaves in $@. */
static void TranslationError(LangInterp *interp) {
    dTHX;
    STRLEN length;
    const char *text = SvPV(ERRSV, length);
    while (length > 0 && text[length - 1] == '\n') length--;
    Zel_SetResultValue(interp, sv_2mortal(newSVpvn(text, length)));
}

/*
 * The lines of the XPM file of that name (after Qv::TranslateFileName):
 * as ImgXpmParseText, or NULL with a message that names the translated
 * file and the system's reason.
 */
char **ImgXpmReadFile(LangInterp *interp, const char *fileName, int *countPtr) {
    ZelDynString translated;
    const char *path = LangTranslateFileName(interp, fileName, &translated);
    char **lines = NULL;
    Zel_ResetResult(interp); /* what the Perl translation left there */
    int fd = path[0] == '\0' && fileName[0] != '\0' ? -2 : open(path, O_RDONLY);
    if (fd == -2) {
        TranslationError(interp);
    } else if (fd < 0) {
        FileError(interp, "couldn't read", path, Zel_ErrnoMessage(interp));
    } else {
        char *text = ReadWhole(interp, fd, path);
        if (text != NULL) lines = ImgXpmParseText(interp, text, countPtr);
        Zel_MemFree(text);
    }
    Zel_DynStringFree(&translated);
    return lines;
}

/* One number of the header as "%i" reads it (decimal, 0x hexadecimal, 0
 * octal, a sign allowed); 0 when there is none or it does not fit an int. */
static int HeaderNumber(const char **pp, int *valuePtr) {
    char *end;
    errno = 0;
    long value = strtol(*pp, &end, 0);
    if (end == *pp || errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
    *pp = end;
    *valuePtr = (int)value;
    return 1;
}

/* Reads width, height, colour count and characters per pixel from the
 * header line; 1 when all four are there (what follows is ignored). */
int ImgXpmReadHeader(const char *line, int *width, int *height, int *ncolors, int *cpp) {
    int *fields[] = {width, height, ncolors, cpp};
    for (int *field : fields)
        if (!HeaderNumber(&line, field)) return 0;
    return 1;
}
