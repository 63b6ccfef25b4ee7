/*
 * The image type "pixmap": many-coloured images with optional
 * transparency, described by XPM text from -data, from the file named by
 * -file, or from a named pixmap (-id).  A master keeps the text's lines;
 * every window that shows the image has one instance with its own colours,
 * drawn pixel by pixel into a pixmap at the window's depth and turned into
 * the displayable image (and, with transparent pixels, its mask) by the
 * core's pixmap services (JuximgxpmVtab).
 *
 * Reading a file runs Qv::TranslateFileName, Perl code that may delete the
 * image: a configuration holds the master with Zel_Preserve, and deletion
 * frees it through Zel_EventuallyFree.
 */
#include <stdio.h>
#include <string.h>
#include "langInt.h"
#include "pixmapInt.h"
#include "qvWords.h"
#include "qvVtabCalls.h"

/* Drawables here have 16-bit sizes; the pixel count is bounded as a
 * photo's is, since short rows let a small text name a large image. */
enum { PIXMAP_MAX_SIZE = 32767 };
static const long PIXMAP_MAX_PIXELS = 1L << 28;

/* One colour of an instance: its pixel characters (with one character a
 * pixel the character itself, else an owned text) and its colour, NULL
 * for transparent. */
typedef struct PixmapColor {
    union {
        char ch;
        char *text;
    } key;
    XColor *color;
} PixmapColor;

/* An instance's colours, with the count and characters per pixel they
 * were built with. */
typedef struct PixmapColorTable {
    int count;
    int cpp;
    PixmapColor entries[1];
} PixmapColorTable;

/* ---- options ---- */

/* Written by the configuration engine (its per-row flags), hence not const. */
static Qv_ConfigSpec PixmapConfigSpecs[] = {
    {QV_OPT_STRING, "-data", NULL, NULL, NULL, (int)offsetof(PixmapImageMaster, dataString), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_STRING, "-file", NULL, NULL, NULL, (int)offsetof(PixmapImageMaster, fileString), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_UID, "-id", NULL, NULL, NULL, (int)offsetof(PixmapImageMaster, id), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* The window options are configured against: the interpreter's main window. */
static QvWindow *OptionWindow(PixmapImageMaster *m) { return Lang_InterpMainWindow(m->interp); }

/* ---- named pixmaps ---- */

static Zel_HashTable PixmapNameTable;
static int nameTableReady;

/* Enters a named pixmap (the lines are kept, not copied, for the life of
 * the process).  0, or 1 with a message when the name is taken. */
int Jux_DefinePixmap(LangInterp *interp, Qv_Uid name, char **data) {
    if (!nameTableReady) {
        Zel_InitHashTable(&PixmapNameTable, ZEL_ONE_WORD_KEYS);
        nameTableReady = 1;
    }
    int isNew;
    Zel_HashEntry *entry = Zel_CreateHashEntry(&PixmapNameTable, name, &isNew);
    if (!isNew) {
        Zel_AppendToResult(interp, "pixmap \"", name, "\" is already defined", NULL);
        return ZEL_ERROR;
    }
    Zel_SetHashValue(entry, data);
    return ZEL_OK;
}

/* The lines of a named pixmap, or NULL with a message. */
char **ImgXpmFindNamed(LangInterp *interp, Qv_Uid id) {
    Zel_HashEntry *entry = nameTableReady ? Zel_FindHashEntry(&PixmapNameTable, id) : NULL;
    if (entry == NULL) {
        Zel_AppendToResult(interp, "unknown pixmap ID \"", id, "\"", NULL);
        return NULL;
    }
    return (char **)Zel_GetHashValue(entry);
}

/* ---- the master's lines ---- */

/* Whether an option sets a source: an empty value sets none, as undef does. */
static int Given(const char *text) { return text != NULL && text[0] != '\0'; }

/* Whether the lines hold what their header says: four numbers in range
 * (the size within the limits above), for owned lines exactly height +
 * colours + 1 of them (others at least that many), and colour lines of at
 * least the pixel characters. */
static int CheckLines(char **lines, int count, int owned, int size[2], int *ncolors, int *cpp) {
    if (!ImgXpmReadHeader(lines[0], &size[0], &size[1], ncolors, cpp)) return 0;
    if (size[0] < 0 || size[1] < 0 || size[0] > PIXMAP_MAX_SIZE || size[1] > PIXMAP_MAX_SIZE || *ncolors < 0 ||
        *cpp < 1 || (long)size[0] * size[1] > PIXMAP_MAX_PIXELS)
        return 0;
    long long needed = (long long)size[1] + *ncolors + 1;
    if (!owned) {
        for (count = 0; count < needed && lines[count] != NULL; count++) {
        }
        if (count < needed) return 0;
    } else if (count != needed) {
        return 0;
    }
    for (int i = 1; i <= *ncolors; i++)
        if (strlen(lines[i]) < (size_t)*cpp) return 0;
    return 1;
}

/*
 * Fetches the lines of the current options (-id first, then -file, then
 * -data), checks them and makes them the master's.  0, or 1 with the
 * message and the master as it was.
 */
static int ImgXpmGetData(LangInterp *interp, PixmapImageMaster *m) {
    char **lines;
    int count = 0, owned = !Given(m->id);
    if (!owned) lines = ImgXpmFindNamed(interp, m->id);
    else if (Given(m->fileString)) lines = ImgXpmReadFile(interp, m->fileString, &count);
    else lines = ImgXpmParseText(interp, m->dataString, &count);
    if (lines == NULL) return ZEL_ERROR;
    if (m->imageMaster == NULL) { /* deleted while the file name was translated */
        if (owned) Zel_MemFree(lines);
        Zel_AppendToResult(interp, "the image was deleted while it was read", NULL);
        return ZEL_ERROR;
    }
    int size[2], ncolors, cpp;
    if (!CheckLines(lines, count, owned, size, &ncolors, &cpp)) {
        if (owned) Zel_MemFree(lines);
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "File format error", NULL);
        return ZEL_ERROR;
    }
    if (m->isDataAlloced) Zel_MemFree(m->data);
    m->data = lines;
    m->isDataAlloced = owned;
    m->size[0] = size[0];
    m->size[1] = size[1];
    m->ncolors = ncolors;
    m->cpp = cpp;
    return ZEL_OK;
}

/* ---- instances ---- */

static int IsGrey(const Visual *visual) { return visual->c_class == StaticGray || visual->c_class == GrayScale; }

/* The colour of a colour line's pairs for the instance's window: NULL for
 * a transparent one; black when no pair serves or the name is unknown. */
static XColor *LineColor(PixmapImageInstance *inst, const char *pairs) {
    QvWindow *win = inst->qvWin;
    const char *value;
    size_t length;
    if (ImgXpmChooseValue(pairs, IsGrey(win->visual), win->depth, &value, &length)) {
        if (length == 4 && strncasecmp(value, "none", 4) == 0) return NULL;
        char *name = (char *)Zel_MemAlloc((long)length + 1);
        memcpy(name, value, length);
        XColor *color = Qv_GetColor(NULL, win, Qv_InternString(name));
        Zel_MemFree(name);
        if (color != NULL) return color;
    }
    return Qv_GetColor(NULL, win, Qv_InternString("black"));
}

/* The instance's colour table from the master's colour lines. */
static PixmapColorTable *BuildColors(PixmapImageMaster *m, PixmapImageInstance *inst) {
    PixmapColorTable *table = (PixmapColorTable *)Zel_MemAlloc(
        (long)(offsetof(PixmapColorTable, entries) + sizeof(PixmapColor) * (size_t)(m->ncolors > 0 ? m->ncolors : 1)));
    table->count = m->ncolors;
    table->cpp = m->cpp;
    for (int i = 0; i < m->ncolors; i++) {
        const char *line = m->data[i + 1];
        PixmapColor *entry = &table->entries[i];
        if (m->cpp == 1) {
            entry->key.ch = line[0];
        } else {
            entry->key.text = (char *)Zel_MemAlloc(m->cpp + 1);
            memcpy(entry->key.text, line, (size_t)m->cpp);
        }
        entry->color = LineColor(inst, line + m->cpp);
    }
    return table;
}

/* Gives back an instance's colours and their texts. */
static void FreeColors(PixmapImageInstance *inst) {
    PixmapColorTable *table = (PixmapColorTable *)inst->colors;
    if (table == NULL) return;
    for (int i = 0; i < table->count; i++) {
        if (table->entries[i].color != NULL) Qv_FreeColor(table->entries[i].color);
        if (table->cpp != 1) Zel_MemFree(table->entries[i].key.text);
    }
    Zel_MemFree(table);
    inst->colors = NULL;
}

/* Where the pixel rows find their colours: with one character a pixel a
 * table by character, else an open-addressed hash of the entries' texts
 * (a power of two of slots, at least twice the entries).  Either gives
 * the first entry in table order of each text. */
typedef struct PixmapKeyIndex {
    int byChar[256];           /* cpp 1: entry of each character, or -1 */
    int *slots;                /* cpp above 1: entry indices, -1 for empty */
    size_t mask;
} PixmapKeyIndex;

static size_t HashKey(const char *p, int cpp) {
    size_t h = 2166136261u;
    for (int i = 0; i < cpp; i++) h = (h ^ (unsigned char)p[i]) * 16777619u;
    return h;
}

/* The slot of the text at p: the one holding its entry, or the empty one
 * where it would go. */
static size_t KeySlot(const PixmapKeyIndex *k, const PixmapColorTable *table, const char *p) {
    size_t slot = HashKey(p, table->cpp) & k->mask;
    while (k->slots[slot] >= 0 && memcmp(table->entries[k->slots[slot]].key.text, p, (size_t)table->cpp) != 0)
        slot = (slot + 1) & k->mask;
    return slot;
}

static void IndexKeys(PixmapKeyIndex *k, const PixmapColorTable *table) {
    for (int &i : k->byChar) i = -1;
    k->slots = NULL;
    if (table->cpp == 1) {
        for (int i = table->count - 1; i >= 0; i--) k->byChar[(unsigned char)table->entries[i].key.ch] = i;
        k->byChar[0] = -1; /* the end of a row */
        return;
    }
    size_t size = 2;
    while (size < (size_t)table->count * 2) size *= 2;
    k->mask = size - 1;
    k->slots = (int *)Zel_MemAlloc((long)(size * sizeof(int)));
    memset(k->slots, 0xff, size * sizeof(int));
    for (int i = 0; i < table->count; i++) {
        size_t slot = KeySlot(k, table, table->entries[i].key.text);
        if (k->slots[slot] < 0) k->slots[slot] = i;
    }
}

/* The entry whose characters begin the row at p (at most `left` of them
 * remain); -1 for none. */
static int MatchPixel(const PixmapKeyIndex *k, const PixmapColorTable *table, const char *p, size_t left) {
    if (table->cpp == 1) return k->byChar[(unsigned char)*p];
    if (left < (size_t)table->cpp) return -1;
    return k->slots[KeySlot(k, table, p)];
}

/* Draws the pixel rows through the platform services; *isTranspPtr is
 * raised when a pixel is transparent.  Pixels that match no colour, and
 * those past the end of a short row, are left alone. */
static void DrawRows(PixmapImageMaster *m, PixmapImageInstance *inst, const PixmapColorTable *table, XImage *image,
                     XImage *mask, int *isTranspPtr) {
    PixmapKeyIndex keys;
    IndexKeys(&keys, table);
    for (int y = 0; y < m->size[1]; y++) {
        const char *p = m->data[m->ncolors + 1 + y];
        size_t left = strlen(p);
        for (int x = 0; x < m->size[0] && left > 0; x++) {
            int i = MatchPixel(&keys, table, p, left);
            if (i >= 0) JuxpXpmSetPixel(inst, image, mask, x, y, table->entries[i].color, isTranspPtr);
            size_t step = left < (size_t)table->cpp ? left : (size_t)table->cpp;
            p += step;
            left -= step;
        }
    }
    Zel_MemFree(keys.slots);
}

/* Clears the build pixmap to black, so that pixels no colour draws never
 * show what the memory held before. */
static void ClearPixmap(PixmapImageMaster *m, PixmapImageInstance *inst) {
    if (inst->pixmap == None) return;
    XGCValues values;
    values.foreground = 0;
    QvWindow *win = inst->qvWin;
    GC gc = Qv_GetGC(win, GCForeground, &values);
    XFillRectangle(win->display, inst->pixmap, gc, 0, 0, (unsigned)m->size[0], (unsigned)m->size[1]);
    Qv_FreeGC(win->display, gc);
}

/* Builds the instance's colours, pixels and displayable image. */
static void ImgXpmRealize(PixmapImageMaster *m, PixmapImageInstance *inst) {
    XImage *image, *mask;
    JuxpXpmAllocTmpBuffer(m, inst, &image, &mask);
    ClearPixmap(m, inst);
    PixmapColorTable *table = BuildColors(m, inst);
    int isTransp = 0;
    DrawRows(m, inst, table, image, mask, &isTransp);
    inst->colors = table;
    JuxpXpmRealizePixmap(m, inst, image, mask, isTransp);
    JuxpXpmFreeTmpBuffer(m, inst, image, mask);
}

/* Releases the instance's pixmap, image and colours and builds them
 * again from the master.  Runs no Perl: a window without its platform
 * window yet is built for on its screen's root, not made (that would
 * deliver its Configure to bindings, under a widget's configure). */
static void ImgXpmRebuildInstance(PixmapImageInstance *inst) {
    QvWindow *win = inst->qvWin;
    if (inst->pixmap != None) Qv_FreePixmap(win->display, inst->pixmap);
    inst->pixmap = None;
    JuxpXpmFreeInstanceData(inst, 0, win->display);
    FreeColors(inst);
    ImgXpmRealize(inst->masterPtr, inst);
}

/* The instance of a window: shared with the window's other uses. */
static void *ImgXpmGet(QvWindow *win, void *masterData) {
    PixmapImageMaster *m = (PixmapImageMaster *)masterData;
    for (PixmapImageInstance *inst = m->instancePtr; inst != NULL; inst = inst->nextPtr) {
        if (inst->qvWin == win) {
            inst->refCount++;
            return inst;
        }
    }
    PixmapImageInstance *inst = (PixmapImageInstance *)Zel_MemAlloc(sizeof(PixmapImageInstance));
    inst->refCount = 1;
    inst->masterPtr = m;
    inst->qvWin = win;
    inst->nextPtr = m->instancePtr;
    m->instancePtr = inst;
    JuxpInitPixmapInstance(m, inst);
    ImgXpmRebuildInstance(inst);
    if (inst->nextPtr == NULL) Qv_ImageChanged(m->imageMaster, 0, 0, m->size[0], m->size[1], m->size[0], m->size[1]);
    return inst;
}

/* Draws part of the image: the platform services' display, as it is. */
static void ImgXpmDisplay(void *instanceData, Display *display, Drawable drawable, int imageX, int imageY, int width,
                          int height, int drawableX, int drawableY) {
    JuxpXpmDisplay((PixmapImageInstance *)instanceData, display, drawable, imageX, imageY, width, height, drawableX,
                   drawableY);
}

/* Releases one use of an instance; the last frees it. */
static void ImgXpmFree(void *instanceData, Display *display) {
    PixmapImageInstance *inst = (PixmapImageInstance *)instanceData;
    if (--inst->refCount > 0) return;
    if (inst->pixmap != None) Qv_FreePixmap(display, inst->pixmap);
    JuxpXpmFreeInstanceData(inst, 1, display);
    FreeColors(inst);
    for (PixmapImageInstance **link = &inst->masterPtr->instancePtr; *link != NULL; link = &(*link)->nextPtr) {
        if (*link == inst) {
            *link = inst->nextPtr;
            break;
        }
    }
    Zel_MemFree(inst);
}

/* ---- the master ---- */

static char *CopyText(const char *text) {
    if (text == NULL) return NULL;
    size_t length = strlen(text);
    char *copy = (char *)Zel_MemAlloc((long)length + 1);
    memcpy(copy, text, length + 1);
    return copy;
}

/* Applies the options, fetches the lines and rebuilds every instance.
 * *appliedPtr tells whether the options themselves were taken. */
static int ApplyOptions(PixmapImageMaster *m, int argc, Arg *argv, int flags, int *appliedPtr) {
    LangInterp *interp = m->interp;
    *appliedPtr = 0;
    if (Qv_ConfigureWidget(interp, OptionWindow(m), PixmapConfigSpecs, argc, argv, (char *)m, flags) != ZEL_OK)
        return ZEL_ERROR;
    *appliedPtr = 1;
    if (!Given(m->id) && !Given(m->fileString) && !Given(m->dataString)) {
        Zel_AppendToResult(interp, "a pixmap image needs -data, -file or -id", NULL);
        return ZEL_ERROR;
    }
    if (ImgXpmGetData(interp, m) != ZEL_OK) return ZEL_ERROR;
    for (PixmapImageInstance *inst = m->instancePtr; inst != NULL; inst = inst->nextPtr) ImgXpmRebuildInstance(inst);
    Qv_ImageChanged(m->imageMaster, 0, 0, m->size[0], m->size[1], m->size[0], m->size[1]);
    return ZEL_OK;
}

/*
 * Configures the master from option/value pairs (flags as for
 * Qv_ConfigureWidget).  0, or 1 with the message; lines, size and
 * instances are then kept, and when the options were taken but their
 * lines failed, -data, -file and -id read as before the call too.
 */
static int ImgXpmConfigureMaster(PixmapImageMaster *m, int argc, Arg *argv, int flags) {
    Zel_Preserve(m);
    char *oldData = CopyText(m->dataString), *oldFile = CopyText(m->fileString);
    Qv_Uid oldId = m->id;
    int applied;
    int status = ApplyOptions(m, argc, argv, flags, &applied);
    if (status != ZEL_OK && applied && m->imageMaster != NULL) {
        Zel_MemFree(m->dataString);
        Zel_MemFree(m->fileString);
        m->dataString = oldData;
        m->fileString = oldFile;
        m->id = oldId;
    } else {
        Zel_MemFree(oldData);
        Zel_MemFree(oldFile);
    }
    Zel_Release(m);
    return status;
}

/* cget (value 1) or configure's listing of the option named (all of them
 * for NULL).  The name is read first, and its reading may delete the
 * image: the master is held across, and a master gone answers nothing. */
static int AnswerOption(PixmapImageMaster *m, Arg option, int value) {
    LangInterp *interp = m->interp;
    Zel_Preserve(m);
    const char *name = option != NULL ? LangValueToString(option) : NULL;
    int status;
    if (m->imageMaster == NULL) {
        Zel_AppendToResult(interp, "the image was deleted while it was read", NULL);
        status = ZEL_ERROR;
    } else if (value) {
        status = Qv_ConfigureValue(interp, OptionWindow(m), PixmapConfigSpecs, (char *)m, name, 0);
    } else {
        status = Qv_ConfigureInfo(interp, OptionWindow(m), PixmapConfigSpecs, (char *)m, name, 0);
    }
    Zel_Release(m);
    return status;
}

/* The image command: cget option, configure ?option? ?value option value
 * ...?, refcount. */
static int ImgXpmCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    static const QvWord words[] = {{"cget", 2}, {"configure", 2}, {"refcount", 1}};
    PixmapImageMaster *m = (PixmapImageMaster *)clientData;
    const char *name = argc > 0 ? LangValueToString(argv[0]) : "";
    if (argc < 2) {
        char text[120];
        snprintf(text, sizeof text, "wrong # args: should be \"%.50s option ?arg arg ...?\"", name);
        Zel_AppendToResult(interp, text, NULL);
        return ZEL_ERROR;
    }
    const char *word = LangValueToString(argv[1]);
    switch (QvLookupWord(word, words, 3, 0)) {
    case 0:
        if (argc != 3) {
            Zel_AppendToResult(interp, "wrong # args: should be \"", name, " cget option\"", NULL);
            return ZEL_ERROR;
        }
        return AnswerOption(m, argv[2], 1);
    case 1:
        if (argc <= 3) return AnswerOption(m, argc == 3 ? argv[2] : NULL, 0);
        return ImgXpmConfigureMaster(m, argc - 2, argv + 2, QV_OPTF_ARGV_ONLY);
    case 2: {
        int total = 0;
        for (PixmapImageInstance *inst = m->instancePtr; inst != NULL; inst = inst->nextPtr) total += inst->refCount;
        Zel_IntResults(interp, 1, 0, total);
        return ZEL_OK;
    }
    default:
        Zel_AppendToResult(interp, "bad option \"", word, "\": must be cget, configure or refcount", NULL);
        return ZEL_ERROR;
    }
}

/* The image command is gone: unless the image is going already (or the
 * application is), the image goes too. */
static void ImgXpmCmdDeletedProc(void *clientData) {
    PixmapImageMaster *m = (PixmapImageMaster *)clientData;
    m->imageCmd = NULL;
    if (m->imageMaster != NULL && Lang_InterpMainWindow(m->interp) != NULL)
        Qv_DeleteImage(m->interp, Qv_NameOfImage(m->imageMaster));
}

/* Deletes a master once no instance is left; one left is fatal.  The
 * record itself goes when no configuration holds it any more. */
static void ImgXpmDelete(void *masterData) {
    PixmapImageMaster *m = (PixmapImageMaster *)masterData;
    if (m->instancePtr != NULL) Zel_Panic("tried to delete pixmap image when instances still exist");
    m->imageMaster = NULL;
    if (m->imageCmd != NULL) Lang_DeleteObject(m->interp, m->imageCmd);
    if (m->isDataAlloced) Zel_MemFree(m->data);
    m->data = NULL;
    m->isDataAlloced = 0;
    Qv_FreeOptions(PixmapConfigSpecs, (char *)m, NULL, 0);
    Zel_EventuallyFree(m, ZEL_DYNAMIC);
}

/* Makes the image's object a Qv::Pixmap, so that its subcommands are its
 * methods. */
static void BlessImageObject(LangCommandRecord *rec) {
    dTHX;
    SV *ref = sv_2mortal(newRV_inc((SV *)rec->self));
    sv_bless(ref, gv_stashpvs("Qv::Pixmap", GV_ADD));
}

/* Creates a pixmap image: master, command and options.  0 with the master
 * in *masterDataPtr, or 1 with the message (nothing left behind). */
static int ImgXpmCreate(LangInterp *interp, const char *name, int argc, Arg *argv, Qv_ImageType *,
                        Qv_ImageMaster master, void **masterDataPtr) {
    PixmapImageMaster *m = (PixmapImageMaster *)Zel_MemAlloc(sizeof(PixmapImageMaster));
    m->imageMaster = master;
    m->interp = interp;
    m->imageCmd = Lang_CreateImageCommand(interp, name, ImgXpmCmd, m, ImgXpmCmdDeletedProc);
    if (m->imageCmd == NULL) {
        Zel_MemFree(m);
        return ZEL_ERROR;
    }
    BlessImageObject(m->imageCmd);
    Zel_Preserve(m);
    int status = ImgXpmConfigureMaster(m, argc, argv, 0);
    if (status != ZEL_OK && m->imageMaster != NULL) ImgXpmDelete(m);
    Zel_Release(m);
    if (status != ZEL_OK) return ZEL_ERROR;
    *masterDataPtr = m;
    return ZEL_OK;
}

/* The type record; the module's start-up registers it. */
Qv_ImageType PixmapImageType = {
    "pixmap", ImgXpmCreate, ImgXpmGet, ImgXpmDisplay, ImgXpmFree, ImgXpmDelete, NULL,
};
