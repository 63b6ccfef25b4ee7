/*
 * The Jux core's small shared services: intrusive singly linked lists with
 * iterators that survive deletion, scroll state of one direction with the
 * scrollbar protocol, the table-driven subcommand dispatcher, and a few
 * utilities (text copies, per-interpreter named tables, the relief option).
 * The Jux widgets reach all of these through JuxVtab and JuxintVtab; the
 * core's own units call them directly.  Nothing here needs perl.h.
 */
#ifndef JUX_INT_H
#define JUX_INT_H

#include "qvLang.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- lists ---- */

/* One static description per kind of list: where the next link sits in the
 * listed records.  There is no previous link; prevOffset stays -1. */
typedef struct Jux_ListInfo {
    int nextOffset; /* bytes from the start of an item to its next pointer */
    int prevOffset; /* always -1 */
} Jux_ListInfo;

/* A list header, kept inside its owner's record.  Items are the owner's
 * records themselves; the list never allocates. */
typedef struct Jux_List {
    int numItems;
    void *head;
    void *tail;
} Jux_List;

/* Iterator flags. */
#define JUX_LIST_STARTED 1 /* Jux_ListStart has run */
#define JUX_LIST_DELETED 2 /* the item that was current has just been unlinked */

/* A walk over a list, owned by the caller (usually a local). */
typedef struct Jux_ListIterator {
    void *last; /* the item before curr, or curr itself at the head */
    void *curr; /* the current item, NULL past the end */
    int flags;  /* JUX_LIST_STARTED, JUX_LIST_DELETED */
} Jux_ListIterator;

void Jux_ListInit(Jux_List *list);
void Jux_ListAppend(const Jux_ListInfo *info, Jux_List *list, void *item, int flags);
void Jux_ListIterInit(Jux_ListIterator *li);
void Jux_ListStart(const Jux_ListInfo *info, Jux_List *list, Jux_ListIterator *li);
void Jux_ListNext(const Jux_ListInfo *info, Jux_List *list, Jux_ListIterator *li);
void Jux_ListDeleteCurrent(const Jux_ListInfo *info, Jux_List *list, Jux_ListIterator *li);
void Jux_ListInsertBefore(const Jux_ListInfo *info, Jux_List *list, void *item, Jux_ListIterator *li);
int Jux_ListFind(const Jux_ListInfo *info, Jux_List *list, void *item, Jux_ListIterator *li);
int Jux_ListRemove(const Jux_ListInfo *info, Jux_List *list, void *item, Jux_ListIterator *li);
int Jux_ListDeleteRange(const Jux_ListInfo *info, Jux_List *list, void *fromItem, void *toItem,
                        Jux_ListIterator *li);

/* The same operations for lists whose items keep their next link in their
 * first word. */
void Jux_SimpleListInit(Jux_List *list);
void Jux_SimpleListAppend(Jux_List *list, void *item, int flags);
void Jux_SimpleListIterInit(Jux_ListIterator *li);
void Jux_SimpleListStart(Jux_List *list, Jux_ListIterator *li);
void Jux_SimpleListNext(Jux_List *list, Jux_ListIterator *li);
void Jux_SimpleListDeleteCurrent(Jux_List *list, Jux_ListIterator *li);
void Jux_SimpleListInsertBefore(Jux_List *list, void *item, Jux_ListIterator *li);
int Jux_SimpleListFind(Jux_List *list, void *item, Jux_ListIterator *li);
int Jux_SimpleListRemove(Jux_List *list, void *item, Jux_ListIterator *li);
int Jux_SimpleListDeleteRange(Jux_List *list, void *fromItem, void *toItem, Jux_ListIterator *li);

/* ---- scrolling ---- */

/* Unit types: whole numbers (rows, pixels) or reals.  Any type other than
 * JUX_SCROLL_INT is read as real. */
#define JUX_SCROLL_INT 1
#define JUX_SCROLL_REAL 2

/* Scroll state of one direction: total size, the visible window, the first
 * visible position and one scroll step, in the unit of the type.  The
 * command (the -xscrollcommand or -yscrollcommand callback) belongs to the
 * widget's options; NULL for none. */
typedef struct Jux_IntScrollInfo {
    int type; /* JUX_SCROLL_INT */
    LangCallback command;
    int total, window, offset, unit;
} Jux_IntScrollInfo;

typedef struct Jux_RealScrollInfo {
    int type; /* JUX_SCROLL_REAL */
    LangCallback command;
    double total, window, offset, unit;
} Jux_RealScrollInfo;

/* Either form; the shared head tells which. */
typedef union Jux_ScrollInfo {
    struct {
        int type;
        LangCallback command;
    } head;
    Jux_IntScrollInfo i;
    Jux_RealScrollInfo r;
} Jux_ScrollInfo;

void Jux_ScrollInfoInit(Jux_ScrollInfo *si, int type);
void Jux_ScrollInfoFractions(Jux_ScrollInfo *si, double *first, double *last);
int Jux_ScrollInfoSetView(LangInterp *interp, Jux_ScrollInfo *si, int argc, Arg *argv, int compat);
void Jux_ScrollInfoNotify(LangInterp *interp, Jux_ScrollInfo *si);

/* ---- subcommand dispatch ---- */

/* A subcommand's procedure, and the default row's argument check (nonzero
 * accepts). */
typedef int Jux_SubCmdProc(void *clientData, LangInterp *interp, int argc, Arg *argv);
typedef int Jux_CheckArgvProc(void *clientData, LangInterp *interp, int argc, Arg *argv);

#define JUX_VAR_ARGS (-1)    /* no upper bound on an argument count */
#define JUX_DEFAULT_LEN (-1) /* name length not known yet: computed on first use */

/* One row of a command's subcommand table.  A row without a name is the
 * default row: it takes the subcommand word as its own first argument. */
typedef struct Jux_SubCmdRow {
    int namelen;       /* strlen(name), or JUX_DEFAULT_LEN until the first dispatch */
    const char *name;  /* NULL for the default row */
    int minargc;       /* bounds on the words after the subcommand word */
    int maxargc;       /* JUX_VAR_ARGS for any */
    Jux_SubCmdProc *proc;
    const char *info;  /* usage text of the arguments */
    Jux_CheckArgvProc *checkArgvProc; /* default row only; NULL accepts everything */
} Jux_SubCmdRow;

/* A command's description for Jux_DispatchSubCmd. */
typedef struct Jux_CmdInfo {
    int numSubCmds; /* rows in the table, the default row included */
    int minargc;    /* bounds on the words after the command word */
    int maxargc;    /* JUX_VAR_ARGS for any */
    const char *info; /* usage text of the command */
} Jux_CmdInfo;

int Jux_DispatchSubCmd(const Jux_CmdInfo *cmdInfo, Jux_SubCmdRow *rows, void *clientData, LangInterp *interp,
                       int argc, Arg *argv);
int Jux_WrongArgsError(LangInterp *interp, int argc, Arg *argv, int prefixCount, const char *usage);

/* ---- utilities ---- */

/* Relief values of the relief option. */
#define JUX_RELIEF_RAISED 1
#define JUX_RELIEF_FLAT 2
#define JUX_RELIEF_SUNKEN 4
#define JUX_RELIEF_GROOVE 8
#define JUX_RELIEF_RIDGE 16
#define JUX_RELIEF_SOLID 32

char *Jux_StrDup(const char *text);
Zel_HashTable *Jux_InterpNamedTable(LangInterp *interp, const char *name, Zel_InterpDeleteProc *deleteProc);
int JuxReliefOptionParse(void *clientData, LangInterp *interp, QvWindow *win, Arg value, char *widgRec,
                         int offset);
Arg JuxReliefOptionPrint(void *clientData, QvWindow *win, char *widgRec, int offset, Zel_FreeProc **freeProcPtr);

#ifdef __cplusplus
}
#endif

#endif
