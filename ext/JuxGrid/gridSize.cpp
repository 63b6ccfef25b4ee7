/*
 * Sizes of the grid's rows and columns: the size setting (auto, default,
 * pixels or characters, and a pad on each side), how it is written and
 * printed as -size, -pad0 and -pad1, the pixel size of one row or column
 * that geometry, scrolling and drawing use, and the "size" subcommand.
 */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "juxGrid.h"
#include "qvWords.h"

/* The largest item width (axis 0) or height (axis 1) among the record's
 * cells, at least 1; the default's pixels when it has no cells. */
int JuxGridAutoSize(JuxGridRowCol *rowCol, int which, JuxGridSize *defSize) {
    if (rowCol->table.count == 0) return defSize->pixels;
    int size = 1;
    unsigned long pos = 0;
    for (JuxGridSlot *slot; (slot = JuxGridTableNext(&rowCol->table, &pos)) != NULL;) {
        JuxGridEntry *chPtr = (JuxGridEntry *)slot->value;
        if (chPtr->item != NULL && chPtr->item->base.size[which] > size) size = chPtr->item->base.size[which];
    }
    return size;
}

/* chars characters of unit pixels each (chars is never negative), at most
 * JG_MAX_PIXELS. */
static int CharPixels(double chars, int unit) {
    double pixels = chars * unit;
    return pixels < JG_MAX_PIXELS ? (int)pixels : JG_MAX_PIXELS;
}

/* The content size in pixels of row or column index, with its pads. */
int JuxGridElementSize(JuxGridWidget *wPtr, JuxGridDataSet *dataSet, int which, int index, JuxGridSize *defSize,
                       int *pad0, int *pad1) {
    return JuxGridRecordSize(wPtr, JuxGridFindRowCol(dataSet, which, index), which, defSize, pad0, pad1);
}

/* JuxGridElementSize of the record rowCol (NULL: a row or column without
 * one), for callers that hold the record already. */
int JuxGridRecordSize(JuxGridWidget *wPtr, JuxGridRowCol *rowCol, int which, JuxGridSize *defSize, int *pad0,
                      int *pad1) {
    JuxGridSize *pads = rowCol ? &rowCol->size : defSize;
    int size = defSize->pixels;
    if (rowCol != NULL) switch (rowCol->size.sizeType) {
        case JUX_GRID_AUTO: size = JuxGridAutoSize(rowCol, which, defSize); break;
        case JUX_GRID_PIXELS: size = rowCol->size.sizeValue; break;
        case JUX_GRID_CHARS: size = CharPixels(rowCol->size.charValue, wPtr->fontSize[which]); break;
        default:
            pads = defSize;
            if (defSize->sizeType == JUX_GRID_AUTO) size = JuxGridAutoSize(rowCol, which, defSize);
            break;
        }
    *pad0 = pads->pad0;
    *pad1 = pads->pad1;
    return size;
}

/* The pixels of a default setting of axis which, from its type. */
static void DefaultPixels(JuxGridWidget *wPtr, int which, int autoToo) {
    JuxGridSize *s = &wPtr->defSize[which];
    if (s->sizeType == JUX_GRID_AUTO && autoToo)
        s->pixels = which == 0 ? 10 * wPtr->fontSize[0] : wPtr->fontSize[1];
    else if (s->sizeType == JUX_GRID_CHARS)
        s->pixels = CharPixels(s->charValue, wPtr->fontSize[which]);
    else if (s->sizeType == JUX_GRID_PIXELS && !autoToo)
        s->pixels = s->sizeValue;
}

/* Both defaults' pixels after a font change. */
void JuxGridDefaultPixels(JuxGridWidget *wPtr) {
    for (int i = 0; i < 2; i++) DefaultPixels(wPtr, i, 1);
}

/* "Nchar": a number that is not negative, optional white space, "char",
 * then only white space. */
int JuxGridParseCharSize(LangInterp *interp, const char *text, double *out) {
    char *end;
    double value = strtod(text, &end);
    const char *p = end;
    int ok = end != text && value >= 0;
    if (ok) {
        while (isspace((unsigned char)*p)) p++;
        ok = strncmp(p, "char", 4) == 0;
    }
    if (ok) {
        for (p += 4; isspace((unsigned char)*p); p++) {
        }
        ok = *p == '\0';
    }
    if (!ok) {
        Zel_AppendToResult(interp, "bad screen distance \"", text, "\"", (char *)NULL);
        return ZEL_ERROR;
    }
    *out = value;
    return ZEL_OK;
}

/* Prints a setting as -size ... -pad0 ... -pad1 ... */
static void PrintSize(LangInterp *interp, JuxGridSize *s) {
    char size[64], text[160];
    if (s->sizeType == JUX_GRID_AUTO)
        strcpy(size, "auto");
    else if (s->sizeType == JUX_GRID_PIXELS)
        snprintf(size, sizeof size, "%d", s->sizeValue);
    else if (s->sizeType == JUX_GRID_CHARS)
        snprintf(size, sizeof size, "%fchar", s->charValue);
    else
        strcpy(size, "default");
    snprintf(text, sizeof text, "-size %s -pad0 %d -pad1 %d", size, s->pad0, s->pad1);
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, text, (char *)NULL);
}

/* The value of -size into s. */
static int ParseSizeValue(LangInterp *interp, JuxGridWidget *wPtr, const char *value, JuxGridSize *s) {
    if (strcmp(value, "auto") == 0 || strcmp(value, "default") == 0) {
        s->sizeType = value[0] == 'a' ? JUX_GRID_AUTO : JUX_GRID_DEFAULT;
        s->sizeValue = 0;
    } else if (Qv_GetPixels(interp, JG_WINDOW(wPtr), value, &s->sizeValue) == ZEL_OK) {
        s->sizeType = JUX_GRID_PIXELS;
        s->sizeValue = JuxGridClampPixels(s->sizeValue);
    } else {
        Zel_ResetResult(interp);
        if (JuxGridParseCharSize(interp, value, &s->charValue) != ZEL_OK) return ZEL_ERROR;
        s->sizeType = JUX_GRID_CHARS;
    }
    return ZEL_OK;
}

/* Prints a setting (no words) or applies option/value pairs to it, all or
 * nothing; *changed (when asked) tells whether anything differs. */
int JuxGridConfigSize(LangInterp *interp, JuxGridWidget *wPtr, int argc, Arg *argv, JuxGridSize *sizePtr,
                      int *changed) {
    if (argc == 0) {
        PrintSize(interp, sizePtr);
        return ZEL_OK;
    }
    if (argc % 2) {
        Zel_AppendToResult(interp, "value missing for option \"", LangValueToString(argv[argc - 1]), "\"",
                           (char *)NULL);
        return ZEL_ERROR;
    }
    JuxGridSize s = *sizePtr;
    for (int i = 0; i < argc; i += 2) {
        const char *option = LangValueToString(argv[i]), *value = LangValueToString(argv[i + 1]);
        int result;
        if (QvWordIsPrefix(option, "-size", 0))
            result = ParseSizeValue(interp, wPtr, value, &s);
        else if (strcmp(option, "-pad0") == 0)
            result = Qv_GetPixels(interp, JG_WINDOW(wPtr), value, &s.pad0);
        else if (strcmp(option, "-pad1") == 0)
            result = Qv_GetPixels(interp, JG_WINDOW(wPtr), value, &s.pad1);
        else {
            Zel_AppendToResult(interp, "Unknown option \"", option, "\"; must be -pad0, -pad1 or -size",
                               (char *)NULL);
            result = ZEL_ERROR;
        }
        if (result != ZEL_OK) return ZEL_ERROR;
    }
    s.pad0 = JuxGridClampPixels(s.pad0);
    s.pad1 = JuxGridClampPixels(s.pad1);
    if (changed)
        *changed = s.sizeType != sizePtr->sizeType || s.sizeValue != sizePtr->sizeValue ||
                   s.charValue != sizePtr->charValue || s.pad0 != sizePtr->pad0 || s.pad1 != sizePtr->pad1;
    *sizePtr = s;
    return ZEL_OK;
}

/* size row|column index|default ?option value ...? */
static int JuxGridSizeRowColumnCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    JuxGridWidget *wPtr = (JuxGridWidget *)clientData;
    int which = LangValueToString(argv[-1])[0] == 'c' ? 0 : 1;
    int index, changed = 0, result;
    if (Zel_ArgToInt(interp, argv[0], &index) == ZEL_OK) {
        index = JuxGridClampIndex(index); /* as the index forms clamp it */
        JuxGridRowCol *rowCol = JuxGridFindOrNewRowCol(wPtr->dataSet, which, index, &changed);
        int changedToo = 0;
        result = JuxGridConfigSize(interp, wPtr, argc - 1, argv + 1, &rowCol->size, &changedToo);
        changed |= changedToo;
    } else {
        Zel_ResetResult(interp);
        const char *word = LangValueToString(argv[0]);
        if (!QvWordIsPrefix(word, "default", 1)) {
            Zel_AppendToResult(interp, "unknown option \"", word, "\"; must be an integer or \"default\"",
                               (char *)NULL);
            return ZEL_ERROR;
        }
        JuxGridSize *s = &wPtr->defSize[which];
        result = JuxGridConfigSize(interp, wPtr, argc - 1, argv + 1, s, &changed);
        if (result == ZEL_OK) {
            if (s->sizeType == JUX_GRID_DEFAULT) {
                s->sizeType = JUX_GRID_CHARS;
                s->charValue = which == 0 ? 10.0 : 1.1;
            }
            DefaultPixels(wPtr, which, 0);
        }
    }
    if (changed) ScheduleJuxGridUpdate(wPtr, JG_UPDATE_RESIZE);
    return result;
}

static Jux_SubCmdRow JuxGridSizeSubCmds[] = {
    {JUX_DEFAULT_LEN, "row", 1, JUX_VAR_ARGS, JuxGridSizeRowColumnCmd, "index ?option value ...?", NULL},
    {JUX_DEFAULT_LEN, "column", 1, JUX_VAR_ARGS, JuxGridSizeRowColumnCmd, "index ?option value ...?", NULL},
};
static const Jux_CmdInfo JuxGridSizeCmdInfo = {2, 1, JUX_VAR_ARGS, "option index ?arg ...?"};

/* size row|column ...: words from "size" on. */
int JuxGridSizeCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    return Jux_DispatchSubCmd(&JuxGridSizeCmdInfo, JuxGridSizeSubCmds, clientData, interp, argc + 1, argv - 1);
}
