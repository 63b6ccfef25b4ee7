/*
 * The configuration engine: option tables of Qv_ConfigSpec rows through
 * which widgets apply option/value pairs to their records, take what a
 * call does not name from the option database or the table's defaults,
 * describe and print their options, and free what option fields hold.
 *
 * Tables are static and writable: the engine interns a table's strings on
 * first use and leaves in each row's flags whether the last configure call
 * named it.
 */
#ifndef QV_CONFIG_H
#define QV_CONFIG_H

#include "qvWindow.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Option types: what a row's field holds and how a value is converted. */
enum {
    QV_OPT_BOOLEAN = 1,
    QV_OPT_INT = 2,
    QV_OPT_DOUBLE = 3,
    QV_OPT_STRING = 4,
    QV_OPT_UID = 5,
    QV_OPT_COLOR = 6,
    QV_OPT_FONT = 7,
    QV_OPT_BITMAP = 8,
    QV_OPT_BORDER = 9,
    QV_OPT_RELIEF = 10,
    QV_OPT_CURSOR = 11,
    QV_OPT_ACTIVE_CURSOR = 12,
    QV_OPT_JUSTIFY = 13,
    QV_OPT_ANCHOR = 14,
    QV_OPT_SYNONYM = 15,
    QV_OPT_CAP_STYLE = 16,
    QV_OPT_JOIN_STYLE = 17,
    QV_OPT_PIXELS = 18,
    QV_OPT_MM = 19,
    QV_OPT_WINDOW = 20,
    QV_OPT_CUSTOM = 21,
    QV_OPT_CALLBACK = 22,
    QV_OPT_LANG_VALUE = 23,
    QV_OPT_SCALAR_REF = 24,
    QV_OPT_HASH_REF = 25,
    QV_OPT_ARRAY_REF = 26,
    QV_OPT_WIDGET_OBJECT = 27,
    QV_OPT_END = 28
};

/* Row flags; bits from 0x100 up are the widget's own kind bits. */
#define QV_OPTF_COLOR_ONLY 0x1
#define QV_OPTF_MONO_ONLY 0x2
#define QV_OPTF_NULL_OK 0x4
#define QV_OPTF_NO_DEFAULT 0x8
#define QV_OPTF_SPECIFIED 0x10
#define QV_OPTF_INTERNED 0x20
#define QV_OPTF_USER_BIT 0x100

/* Call flags: bit 1 applies the arguments only; bits from 0x100 up are the
 * need bits that select rows. */
#define QV_OPTF_ARGV_ONLY 0x1

/*
 * A custom option's procedures.  parse stores the converted value at
 * widgRec + offset and returns 0, or 1 with the message in interp.  print
 * returns the field as a new value that the engine then owns; it may set
 * *freeProcPtr to a procedure, which the engine then calls with the value
 * in place of dropping its reference.
 */
typedef int Qv_OptionParseProc(void *clientData, LangInterp *interp, QvWindow *win, Arg value, char *widgRec,
                               int offset);
typedef Arg Qv_OptionPrintProc(void *clientData, QvWindow *win, char *widgRec, int offset,
                               Zel_FreeProc **freeProcPtr);
typedef struct Qv_CustomOption {
    Qv_OptionParseProc *parseProc;
    Qv_OptionPrintProc *printProc;
    void *clientData;
} Qv_CustomOption;

/* One row of an option table; a row of type QV_OPT_END ends the table, a
 * row without optionName continues the named row above it. */
typedef struct Qv_ConfigSpec {
    int type;
    const char *optionName;    /* "-background"; NULL for a continuation row */
    const char *databaseName;  /* "background"; NULL for no database lookup */
    const char *databaseClass; /* "Background" */
    const char *defaultValue;  /* NULL for none */
    int offset;                /* of the field in the widget record */
    int flags;
    const Qv_CustomOption *custom; /* QV_OPT_CUSTOM rows only */
} Qv_ConfigSpec;

int Qv_ConfigureWidget(LangInterp *interp, QvWindow *win, Qv_ConfigSpec *specs, int argc, Arg *argv,
                       char *widgRec, int flags);
int Qv_ConfigureInfo(LangInterp *interp, QvWindow *win, Qv_ConfigSpec *specs, char *widgRec,
                     const char *optionName, int flags);
int Qv_ConfigureValue(LangInterp *interp, QvWindow *win, Qv_ConfigSpec *specs, char *widgRec,
                      const char *optionName, int flags);
void Qv_FreeOptions(Qv_ConfigSpec *specs, char *widgRec, Display *display, int needFlags);

/* The core's own quick getter for the command frame (in no table): 1 with
 * the printed value of a plain option named in full, else 0 and nothing
 * done. */
int QvPrintOptionQuick(LangInterp *interp, QvWindow *win, Qv_ConfigSpec *specs, char *widgRec, const char *name,
                       int flags, Arg *valuePtr);

/* The core's own check for the widgets' creation and configure (in no
 * table): has Perl run by the call destroyed the window (NULL: the record
 * already lost it)?  1 with the message in the result, else 0.  The caller
 * holds the window. */
int QvConfigureLostWindow(LangInterp *interp, QvWindow *win);
/* A creation command's first configure of its new window and record: the
 * hold before it, and after it (given its status) the check that the
 * window lived, the releases and, on failure, the window's destruction;
 * returns the final status. */
void QvHoldForCreation(QvWindow *win, void *record);
int QvEndCreation(LangInterp *interp, QvWindow *win, void *record, int status);

#ifdef __cplusplus
}
#endif

#endif
