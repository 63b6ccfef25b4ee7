/*
 * The binding layer's public face: the value, interpreter and runtime types
 * every deliverable shares, and the procedures of the Lang layer and the
 * runtime services (values, lists, results, error information, command
 * records, dynamic strings, channels, hash tables, preserve/release, exit and
 * asynchronous handlers, time).
 *
 * Nothing here needs perl.h: Perl's records are only named, so toolkit units
 * that never touch Perl directly can include this header.  Extensions reach
 * these procedures through the function tables (qvVtab.h), never by linking.
 */
#ifndef QV_LANG_H
#define QV_LANG_H

#include <stddef.h>
#include <stdarg.h>
#include <stdio.h>
#include "qvCompiler.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Perl's own records, named only. */
struct sv;
struct av;
struct hv;
struct cv;

typedef struct sv *Arg;          /* a Perl scalar, or NULL for no value */
typedef struct hv LangInterp;    /* a hash blessed into Qv::Interp */
typedef struct sv *LangCallback; /* a reference blessed into Qv::Callback */
typedef const char *Qv_Uid;      /* interned text: equal texts, equal address */
typedef struct QvWindow QvWindow; /* window record, owned by the window core */
typedef struct QvFont *Qv_Font;   /* core font, owned by the font layer */

/* Result codes of every command procedure. */
enum { ZEL_OK = 0, ZEL_ERROR = 1, ZEL_RETURN = 2, ZEL_BREAK = 3, ZEL_CONTINUE = 4 };

typedef int Zel_CmdProc(void *clientData, LangInterp *interp, int argc, Arg *argv);
typedef void Zel_CmdDeleteProc(void *clientData);
typedef void Zel_InterpDeleteProc(void *clientData, LangInterp *interp);
typedef void LangFreeProc(int count, Arg *vector);

/* A free procedure, or one of the markers below. */
typedef void Zel_FreeProc(void *block);
#define ZEL_STATIC ((Zel_FreeProc *)0)   /* nothing to release */
#define ZEL_VOLATILE ((Zel_FreeProc *)1) /* nothing to release; caller reuses it */
#define ZEL_DYNAMIC ((Zel_FreeProc *)3)  /* release with Zel_MemFree */

/* The command part of a command record: eight words. */
typedef struct ZelCommandInfo {
    long isNativeObjectProc;    /* always 0 here; nobody reads it */
    Zel_CmdProc *objProc;       /* preferred by Call_Qv when set */
    void *objClientData;
    Zel_CmdProc *proc;          /* used when objProc is NULL */
    void *clientData;
    Zel_CmdDeleteProc *deleteProc; /* run once when the record is cleared */
    void *deleteData;
    void *reserved;
} ZelCommandInfo;

/* What links a widget's, named object's or font object's Perl value to the
 * toolkit; attached to the Perl value as ext magic. */
typedef struct LangCommandRecord {
    ZelCommandInfo Zel;
    LangInterp *interp;  /* holds one reference */
    QvWindow *qvwin;     /* widgets only */
    Arg image;           /* name of a named object */
    Qv_Font qvfont;      /* core font of a font object, made lazily */
    struct hv *self;     /* the hash the record hangs on (widgets and named
                            objects; no reference of its own) */
    /* What a plain cget of a widget reads without its widget command (the
     * widget says so with LangSetOptionGetter): its option table and need
     * bits, read in the record that is the procedure's client data, whose
     * window pointer lies getterWindow bytes into it. */
    struct Qv_ConfigSpec *getterSpecs; /* NULL: every cget goes the general way */
    int getterFlags;
    size_t getterWindow;
} LangCommandRecord;

typedef struct ZelDynString {
    Arg value; /* NULL while empty; created on first append or read */
} ZelDynString;

typedef FILE *Zel_Channel;
typedef struct LangPattern *Lang_RegExp;

/* The option command's procedure, read at every call of Qv::option. */
extern Zel_CmdProc *LangOptionCommandVar;

/* ---- allocator and uids ---- */
void *Zel_MemAlloc(long size);
void *Zel_MemRealloc(void *block, long size);
void Zel_MemFree(void *block);
Qv_Uid Qv_InternString(const char *text);

/* ---- values ---- */
Arg Zel_ValueNewInt(int value);
Arg Zel_ValueNewString(const char *bytes, int length);
Arg LangNewStringValue(const char *text);
Arg LangNewScalar(void);
Arg Zel_ListNew(int count, Arg *vector);
Arg LangArrayFromVector(int count, Arg *vector);
Arg Zel_ConcatValues(int count, Arg *vector);
Arg LangMakeRef(Arg value);
void LangBlessInto(const char *package, Arg ref);
Arg Zel_ValueRefIncr(Arg value);
void Zel_ValueRefDecr(Arg value);
int LangValueIsUndef(Arg value);
Arg *LangAllocVec(int count);
void LangFreeVec(int count, Arg *vector);
Arg LangRecordValue(const void *bytes, size_t size);
void LangAttachRecord(Arg target, Arg record);

void Zel_ValueSetInt(Arg value, int number);
void Zel_ValueSetLong(Arg value, long number);
void Zel_ValueSetDouble(Arg value, double number);
void Zel_ValueSetBoolean(Arg value, int flag);
void Zel_ValueSetString(Arg value, const char *bytes, int length);
void Zel_ValueAppend(Arg value, const char *bytes, int length);
int Zel_ValueAppendStrings(Arg value, ...);

int Zel_ValueGetInt(LangInterp *interp, Arg value, int *out);
int Zel_ValueGetLong(LangInterp *interp, Arg value, long *out);
int Zel_ValueGetDouble(LangInterp *interp, Arg value, double *out);
int Zel_ValueGetBoolean(LangInterp *interp, Arg value, int *out);
const char *Zel_ValueGetString(Arg value, int *length);
int Zel_ArgToInt(LangInterp *interp, Arg value, int *out);
int Zel_ArgToDouble(LangInterp *interp, Arg value, double *out);
int Zel_ArgToBoolean(LangInterp *interp, Arg value, int *out);
int Zel_StringToInt(LangInterp *interp, const char *text, int *out);

Arg LangSetString(Arg *slot, const char *text);
Arg LangSetDefault(Arg *slot, const char *text);
Arg LangSetArg(Arg *slot, Arg value);
Arg LangSetInt(Arg *slot, int number);
Arg LangSetDouble(Arg *slot, double number);

struct av *LangValueAsList(LangInterp *interp, Arg value);
int Zel_ListAppend(LangInterp *interp, Arg list, Arg element);
int Zel_ListElements(LangInterp *interp, Arg list, int *count, Arg **elements);
int Zel_ListIndex(LangInterp *interp, Arg list, int index, Arg *element);
int Zel_ListLength(LangInterp *interp, Arg list, int *count);
int Zel_ListReplace(LangInterp *interp, Arg list, int first, int count, int newCount, Arg *newElements);
int LangValueVector(LangInterp *interp, Arg value, int *count, Arg **vector, LangFreeProc **release);
int Zel_SplitString(LangInterp *interp, const char *text, int *count, Arg **elements, LangFreeProc **release);
void Zel_SplitStringFree(int count, Arg *elements);

/* flags of Zel_LookupTableIndex: only an equal entry matches, no prefix */
enum { ZEL_EXACT = 1 };
int Zel_LookupTableIndex(LangInterp *interp, Arg value, const char *const *table, const char *what, int flags,
                         int *index);
void Zel_WrongArgsMessage(LangInterp *interp, int count, Arg *args, const char *message);
int LangDeepEqual(Arg a, Arg b);
const char *LangValueToString(Arg value);
Arg LangValueAsScalar(Arg value);
void LangArrayToString(Arg target, struct av *array);
void Zel_ConcatObj(void);

void LangDumpValue(Arg buffer, Arg value, int verbose);
char *LangMergeValues(int count, Arg *vector);
void LangDumpVec(const char *label, int count, Arg *vector);
void DumpStack(void);
void LangDebugPrint(const char *format, ...);

/* ---- interpreter, results, error information ---- */
LangInterp *LangNewInterp(void);
void LangInterpRelease(LangInterp *interp);
struct hv *LangHashCheck(Arg value, int warn);
void Zel_CallWhenDeleted(LangInterp *interp, Zel_InterpDeleteProc *proc, void *clientData);
void Zel_SetAssocData(LangInterp *interp, const char *name, Zel_InterpDeleteProc *proc, void *clientData);
void *Zel_GetAssocData(LangInterp *interp, const char *name, Zel_InterpDeleteProc **proc);
int Zel_SetCommandInfo(LangInterp *interp, const char *name, const ZelCommandInfo *info);
int Zel_InterpIsSafe(LangInterp *interp);
void LangInterpSetMainWindow(LangInterp *interp, QvWindow *mainWindow);
QvWindow *Lang_InterpMainWindow(LangInterp *interp);

Arg Zel_GetObjResult(LangInterp *interp);
void Zel_ResetResult(LangInterp *interp);
const char *Zel_GetResult(LangInterp *interp);
void Zel_AppendElement(LangInterp *interp, const char *text);
void Zel_AppendResultValue(LangInterp *interp, Arg value);
int Zel_AppendToResult(LangInterp *interp, ...);
void Zel_SetResultValue(LangInterp *interp, Arg value);
void Zel_SetResultArg(LangInterp *interp, Arg value);
void Zel_FormatResult(LangInterp *interp, const char *format, ...);
void Lang_SetBinaryResult(LangInterp *interp, char *bytes, int length, Zel_FreeProc *freeProc);
void Zel_SetResultString(LangInterp *interp, char *text, Zel_FreeProc *freeProc);
void Zel_IntResults(LangInterp *interp, int count, int append, ...);
void Zel_DoubleResults(LangInterp *interp, int count, int append, ...);
Arg Zel_ResultArg(LangInterp *interp);
Arg LangScalarResult(LangInterp *interp);
Arg LangSaveResult(LangInterp **interp);
void LangRestoreResult(LangInterp **interp, Arg saved);

void Zel_AddErrorInfo(LangInterp *interp, const char *message);
void Lang_ClearErrorInfo(LangInterp *interp);
int LangEvalStatus(LangInterp *interp);
void Zel_BackgroundError(LangInterp *interp);
void LangBackgroundStatus(LangInterp *interp, int status, const char *label);
void LangClearWidgetErrorInfo(Arg widget);
void LangLocalizeWidget(Arg value);
void LangLocalizeEvent(Arg value);
const char *Lang_GetErrorCode(LangInterp *interp);
const char *Lang_GetErrorInfo(LangInterp *interp);
void Lang_SetErrorCode(LangInterp *interp, const char *code);

/* ---- repairs on the way out ----
 * A frame that links records of its own into shared lists opens a guard
 * first: the guard's procedure runs when LangCloseGuard closes it, or when a
 * Perl die or exit unwinds through the frame (Perl's save stack is unwound
 * before the jump leaves the frame, so the guard and the records it repairs
 * may live in that frame).  Guards nest; each closes the one it opened. */
typedef struct LangGuard {
    void (*proc)(void *data);
    void *data;
    long base, top; /* Perl's save-stack index below and above the guard's entry */
    void *perl;     /* the Perl context it was opened in */
} LangGuard;
void LangOpenGuard(LangGuard *guard);
void LangCloseGuard(LangGuard *guard);

/* LangSaveResult and LangRestoreResult for a frame that holds an open
 * guard: they work in the guard's Perl context instead of looking it up. */
Arg LangGuardSaveResult(const LangGuard *guard, LangInterp **interp);
void LangGuardRestoreResult(const LangGuard *guard, LangInterp **interp, Arg saved);

/* ---- command dispatch and command records ---- */
int Call_Qv(LangCommandRecord *record, int count, Arg *vector);
struct interpreter;
typedef void LangXSUBProc(struct interpreter *perl, struct cv *cv);
struct cv *LangDefineXSUB(const char *name, LangXSUBProc *dispatcher, void *datum);
void LangDefineObjectCommand(const char *name, Zel_CmdProc *proc);
void LangDefineWindowCommand(const char *name, Zel_CmdProc *proc);
void LangDefineMethods(const char *className, ...);
Arg LangPackageVar(const char *name, int create);

LangCommandRecord *Lang_CreateWidget(LangInterp *interp, QvWindow *win, Zel_CmdProc *proc, void *clientData,
                                     Zel_CmdDeleteProc *deleteProc);
void LangRemoveWidgetEntry(LangInterp *interp, QvWindow *win);
LangCommandRecord *Lang_CreateObject(LangInterp *interp, const char *name, Zel_CmdProc *proc, void *clientData,
                                     Zel_CmdDeleteProc *deleteProc);
LangCommandRecord *Lang_CreateImageCommand(LangInterp *interp, const char *name, Zel_CmdProc *proc,
                                           void *clientData, Zel_CmdDeleteProc *deleteProc);
void Lang_DeleteObject(LangInterp *interp, LangCommandRecord *token);
void LangClearCommandRecord(LangInterp *interp, LangCommandRecord *token);
void LangSetOptionGetter(LangCommandRecord *token, struct Qv_ConfigSpec *specs, int flags, size_t windowOffset);
LangCommandRecord *LangValueToRecord(Arg value, Arg *referent, int kinds);
QvWindow *LangValueToWindow(Arg value);
void *LangValueCheckWindow(Arg value);
Arg LangInterpEntry(LangInterp *interp, const char *name);
Arg Lang_ObjectByName(LangInterp *interp, const char *name);
Arg LangWidgetByPath(LangInterp *interp, const char *path);
int Zel_RegisterCommand(LangInterp *interp, const char *name, Zel_CmdProc *proc, void *clientData,
                        Zel_CmdDeleteProc *deleteProc);
int Zel_RegisterObjectCommand(LangInterp *interp, const char *name, Zel_CmdProc *proc, void *clientData,
                              Zel_CmdDeleteProc *deleteProc);
int Zel_HideCommand(LangInterp *interp, const char *name, const char *hiddenName);
int Zel_GetCommandInfo(LangInterp *interp, const char *name, ZelCommandInfo *info);

/* Kinds a record must have, for LangValueToRecord. */
enum { LANG_NEED_INTERP = 1, LANG_NEED_WINDOW = 2, LANG_NEED_NAME = 4, LANG_NEED_FONT = 8 };

/* ---- dynamic strings, channels, small services ---- */
void Zel_DynStringInit(ZelDynString *ds);
void Zel_DynStringReset(ZelDynString *ds);
void Zel_DynStringFree(ZelDynString *ds);
char *Zel_DynStringAppend(ZelDynString *ds, const char *bytes, int length);
char *Zel_DynStringAppendElement(ZelDynString *ds, const char *text);
int Zel_DynStringLength(ZelDynString *ds);
char *Zel_DynStringValue(ZelDynString *ds);
void Zel_DynStringSetLength(ZelDynString *ds, int length);
void Zel_DynStringToResult(LangInterp *interp, ZelDynString *ds);

Zel_Channel Zel_ChannelOpen(LangInterp *interp, const char *path, const char *mode, int permissions);
Zel_Channel Zel_GetChannel(LangInterp *interp, const char *name, int *mode);
int Zel_ChannelRead(Zel_Channel channel, char *buffer, int count);
int Zel_ChannelWrite(Zel_Channel channel, const char *bytes, int length);
long Zel_ChannelSeek(Zel_Channel channel, long offset, int whence);
int Zel_ChannelAtEnd(Zel_Channel channel);
int Zel_ChannelClose(LangInterp *interp, Zel_Channel channel);
int Zel_ChannelSetOption(LangInterp *interp, Zel_Channel channel, const char *option, const char *value);
int LangOptionNameCompare(const char *name, const char *word, int length);

char *LangTranslateFileName(LangInterp *interp, const char *name, ZelDynString *ds);
char *LangJoinPath(int count, const char *const *components, ZelDynString *ds);
const char *Zel_ErrnoMessage(LangInterp *interp);
Lang_RegExp LangPatternCompile(LangInterp *interp, const char *pattern, int nocase);
int LangPatternExec(LangInterp *interp, Lang_RegExp pattern, const char *text, const char *start);
int LangPatternExecLength(LangInterp *interp, Lang_RegExp pattern, const char *text, size_t length, const char *start);
void LangPatternGroup(Lang_RegExp pattern, int index, const char **start, const char **end);
void LangPatternFree(Lang_RegExp pattern);
[[noreturn]] void Zel_Panic(const char *format, ...);
[[noreturn]] void LangExit(int status);
void LangFileClosedWarning(int fd);
void LangBindingTargetHook(void);
void LangBindingScriptHook(void);
void LangFirstWindowHook(void);
int LangAlwaysZero(void);
void *LangIdentity(void *x);
int LangObjReturnStatus(int x);
int LangReturnStatus(int x);

/* ---- hash tables ---- */
#define ZEL_SMALL_HASH_TABLE 4
enum { ZEL_STRING_KEYS = 0, ZEL_ONE_WORD_KEYS = 1 };

typedef struct Zel_HashEntry Zel_HashEntry;
typedef struct Zel_HashTable Zel_HashTable;

struct Zel_HashEntry {
    Zel_HashEntry *nextPtr;    /* next entry in the same bucket */
    Zel_HashTable *tablePtr;   /* owning table */
    Zel_HashEntry **bucketPtr; /* head of the chain holding this entry */
    void *clientData;          /* the caller's word, 0 when created */
    union {
        char *oneWordValue;
        int words[1];      /* array keys: n words, allocated with the entry */
        char string[sizeof(char *)]; /* string keys: the copy, NUL included */
    } key;
};

struct Zel_HashTable {
    Zel_HashEntry **buckets;
    Zel_HashEntry *staticBuckets[ZEL_SMALL_HASH_TABLE];
    int numBuckets;
    int numEntries;
    int rebuildSize;
    int downShift;
    int mask;
    int keyType;
    Zel_HashEntry *(*findProc)(Zel_HashTable *table, const char *key);
    Zel_HashEntry *(*createProc)(Zel_HashTable *table, const char *key, int *newPtr);
};

typedef struct Zel_HashSearch {
    Zel_HashTable *tablePtr;
    int nextIndex;
    Zel_HashEntry *nextEntryPtr;
} Zel_HashSearch;

#define Zel_GetHashValue(h) ((h)->clientData)
#define Zel_SetHashValue(h, value) ((h)->clientData = (void *)(value))
#define Zel_GetHashKey(table, h) \
    ((char *)(((table)->keyType == ZEL_ONE_WORD_KEYS) ? (h)->key.oneWordValue : (h)->key.string))
#define Zel_FindHashEntry(table, key) ((*((table)->findProc))(table, (const char *)(key)))
#define Zel_CreateHashEntry(table, key, newPtr) ((*((table)->createProc))(table, (const char *)(key), newPtr))

void Zel_InitHashTable(Zel_HashTable *table, int keyType);
void Zel_DeleteHashEntry(Zel_HashEntry *entry);
void Zel_DeleteHashTable(Zel_HashTable *table);
Zel_HashEntry *Zel_FirstHashEntry(Zel_HashTable *table, Zel_HashSearch *search);
Zel_HashEntry *Zel_NextHashEntry(Zel_HashSearch *search);

/* ---- preserve/release, exit and asynchronous handlers, time ---- */
typedef void Zel_ExitProc(void *clientData);
typedef int Zel_AsyncProc(void *clientData, LangInterp *interp, int code);
typedef struct ZelAsyncHandler *Zel_AsyncHandler;
typedef struct Zel_Time {
    int sec;  /* seconds, signed 32 bits */
    int usec; /* microseconds */
} Zel_Time;

void Zel_Preserve(void *block);
void Zel_Release(void *block);
void Zel_EventuallyFree(void *block, Zel_FreeProc *freeProc);
int Zel_FreesPending(void); /* the core's own: no table publishes it */
void Zel_CreateExitHandler(Zel_ExitProc *proc, void *clientData);
void Zel_DeleteExitHandler(Zel_ExitProc *proc, void *clientData);
void Zel_RunExitHandlers(void);
int Zel_InExit(void);
[[noreturn]] void Zel_Exit(int status);
Zel_AsyncHandler Zel_CreateAsyncHandler(Zel_AsyncProc *proc, void *clientData);
void Zel_MarkAsyncHandler(Zel_AsyncHandler handler);
int Zel_AsyncHandlersPending(void);
int Zel_InvokeAsyncHandlers(LangInterp *interp, int code);
void Zel_DeleteAsyncHandler(Zel_AsyncHandler handler);
void Zel_GetTime(Zel_Time *time);
/* 1 when the wall clock of Zel_GetTime is surely still before *time,
 * judged by the cheaper coarse clock; 0 when it may not be (read the
 * clock then). */
int ZelpTimeSurelyBefore(const Zel_Time *time);
long ZelpGetSeconds(void);
unsigned long ZelpGetClicks(void);
void Zel_Sleep(int ms);

#ifdef __cplusplus
}
#endif

#endif
