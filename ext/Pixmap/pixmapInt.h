/*
 * What the units of Qv::Pixmap share: the image type record, the text
 * readers (XPM text, files, the header), the colour-line scanner and the
 * key chooser, named pixmaps and the built-in pictures.  The master and
 * instance records are the ones the core's platform services read
 * (include/juxInt.h).
 */
#ifndef QV_PIXMAP_INT_H
#define QV_PIXMAP_INT_H

#include <stddef.h>
#include "qvVtab.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- the image type (pixmapImage.cpp) ---- */
extern Qv_ImageType PixmapImageType;
int Jux_DefinePixmap(LangInterp *interp, Qv_Uid name, char **data);
char **ImgXpmFindNamed(LangInterp *interp, Qv_Uid id);

/* The white space of XPM text: blank, tab, line feed, vertical tab, form
 * feed, carriage return (never the end of the text). */
static inline int XpmIsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/* ---- XPM text (pixmapText.cpp) ---- */
char **ImgXpmParseText(LangInterp *interp, const char *text, int *countPtr);
char **ImgXpmReadFile(LangInterp *interp, const char *fileName, int *countPtr);
int ImgXpmReadHeader(const char *line, int *width, int *height, int *ncolors, int *cpp);

/* ---- colour lines (pixmapColorLine.cpp): no core calls ---- */

/* The keys of a colour line's pairs. */
enum { XPM_KEY_M, XPM_KEY_G4, XPM_KEY_G, XPM_KEY_C, XPM_KEY_S, XPM_KEY_NONE = -1 };

const char *ImgXpmColorKey(const char *p, int *keyPtr);
const char *ImgXpmColorValue(const char *p, const char **valuePtr, size_t *lengthPtr);
int ImgXpmChooseValue(const char *pairs, int grey, int depth, const char **valuePtr, size_t *lengthPtr);

/* ---- the built-in pictures (pixmapBuiltin.cpp) ---- */
void Jux_InstallBuiltinImages(const char *className, QvWindow *win);

#ifdef __cplusplus
}
#endif

#endif
