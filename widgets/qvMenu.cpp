/*
 * The menu widget: a window holding a list of entries (commands,
 * separators, check and radio entries, cascades that open other menus, and
 * the tear-off line), driven by the widget command.  This unit holds the
 * data model, the command, entry management and indices, the variable
 * traces of check and radio entries, invocation, and the menu families:
 * clones that the Perl-level library makes (method MenuDup) are linked to
 * their master, so that every change reaches every instance.  Cascades
 * find their menus by path name through the interpreter's menu table, so a
 * cascade may name a menu that is made later; toplevels name their menubar
 * the same way.
 *
 * Drawing, the event procedure and posting are in qvMenuDraw.cpp; entry
 * geometry and the look of entries are the platform's (os2/os2Menu.cpp).
 */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "qvVtab.h"
#include "qvMenu.h"
#include "qvWords.h"

#define ENTRY_KIND(type) (0x100 << (type))
#define COMMAND_KIND ENTRY_KIND(QV_MENU_COMMAND)
#define SEPARATOR_KIND ENTRY_KIND(QV_MENU_SEPARATOR)
#define CHECK_KIND ENTRY_KIND(QV_MENU_CHECK)
#define RADIO_KIND ENTRY_KIND(QV_MENU_RADIO)
#define CASCADE_KIND ENTRY_KIND(QV_MENU_CASCADE)
#define TEAROFF_KIND ENTRY_KIND(QV_MENU_TEAROFF)
#define TEXT_KINDS (COMMAND_KIND | CHECK_KIND | RADIO_KIND | CASCADE_KIND)
#define SELECT_KINDS (CHECK_KIND | RADIO_KIND)
#define ALL_KINDS (TEXT_KINDS | SEPARATOR_KIND | TEAROFF_KIND)

#define COLOR_ONLY QV_OPTF_COLOR_ONLY
#define MONO_ONLY QV_OPTF_MONO_ONLY
#define NULL_OK QV_OPTF_NULL_OK
#define KEEP QV_OPTF_NO_DEFAULT /* the value set when the entry is made stands */

#define MENU_EVENTS (ExposureMask | StructureNotifyMask | 0x20000000L)
#define TRACE_FLAGS (ZEL_VAR_GLOBAL_ONLY | ZEL_TRACE_WRITES | ZEL_TRACE_UNSETS)

/* Menu flags of this unit, beside the QV_MENU_*_PENDING ones. */
#define CLONING 8          /* a master whose family is being cloned */
#define TREE_DESTROYING 16 /* an instance whose cascade tree is being destroyed */

#define M(field) ((int)offsetof(MenuWidget, field))
#define E(field) ((int)offsetof(MenuEntry, field))

static Qv_ConfigSpec MenuConfigSpecs[] = {
    {QV_OPT_BORDER, "-activebackground", "activeBackground", "Foreground", "SystemButtonHighlight",
     M(activeBorder), COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-activebackground", "activeBackground", "Foreground", "Black", M(activeBorder), MONO_ONLY,
     NULL},
    {QV_OPT_PIXELS, "-activeborderwidth", "activeBorderWidth", "BorderWidth", "2", M(activeBorderWidth), 0, NULL},
    {QV_OPT_COLOR, "-activeforeground", "activeForeground", "Background", "Black", M(activeFg), COLOR_ONLY, NULL},
    {QV_OPT_COLOR, "-activeforeground", "activeForeground", "Background", "White", M(activeFg), MONO_ONLY, NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "SystemButtonFace", M(border), COLOR_ONLY, NULL},
    {QV_OPT_BORDER, "-background", "background", "Background", "White", M(border), MONO_ONLY, NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "2", M(borderWidth), 0, NULL},
    {QV_OPT_ACTIVE_CURSOR, "-cursor", "cursor", "Cursor", "arrow", M(cursor), NULL_OK, NULL},
    {QV_OPT_COLOR, "-disabledforeground", "disabledForeground", "DisabledForeground", "SystemDisabledText",
     M(disabledFg), COLOR_ONLY | NULL_OK, NULL},
    {QV_OPT_COLOR, "-disabledforeground", "disabledForeground", "DisabledForeground", NULL, M(disabledFg),
     MONO_ONLY | NULL_OK, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, 0, NULL},
    {QV_OPT_FONT, "-font", "font", "Font", "10.System Proportional", M(tkfont), 0, NULL},
    {QV_OPT_COLOR, "-foreground", "foreground", "Foreground", "Black", M(fg), 0, NULL},
    {QV_OPT_CALLBACK, "-postcommand", "postCommand", "Command", NULL, M(postCommand), NULL_OK, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "raised", M(relief), 0, NULL},
    {QV_OPT_COLOR, "-selectcolor", "selectColor", "Background", "#b03060", M(indicatorFg), COLOR_ONLY, NULL},
    {QV_OPT_COLOR, "-selectcolor", "selectColor", "Background", "Black", M(indicatorFg), MONO_ONLY, NULL},
    {QV_OPT_STRING, "-takefocus", "takeFocus", "TakeFocus", "0", M(takeFocus), NULL_OK, NULL},
    {QV_OPT_BOOLEAN, "-tearoff", "tearOff", "TearOff", "1", M(tearOff), 0, NULL},
    {QV_OPT_CALLBACK, "-tearoffcommand", "tearOffCommand", "TearOffCommand", NULL, M(tearOffCommand), NULL_OK,
     NULL},
    {QV_OPT_STRING, "-title", "title", "Title", NULL, M(title), NULL_OK, NULL},
    {QV_OPT_STRING, "-type", "type", "Type", "normal", M(menuTypeName), NULL_OK, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* Entries have no database names; -bg finds -background by its name. */
static Qv_ConfigSpec MenuEntryConfigSpecs[] = {
    {QV_OPT_BORDER, "-activebackground", NULL, NULL, NULL, E(activeBorder), TEXT_KINDS | NULL_OK, NULL},
    {QV_OPT_COLOR, "-activeforeground", NULL, NULL, NULL, E(activeFg), TEXT_KINDS | NULL_OK, NULL},
    {QV_OPT_STRING, "-accelerator", NULL, NULL, NULL, E(accel), TEXT_KINDS | NULL_OK, NULL},
    {QV_OPT_BORDER, "-background", NULL, NULL, NULL, E(border), ALL_KINDS | NULL_OK, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, TEXT_KINDS, NULL},
    {QV_OPT_BITMAP, "-bitmap", NULL, NULL, NULL, E(bitmap), TEXT_KINDS | NULL_OK, NULL},
    {QV_OPT_BOOLEAN, "-columnbreak", NULL, NULL, "0", E(columnBreak), TEXT_KINDS, NULL},
    {QV_OPT_CALLBACK, "-command", NULL, NULL, NULL, E(command), TEXT_KINDS | NULL_OK, NULL},
    {QV_OPT_FONT, "-font", NULL, NULL, NULL, E(tkfont), TEXT_KINDS | NULL_OK, NULL},
    {QV_OPT_COLOR, "-foreground", NULL, NULL, NULL, E(fg), TEXT_KINDS | NULL_OK, NULL},
    {QV_OPT_BOOLEAN, "-hidemargin", NULL, NULL, "0", E(hideMargin), ALL_KINDS, NULL},
    {QV_OPT_WIDGET_OBJECT, "-image", NULL, NULL, NULL, E(imageName), TEXT_KINDS | NULL_OK, NULL},
    {QV_OPT_BOOLEAN, "-indicatoron", NULL, NULL, "1", E(indicatorOn), SELECT_KINDS | KEEP, NULL},
    {QV_OPT_STRING, "-label", NULL, NULL, NULL, E(label), TEXT_KINDS | NULL_OK, NULL},
    {QV_OPT_LANG_VALUE, "-menu", NULL, NULL, NULL, E(name), CASCADE_KIND | NULL_OK, NULL},
    {QV_OPT_LANG_VALUE, "-offvalue", NULL, NULL, "0", E(offValue), CHECK_KIND, NULL},
    {QV_OPT_LANG_VALUE, "-onvalue", NULL, NULL, "1", E(onValue), CHECK_KIND, NULL},
    {QV_OPT_COLOR, "-selectcolor", NULL, NULL, NULL, E(indicatorFg), SELECT_KINDS | NULL_OK, NULL},
    {QV_OPT_WIDGET_OBJECT, "-selectimage", NULL, NULL, NULL, E(selectImageName), SELECT_KINDS | NULL_OK, NULL},
    {QV_OPT_UID, "-state", NULL, NULL, "normal", E(state), TEXT_KINDS | TEAROFF_KIND | KEEP, NULL},
    {QV_OPT_LANG_VALUE, "-value", NULL, NULL, NULL, E(onValue), RADIO_KIND | NULL_OK, NULL},
    {QV_OPT_SCALAR_REF, "-variable", NULL, NULL, NULL, E(variable), CHECK_KIND | NULL_OK, NULL},
    {QV_OPT_SCALAR_REF, "-variable", NULL, NULL, "selectedButton", E(variable), RADIO_KIND | NULL_OK, NULL},
    {QV_OPT_INT, "-underline", NULL, NULL, "-1", E(underline), TEXT_KINDS | KEEP, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

static const char *const EntryTypeNames[] = {"command", "separator", "checkbutton", "radiobutton", "cascade",
                                             "tearoff", NULL};

/* The subcommands with the letters each needs ("post" in full). */
enum {
    CMD_ACTIVATE, CMD_ADD, CMD_CGET, CMD_CLONE, CMD_CONFIGURE, CMD_DELETE, CMD_ENTRYCGET, CMD_ENTRYCONFIGURE,
    CMD_INDEX, CMD_INSERT, CMD_INVOKE, CMD_POST, CMD_POSTCASCADE, CMD_TYPE, CMD_UNPOST, CMD_YPOSITION
};
static const QvWord Subcommands[] = {
    {"activate", 2}, {"add", 2},    {"cget", 2},   {"clone", 2}, {"configure", 2},   {"delete", 1},
    {"entrycget", 7}, {"entryconfigure", 7}, {"index", 3}, {"insert", 3}, {"invoke", 3}, {"post", 4},
    {"postcascade", 5}, {"type", 1}, {"unpost", 1}, {"yposition", 1}, {NULL, 0}};

/* Each subcommand's usage tail and its word counts. */
typedef struct SubcommandUsage {
    const char *tail;
    int minWords, maxWords; /* maxWords -1: no limit */
} SubcommandUsage;
static const SubcommandUsage Usages[] = {
    {"activate index", 3, 3},    {"add type ?options?", 3, -1},     {"cget option", 3, 3},
    {"clone newMenuName ?menuType?", 3, 4},                         {NULL, 2, -1},
    {"delete first ?last?", 3, 4},                                  {"entrycget index option", 4, 4},
    {"entryconfigure index ?option value ...?", 3, -1},             {"index string", 3, 3},
    {"insert index type ?options?", 4, -1},                         {"invoke index", 3, 3},
    {"post x y", 4, 4},          {"postcascade index", 3, 3},       {"type index", 3, 3},
    {"unpost", 2, 2},            {"yposition index", 3, 3},
};

static const QvWord MenuTypes[] = {{"normal", 1}, {"tearoff", 1}, {"menubar", 1}, {NULL, 0}};

static int MenuWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv);
static void MenuCmdDeletedProc(void *clientData);
static void MenuWorldChanged(void *instanceData);
static char *MenuEntryVarProc(void *clientData, LangInterp *interp, Arg variable, const char *element, int flags);
static int ConfigureMenuEntry(MenuEntry *mePtr, int argc, Arg *argv, int flags);
static int CloneMenu(MenuWidget *menuPtr, const char *newName, const char *type, MenuWidget **clonePtr);
static void DestroyMenuInstanceTree(MenuWidget *menuPtr);

static const QvClassProcs MenuClassProcs = {NULL, MenuWorldChanged};

Qv_Uid QvMenuStateUid(int which) {
    static const char *const names[] = {"normal", "active", "disabled"};
    static Qv_Uid uids[3];
    if (uids[which] == NULL) uids[which] = Qv_InternString(names[which]);
    return uids[which];
}
#define NormalUid() QvMenuStateUid(0)
#define ActiveUid() QvMenuStateUid(1)
#define DisabledUid() QvMenuStateUid(2)

/* ---- the interpreter's menu table ---- */

#define MENU_TABLE_KEY "qvMenus"

/* The interpreter goes: its table and the records in it go too. */
static void MenuTableFree(void *clientData, LangInterp *) {
    Zel_HashTable *table = (Zel_HashTable *)clientData;
    Zel_HashSearch search;
    for (Zel_HashEntry *h = Zel_FirstHashEntry(table, &search); h != NULL; h = Zel_NextHashEntry(&search)) {
        MenuReferences *refs = (MenuReferences *)Zel_GetHashValue(h);
        for (QvMenuTopLevelList *t = refs->topLevelListPtr, *next; t != NULL; t = next) {
            next = t->nextPtr;
            Zel_MemFree(t);
        }
        Zel_MemFree(refs);
    }
    Zel_DeleteHashTable(table);
    Zel_MemFree(table);
}

/* The interpreter's table of menu names, made on first use. */
static Zel_HashTable *QvGetMenuTable(LangInterp *interp) {
    Zel_HashTable *table = (Zel_HashTable *)Zel_GetAssocData(interp, MENU_TABLE_KEY, NULL);
    if (table == NULL) {
        table = (Zel_HashTable *)Zel_MemAlloc(sizeof(Zel_HashTable));
        Zel_InitHashTable(table, ZEL_STRING_KEYS);
        Zel_SetAssocData(interp, MENU_TABLE_KEY, MenuTableFree, table);
    }
    return table;
}

/* The record of a menu name, made when missing. */
static MenuReferences *QvMenuRefsForName(LangInterp *interp, const char *name) {
    Zel_HashTable *table = QvGetMenuTable(interp);
    int isNew;
    Zel_HashEntry *h = Zel_CreateHashEntry(table, name, &isNew);
    if (!isNew) return (MenuReferences *)Zel_GetHashValue(h);
    MenuReferences *refs = (MenuReferences *)Zel_MemAlloc(sizeof(MenuReferences));
    refs->hashEntryPtr = h;
    Zel_SetHashValue(h, refs);
    return refs;
}

MenuReferences *QvFindMenuReferences(LangInterp *interp, const char *name) {
    Zel_HashEntry *h = Zel_FindHashEntry(QvGetMenuTable(interp), name);
    return h != NULL ? (MenuReferences *)Zel_GetHashValue(h) : NULL;
}

/* The name a record stands for. */
static const char *RefsName(MenuReferences *refs) {
    return Zel_GetHashKey(refs->hashEntryPtr->tablePtr, refs->hashEntryPtr);
}

/* Frees a record that no menu, toplevel or cascade uses any more. */
static void QvMenuRefsRelease(MenuReferences *refs) {
    if (refs == NULL || refs->menuPtr != NULL || refs->topLevelListPtr != NULL || refs->parentEntryPtr != NULL)
        return;
    Zel_DeleteHashEntry(refs->hashEntryPtr);
    Zel_MemFree(refs);
}

/* The existing menu a name's record holds, or NULL. */
static MenuWidget *MenuOfName(LangInterp *interp, const char *name) {
    if (name == NULL || name[0] == '\0') return NULL;
    MenuReferences *refs = QvFindMenuReferences(interp, name);
    return refs != NULL ? refs->menuPtr : NULL;
}

const char *QvMenuNameOf(Arg value) {
    if (value == NULL || LangValueIsUndef(value)) return NULL;
    LangCommandRecord *rec = LangValueToRecord(value, NULL, 0);
    const char *text = rec != NULL && rec->qvwin != NULL ? rec->qvwin->pathName : LangValueToString(value);
    return text != NULL && text[0] != '\0' ? text : NULL;
}

/* The menu name of a cascade's -menu, or NULL. */
static const char *CascadeName(const MenuEntry *mePtr) { return QvMenuNameOf(mePtr->name); }

/* ---- instances ---- */

/* The instances of a menu's family, master first, each preserved, in a
 * fresh array; *countPtr is their number.  A walk over the array survives
 * instances destroyed by the work it does. */
static MenuWidget **CollectInstances(MenuWidget *menuPtr, int *countPtr) {
    MenuWidget *master = menuPtr->masterMenuPtr;
    int count = 1;
    for (MenuWidget *m = master->nextInstancePtr; m != NULL; m = m->nextInstancePtr) count++;
    MenuWidget **list = (MenuWidget **)Zel_MemAlloc((long)count * (long)sizeof(MenuWidget *));
    int i = 0;
    for (MenuWidget *m = master; m != NULL; m = (m == master ? master->nextInstancePtr : m->nextInstancePtr)) {
        Zel_Preserve(m);
        list[i++] = m;
    }
    *countPtr = count;
    return list;
}

/* Lets go of the instances CollectInstances held and frees the array. */
static void ReleaseInstances(MenuWidget **list, int count) {
    for (int i = 0; i < count; i++) Zel_Release(list[i]);
    Zel_MemFree(list);
}

/* Is the instance still alive and part of the family of master? */
static int InFamily(MenuWidget *menuPtr, MenuWidget *master) {
    return menuPtr->head.window != NULL && menuPtr->masterMenuPtr == master;
}

/* The name of a clone made for parentPath: the master's path with its dots
 * as "#" under parentPath (".#m" under ".", ".t.#m#sub" under ".t"), with
 * "#2", "#3" ... added while a widget holds the name.  Heap. */
static char *CloneName(LangInterp *interp, const char *parentPath, const char *masterPath) {
    size_t parentLength = strcmp(parentPath, ".") == 0 ? 0 : strlen(parentPath);
    size_t length = parentLength + 1 + strlen(masterPath);
    char *name = (char *)Zel_MemAlloc((long)length + 16);
    memcpy(name, parentPath, parentLength);
    name[parentLength] = '.';
    char *p = name + parentLength + 1;
    for (const char *q = masterPath; *q; q++) *p++ = *q == '.' ? '#' : *q;
    *p = '\0';
    for (int i = 2; !LangValueIsUndef(LangWidgetByPath(interp, name)); i++) snprintf(p, 16, "#%d", i);
    return name;
}

/* Clones menuPtr ("normal") for the instance parent; NULL with a message on
 * failure. */
static MenuWidget *CloneFor(MenuWidget *menuPtr, MenuWidget *parent) {
    char *name = CloneName(parent->head.interp, parent->head.window->pathName, menuPtr->head.window->pathName);
    MenuWidget *clone = NULL;
    CloneMenu(menuPtr, name, "normal", &clone);
    Zel_MemFree(name);
    return clone;
}

/* ---- entries ---- */

/* Puts a new entry of the type at index (0 .. numEntries) and renumbers
 * the later ones. */
static MenuEntry *MenuInsertEntryRecord(MenuWidget *menuPtr, int index, int type) {
    /* appending, the common case, moves nothing */
    MenuEntry **entries = (MenuEntry **)Zel_MemRealloc(menuPtr->entries, (long)(menuPtr->numEntries + 1) *
                                                                              (long)sizeof(MenuEntry *));
    memmove(entries + index + 1, entries + index, (size_t)(menuPtr->numEntries - index) * sizeof(MenuEntry *));
    menuPtr->entries = entries;
    menuPtr->numEntries++;
    MenuEntry *mePtr = (MenuEntry *)Zel_MemAlloc(sizeof(MenuEntry));
    entries[index] = mePtr;
    for (int i = index; i < menuPtr->numEntries; i++) entries[i]->index = i;
    mePtr->type = type;
    mePtr->menuPtr = menuPtr;
    mePtr->state = NormalUid();
    mePtr->underline = -1;
    mePtr->indicatorOn = 1;
    MenuEntryInitDrawingFields(mePtr);
    return mePtr;
}

/* Takes a cascade off the cascade list of the name it was hooked to. */
static void MenuUnlinkCascade(MenuEntry *mePtr) {
    MenuReferences *refs = mePtr->childMenuRefPtr;
    if (refs == NULL) return;
    for (MenuEntry **link = &refs->parentEntryPtr; *link != NULL; link = &(*link)->nextCascadePtr)
        if (*link == mePtr) {
            *link = mePtr->nextCascadePtr;
            break;
        }
    mePtr->nextCascadePtr = NULL;
    mePtr->childMenuRefPtr = NULL;
    QvMenuRefsRelease(refs);
}

/* Frees an entry's record and what it holds; run once nobody preserves it. */
static void DestroyMenuEntry(void *block) {
    MenuEntry *mePtr = (MenuEntry *)block;
    MenuEntryFreeGCs(mePtr);
    Qv_FreeOptions(MenuEntryConfigSpecs, (char *)mePtr, mePtr->menuPtr->head.display, ENTRY_KIND(mePtr->type));
    Zel_MemFree(mePtr);
}

/* An entry leaves its menu: what links it to others goes at once, the
 * record when nobody preserves it. */
static void MenuFreeEntry(MenuEntry *mePtr) {
    MenuWidget *menuPtr = mePtr->menuPtr;
    if (menuPtr->postedCascade == mePtr) MenuPostCascade(menuPtr->head.interp, menuPtr, NULL);
    MenuUnlinkCascade(mePtr);
    if (mePtr->image != NULL) Qv_FreeImage(mePtr->image);
    if (mePtr->selectImage != NULL) Qv_FreeImage(mePtr->selectImage);
    mePtr->image = mePtr->selectImage = NULL;
    if (mePtr->variable != NULL && (mePtr->type == QV_MENU_CHECK || mePtr->type == QV_MENU_RADIO))
        Zel_VarUntrace(menuPtr->head.interp, mePtr->variable, TRACE_FLAGS, MenuEntryVarProc, mePtr);
    mePtr->entryFlags |= QV_ENTRY_FREED;
    Zel_EventuallyFree(mePtr, DestroyMenuEntry);
}

/* Has a script run by the variable layer taken the entry or its menu away? */
static int EntryGone(const MenuEntry *mePtr) {
    return (mePtr->entryFlags & QV_ENTRY_FREED) || mePtr->menuPtr->head.window == NULL;
}

/*
 * Removes the entries first..last of one instance and closes the gap.  The
 * menu lets go of them before they are freed: freeing the entry whose
 * cascade is posted unposts that cascade, which redraws the menu and runs
 * Perl, and both must find only live entries in it.
 */
static void MenuRemoveEntries(MenuWidget *menuPtr, int first, int last) {
    if (first < 0 || last >= menuPtr->numEntries || last < first) return;
    int count = last - first + 1;
    MenuEntry **gone = (MenuEntry **)Zel_MemAlloc((long)count * (long)sizeof(MenuEntry *));
    memcpy(gone, menuPtr->entries + first, (size_t)count * sizeof(MenuEntry *));
    memmove(menuPtr->entries + first, menuPtr->entries + last + 1,
            (size_t)(menuPtr->numEntries - last - 1) * sizeof(MenuEntry *));
    menuPtr->numEntries -= count;
    for (int i = first; i < menuPtr->numEntries; i++) menuPtr->entries[i]->index = i;
    if (menuPtr->numEntries == 0) {
        Zel_MemFree(menuPtr->entries);
        menuPtr->entries = NULL;
    }
    if (menuPtr->active > last)
        menuPtr->active -= count;
    else if (menuPtr->active >= first)
        menuPtr->active = -1;
    for (int i = 0; i < count; i++) MenuFreeEntry(gone[i]);
    Zel_MemFree(gone);
}

/* Deletes first..last in every instance of the family. */
static void MenuDeleteEntries(MenuWidget *menuPtr, int first, int last) {
    int count;
    MenuWidget **list = CollectInstances(menuPtr, &count);
    for (int i = 0; i < count; i++) {
        if (!InFamily(list[i], list[0])) continue;
        MenuRemoveEntries(list[i], first, last);
        MenuScheduleRecompute(list[i]);
    }
    ReleaseInstances(list, count);
}

/* ---- configuring entries ---- */

/* A heap copy of a name, or NULL for none. */
static char *CopyName(const char *name) {
    if (name == NULL) return NULL;
    char *copy = (char *)Zel_MemAlloc((long)strlen(name) + 1);
    strcpy(copy, name);
    return copy;
}

/* Puts the held name back into *namePtr (the held copy moves there). */
static void RestoreName(char **namePtr, char **heldPtr) {
    Zel_MemFree(*namePtr);
    *namePtr = *heldPtr;
    *heldPtr = NULL;
}

/* Gets a new instance of the image named at *namePtr (NULL or empty: none)
 * into *imagePtr, freeing the old one.  Returns 0, or 1 with the message,
 * the old instance kept and its name (*heldPtr) back in *namePtr. */
static int GetEntryImage(MenuEntry *mePtr, char **namePtr, char **heldPtr, Qv_Image *imagePtr,
                         Qv_ImageChangedProc *proc) {
    MenuWidget *menuPtr = mePtr->menuPtr;
    Qv_Image image = NULL;
    const char *name = *namePtr;
    if (name != NULL && name[0] != '\0') {
        image = Qv_GetImage(menuPtr->head.interp, menuPtr->head.window, name, proc, mePtr);
        if (image == NULL) {
            RestoreName(namePtr, heldPtr);
            return ZEL_ERROR;
        }
    }
    if (*imagePtr != NULL) Qv_FreeImage(*imagePtr);
    *imagePtr = image;
    return ZEL_OK;
}

/* Hooks a cascade to the record of the name in its -menu (a name that
 * changed first unhooks it). */
static void HookCascade(MenuEntry *mePtr) {
    const char *name = CascadeName(mePtr);
    MenuReferences *refs = mePtr->childMenuRefPtr;
    if (refs != NULL && (name == NULL || strcmp(RefsName(refs), name) != 0)) MenuUnlinkCascade(mePtr);
    if (name == NULL || mePtr->childMenuRefPtr != NULL) return;
    refs = QvMenuRefsForName(mePtr->menuPtr->head.interp, name);
    mePtr->nextCascadePtr = refs->parentEntryPtr;
    refs->parentEntryPtr = mePtr;
    mePtr->childMenuRefPtr = refs;
}

/* A check or radio entry gets its variable and on value (by default from
 * its label), its selected flag from the variable, which takes -offvalue
 * (radio: undef) when it has no value.  Returns 0, or 1 when that
 * assignment fails. */
static int ReadEntryVariable(MenuEntry *mePtr) {
    MenuWidget *menuPtr = mePtr->menuPtr;
    LangInterp *interp = menuPtr->head.interp;
    const char *label = mePtr->label != NULL ? mePtr->label : "";
    if (mePtr->variable == NULL) mePtr->variable = Lang_WidgetVariable(interp, menuPtr->head.window, label);
    if (mePtr->onValue == NULL) mePtr->onValue = LangNewStringValue(label);
    mePtr->entryFlags &= ~QV_ENTRY_SELECTED;
    Arg value = Zel_VarGet(interp, mePtr->variable, ZEL_VAR_GLOBAL_ONLY);
    if (!LangValueIsUndef(value)) {
        if (LangCompareValues(value, mePtr->onValue) == 0) mePtr->entryFlags |= QV_ENTRY_SELECTED;
        return ZEL_OK;
    }
    Arg initial = mePtr->type == QV_MENU_CHECK ? mePtr->offValue : NULL;
    return Zel_VarSetValue(interp, mePtr->variable, initial, ZEL_VAR_GLOBAL_ONLY) != NULL ? ZEL_OK : ZEL_ERROR;
}

/* What follows the engine for one entry; 0, or 1 with a message.  held
 * names the images the entry showed before. */
static int ApplyEntryConfiguration(MenuEntry *mePtr, char **held) {
    if (mePtr->type == QV_MENU_CASCADE) HookCascade(mePtr);
    if (MenuEntryMakeGCs(mePtr) != ZEL_OK || QvpConfigureMenuEntry(mePtr) != ZEL_OK) return ZEL_ERROR;
    if ((mePtr->type == QV_MENU_CHECK || mePtr->type == QV_MENU_RADIO) && ReadEntryVariable(mePtr) != ZEL_OK)
        return ZEL_ERROR;
    if (EntryGone(mePtr)) return ZEL_OK;
    if (GetEntryImage(mePtr, &mePtr->imageName, &held[0], &mePtr->image, MenuImageProc) != ZEL_OK ||
        GetEntryImage(mePtr, &mePtr->selectImageName, &held[1], &mePtr->selectImage, MenuSelectImageProc) != ZEL_OK)
        return ZEL_ERROR;
    return ZEL_OK;
}

/*
 * Applies option words to one entry of one instance; flags are or-ed with
 * the entry type's mask.  Returns 0, or 1 with the message in the menu's
 * interpreter.  Whatever fails, the lengths follow the texts the engine
 * left (a failed call may have replaced some of them), the image names
 * name the images shown, and a check or radio entry keeps a traced
 * variable, so the entry stays usable.
 */
static int ConfigureMenuEntry(MenuEntry *mePtr, int argc, Arg *argv, int flags) {
    MenuWidget *menuPtr = mePtr->menuPtr;
    LangInterp *interp = menuPtr->head.interp;
    int selectKind = mePtr->type == QV_MENU_CHECK || mePtr->type == QV_MENU_RADIO;
    /* reading or setting the variable runs Perl, which may delete the entry
     * or destroy the menu: both records outlive the call */
    Zel_Preserve(menuPtr);
    Zel_Preserve(mePtr);
    if (selectKind && mePtr->variable != NULL)
        Zel_VarUntrace(interp, mePtr->variable, TRACE_FLAGS, MenuEntryVarProc, mePtr);
    int status = ZEL_OK;
    char *held[2] = {CopyName(mePtr->imageName), CopyName(mePtr->selectImageName)};
    if (menuPtr->head.window != NULL)
        status = Qv_ConfigureWidget(interp, menuPtr->head.window, MenuEntryConfigSpecs, argc, argv, (char *)mePtr,
                                    flags | ENTRY_KIND(mePtr->type));
    mePtr->labelLength = mePtr->label != NULL ? (int)strlen(mePtr->label) : 0;
    mePtr->accelLength = mePtr->accel != NULL ? (int)strlen(mePtr->accel) : 0;
    if (status == ZEL_OK) {
        status = ApplyEntryConfiguration(mePtr, held);
    } else {   /* the images shown stay named */
        RestoreName(&mePtr->imageName, &held[0]);
        RestoreName(&mePtr->selectImageName, &held[1]);
    }
    Zel_MemFree(held[0]);
    Zel_MemFree(held[1]);
    if (EntryGone(mePtr)) {
        Zel_ResetResult(interp);
        Zel_SetResultString(interp, (char *)"menu entry deleted while it was being configured", ZEL_STATIC);
        status = ZEL_ERROR;
    } else {
        if (selectKind && mePtr->variable != NULL &&
            Zel_VarTrace(interp, mePtr->variable, TRACE_FLAGS, MenuEntryVarProc, mePtr) != ZEL_OK)
            status = ZEL_ERROR;
        MenuScheduleRecompute(menuPtr);
    }
    Zel_Release(mePtr);
    Zel_Release(menuPtr);
    return status;
}

/* Sets one entry's -menu to name. */
static int SetCascadeMenu(MenuEntry *mePtr, const char *name) {
    Arg words[2] = {LangNewStringValue("-menu"), LangNewStringValue(name)};
    int status = ConfigureMenuEntry(mePtr, 2, words, QV_OPTF_ARGV_ONLY);
    Zel_ValueRefDecr(words[0]);
    Zel_ValueRefDecr(words[1]);
    return status;
}

/* In a clone, a cascade naming an existing menu gets a clone of that menu
 * of its own.  Making that clone runs Perl, which may delete the entry or
 * destroy the clone: a gone entry is left alone.  Returns 0, or 1 with the
 * message of the failed clone. */
static int CloneCascadeOfClone(MenuWidget *clone, MenuEntry *mePtr) {
    MenuWidget *target = MenuOfName(clone->head.interp, CascadeName(mePtr));
    if (target == NULL || (target->masterMenuPtr->menuFlags & CLONING)) return ZEL_OK;
    Zel_Preserve(mePtr);
    MenuWidget *newMenu = CloneFor(target, clone);
    int status = newMenu == NULL ? ZEL_ERROR : ZEL_OK;
    if (status == ZEL_OK && !EntryGone(mePtr)) status = SetCascadeMenu(mePtr, newMenu->head.window->pathName);
    Zel_Release(mePtr);
    return status;
}

/* ---- indices ---- */

/* The first entry whose rectangle holds (x, y), or -1; x defaults to the
 * border width.  0 when the text is no "@y" or "@x,y". */
static int MenuIndexFromCoords(MenuWidget *menuPtr, const char *text, int *indexPtr) {
    char *end;
    int x = menuPtr->borderWidth;
    long y = strtol(text + 1, &end, 0);
    if (end == text + 1) return 0;
    if (*end == ',') {
        x = (int)y;
        const char *start = end + 1;
        y = strtol(start, &end, 0);
        if (end == start) return 0;
    }
    if (*end != '\0') return 0;
    MenuRecomputeNow(menuPtr);
    *indexPtr = -1;
    for (int i = 0; i < menuPtr->numEntries; i++) {
        MenuEntry *mePtr = menuPtr->entries[i];
        if (x >= mePtr->x && y >= mePtr->y && x < mePtr->x + mePtr->width && y < mePtr->y + mePtr->height) {
            *indexPtr = i;
            break;
        }
    }
    return 1;
}

int QvGetMenuIndex(LangInterp *interp, MenuWidget *menuPtr, Arg value, int lastOK, int *indexPtr) {
    const char *text = LangValueToString(value);
    if (strcmp(text, "active") == 0) {
        *indexPtr = menuPtr->active;
        return ZEL_OK;
    }
    if (strcmp(text, "last") == 0 || strcmp(text, "end") == 0) {
        *indexPtr = lastOK ? menuPtr->numEntries : menuPtr->numEntries - 1;
        return ZEL_OK;
    }
    if (strcmp(text, "none") == 0) {
        *indexPtr = -1;
        return ZEL_OK;
    }
    if (text[0] == '@' && MenuIndexFromCoords(menuPtr, text, indexPtr)) return ZEL_OK;
    const char *digits = text[0] == '-' ? text + 1 : text; /* negative numbers mean none */
    if (digits[0] >= '0' && digits[0] <= '9') {
        int i;
        if (Zel_ArgToInt(interp, value, &i) == ZEL_OK) {
            int top = lastOK ? menuPtr->numEntries : menuPtr->numEntries - 1;
            *indexPtr = i >= top ? top : i < 0 ? -1 : i;
            return ZEL_OK;
        }
        Zel_ResetResult(interp);
    }
    for (int i = 0; i < menuPtr->numEntries; i++) {
        const char *label = menuPtr->entries[i]->label;
        if (label != NULL && strcmp(label, text) == 0) {
            *indexPtr = i;
            return ZEL_OK;
        }
    }
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "bad menu entry index \"", text, "\"", (char *)NULL);
    return ZEL_ERROR;
}

/* ---- configuring menus ---- */

/* The tear-off entry follows -tearoff: made at 0 when on, dropped when off. */
static void SyncTearoffEntry(MenuWidget *menuPtr) {
    int has = menuPtr->numEntries > 0 && menuPtr->entries[0]->type == QV_MENU_TEAROFF;
    if (menuPtr->tearOff && !has) {
        MenuInsertEntryRecord(menuPtr, 0, QV_MENU_TEAROFF);
        if (menuPtr->active >= 0) menuPtr->active++;
    } else if (!menuPtr->tearOff && has) {
        MenuRemoveEntries(menuPtr, 0, 0);
    }
}

/* Borders are clamped where they are set: none below 0, none wider than
 * the largest window (the entries' geometry adds them up). */
static void ClampBorder(int *widthPtr) {
    if (*widthPtr < 0) *widthPtr = 0;
    if (*widthPtr > 32767) *widthPtr = 32767;
}

/* Applies option words to one instance.  Returns 0, or 1 with the message;
 * a failed configure still leaves GCs and entries in step with what the
 * record holds. */
static int ConfigureMenuInstance(LangInterp *interp, MenuWidget *menuPtr, int argc, Arg *argv, int flags) {
    int status = Qv_ConfigureWidget(interp, menuPtr->head.window, MenuConfigSpecs, argc, argv, (char *)menuPtr,
                                    flags);
    /* a value's FETCH destroyed the menu (the caller holds the record) */
    if (menuPtr->head.window == NULL) return ZEL_ERROR;
    if (status != ZEL_OK && menuPtr->textGC == NULL) return status;
    ClampBorder(&menuPtr->borderWidth);
    ClampBorder(&menuPtr->activeBorderWidth);
    if (menuPtr->menuType == QV_MENU_UNSET) {
        const char *type = menuPtr->menuTypeName != NULL ? menuPtr->menuTypeName : "";
        menuPtr->menuType = strcmp(type, "menubar") == 0   ? QV_MENU_MENUBAR
                            : strcmp(type, "tearoff") == 0 ? QV_MENU_TEAROFF_MENU
                                                           : QV_MENU_NORMAL;
    }
    SyncTearoffEntry(menuPtr);
    MenuMakeGCs(menuPtr);
    if (menuPtr->menuType != QV_MENU_MENUBAR)
        QvpMakeMenuWindow(menuPtr->head.window, menuPtr->menuType == QV_MENU_NORMAL);
    /* an entry's variable runs Perl, which may destroy the menu */
    for (int i = 0; i < menuPtr->numEntries && menuPtr->head.window != NULL; i++)
        ConfigureMenuEntry(menuPtr->entries[i], 0, NULL, QV_OPTF_ARGV_ONLY);
    if (QvConfigureLostWindow(interp, menuPtr->head.window)) return ZEL_ERROR;
    MenuScheduleRecompute(menuPtr);
    return status;
}

/* Applies option words to every instance of the family, master first. */
static int ConfigureMenu(LangInterp *interp, MenuWidget *menuPtr, int argc, Arg *argv, int flags) {
    int count;
    MenuWidget **list = CollectInstances(menuPtr, &count);
    int status = ZEL_OK;
    for (int i = 0; i < count && status == ZEL_OK; i++)
        if (InFamily(list[i], list[0])) status = ConfigureMenuInstance(interp, list[i], argc, argv, flags);
    ReleaseInstances(list, count);
    return status;
}

/* Shared resources changed: GCs of the menu and its entries. */
static void MenuWorldChanged(void *instanceData) {
    MenuWidget *menuPtr = (MenuWidget *)instanceData;
    if (menuPtr->head.window == NULL) return;
    MenuMakeGCs(menuPtr);
    for (int i = 0; i < menuPtr->numEntries; i++) {
        MenuEntryMakeGCs(menuPtr->entries[i]);
        QvpConfigureMenuEntry(menuPtr->entries[i]);
    }
    MenuScheduleRecompute(menuPtr);
}

/* ---- adding entries ---- */

/* The entry type a word names, or -1: two letters for cascade, checkbutton
 * and command, any prefix of radiobutton or separator. */
static int EntryTypeOfWord(const char *word) {
    static const QvWord addable[] = {{"cascade", 2}, {"checkbutton", 2}, {"command", 2}, {"radiobutton", 1},
                                     {"separator", 1}};
    static const int types[] = {QV_MENU_CASCADE, QV_MENU_CHECK, QV_MENU_COMMAND, QV_MENU_RADIO, QV_MENU_SEPARATOR};
    int i = QvLookupWord(word, addable, 5, 0);
    return i < 0 ? -1 : types[i];
}

/* Removes the entry at index from the first count instances of list. */
static void UndoInsert(MenuWidget **list, int count, int index) {
    LangInterp *interp = list[0]->head.interp;
    Arg saved = LangSaveResult(&interp);
    for (int i = 0; i < count; i++) {
        MenuWidget *instance = list[i];
        if (!InFamily(instance, list[0]) || index >= instance->numEntries) continue;
        MenuWidget *sub = MenuOfName(interp, CascadeName(instance->entries[index]));
        if (instance != list[0] && sub != NULL && sub->masterMenuPtr != sub) DestroyMenuInstanceTree(sub);
        if (index >= instance->numEntries) continue;
        MenuRemoveEntries(instance, index, index);
        MenuScheduleRecompute(instance);
    }
    LangRestoreResult(&interp, saved);
}

/*
 * add and insert: argv[0] is the type, then option pairs; indexValue NULL
 * appends.  The entry goes into every instance; if any part fails (its
 * options, or the clone a cascade of a clone needs), it is taken out of
 * every instance again and 1 returned with the message.
 */
static int MenuAddOrInsert(LangInterp *interp, MenuWidget *menuPtr, Arg indexValue, int argc, Arg *argv) {
    int index = menuPtr->numEntries;
    if (indexValue != NULL) {
        if (QvGetMenuIndex(interp, menuPtr, indexValue, 1, &index) != ZEL_OK) return ZEL_ERROR;
        if (index < 0) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "bad index \"", LangValueToString(indexValue), "\"", (char *)NULL);
            return ZEL_ERROR;
        }
    }
    if (menuPtr->tearOff && index == 0) index = 1;
    const char *word = LangValueToString(argv[0]);
    int type = EntryTypeOfWord(word);
    if (type < 0) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad menu entry type \"", word, "\": must be cascade, checkbutton, ",
                           "command, radiobutton, or separator", (char *)NULL);
        return ZEL_ERROR;
    }
    int count;
    MenuWidget **list = CollectInstances(menuPtr, &count);
    int status = ZEL_OK, done;
    for (done = 0; done < count && status == ZEL_OK; done++) {
        MenuWidget *instance = list[done];
        if (!InFamily(instance, list[0])) continue;
        int at = index <= instance->numEntries ? index : instance->numEntries;
        MenuEntry *mePtr = MenuInsertEntryRecord(instance, at, type);
        status = ConfigureMenuEntry(mePtr, argc - 1, argv + 1, 0);
        if (status == ZEL_OK && instance != list[0] && type == QV_MENU_CASCADE)
            status = CloneCascadeOfClone(instance, mePtr);
    }
    if (status != ZEL_OK) UndoInsert(list, done, index);
    ReleaseInstances(list, count);
    return status;
}

/* ---- entryconfigure over the family ---- */

/* Configures entry index in every instance.  When a cascade's -menu
 * changes, each clone's old cascade menus go and the clone's entry gets a
 * clone of the new menu. */
static int ConfigureMenuEntryInstances(LangInterp *interp, MenuWidget *menuPtr, int index, int argc, Arg *argv,
                                       int flags) {
    int count;
    MenuWidget **list = CollectInstances(menuPtr, &count);
    MenuWidget *master = list[0];
    MenuEntry *masterEntry = master->entries[index];
    Arg oldName = masterEntry->name != NULL ? Zel_ValueRefIncr(masterEntry->name) : NULL;
    Zel_Preserve(masterEntry); /* configuring runs Perl, which may delete it */
    int status = ConfigureMenuEntry(masterEntry, argc, argv, flags);
    int changed = status == ZEL_OK && masterEntry->type == QV_MENU_CASCADE &&
                  (oldName == NULL ? masterEntry->name != NULL : LangCompareValues(oldName, masterEntry->name) != 0);
    Zel_Release(masterEntry);
    if (oldName != NULL) Zel_ValueRefDecr(oldName);
    for (int i = 1; i < count && status == ZEL_OK; i++) {
        MenuWidget *clone = list[i];
        if (!InFamily(clone, master) || index >= clone->numEntries) continue;
        if (changed) {
            MenuWidget *oldMenu = MenuOfName(interp, CascadeName(clone->entries[index]));
            if (oldMenu != NULL && oldMenu->masterMenuPtr != oldMenu) DestroyMenuInstanceTree(oldMenu);
            /* the destruction's bindings may have changed this clone too */
            if (!InFamily(clone, master) || index >= clone->numEntries) continue;
        }
        MenuEntry *mePtr = clone->entries[index];
        status = ConfigureMenuEntry(mePtr, argc, argv, flags);
        if (status == ZEL_OK && changed) status = CloneCascadeOfClone(clone, mePtr);
    }
    ReleaseInstances(list, count);
    return status;
}

/* ---- invoking, activating, the variable trace ---- */

/* Assigns value (NULL: undef) to an entry's variable; 1 when that fails. */
static int SetEntryVariable(MenuEntry *mePtr, Arg value) {
    return Zel_VarSetValue(mePtr->menuPtr->head.interp, mePtr->variable, value, ZEL_VAR_GLOBAL_ONLY) != NULL
               ? ZEL_OK
               : ZEL_ERROR;
}

/* Does what clicking the entry does: a tear-off, a variable's new value,
 * then -command.  The variable's traces, or a tied variable's STORE, may
 * delete the entry or destroy the menu: -command then no longer runs.
 * Returns the callback's code or 1 on failure. */
static int MenuInvokeEntry(LangInterp *interp, MenuWidget *menuPtr, int index) {
    if (index < 0) return ZEL_OK;
    MenuEntry *mePtr = menuPtr->entries[index];
    if (mePtr->state == DisabledUid()) return ZEL_OK;
    Zel_Preserve(mePtr);
    int status = ZEL_OK;
    if (mePtr->type == QV_MENU_TEAROFF) {
        status = LangCallMethod(interp, Lang_WidgetOfWindow(interp, menuPtr->head.window), "tearOffMenu", 0, 0, "");
    } else if (mePtr->type == QV_MENU_CHECK) {
        status = SetEntryVariable(mePtr, (mePtr->entryFlags & QV_ENTRY_SELECTED) ? mePtr->offValue : mePtr->onValue);
    } else if (mePtr->type == QV_MENU_RADIO) {
        status = SetEntryVariable(mePtr, mePtr->onValue);
    }
    if (status == ZEL_OK && mePtr->command != NULL && !EntryGone(mePtr))
        status = LangInvokeCallback(interp, mePtr->command, LANG_DISCARD, 0, "");
    Zel_Release(mePtr);
    return status;
}

int MenuActivateEntry(MenuWidget *menuPtr, int index) {
    if (menuPtr->active >= 0 && menuPtr->active < menuPtr->numEntries) {
        MenuEntry *old = menuPtr->entries[menuPtr->active];
        if (old->state == ActiveUid()) old->state = NormalUid();
        MenuScheduleRedraw(menuPtr, old);
    }
    menuPtr->active = index;
    if (index >= 0) {
        MenuEntry *mePtr = menuPtr->entries[index];
        mePtr->state = ActiveUid();
        MenuScheduleRedraw(menuPtr, mePtr);
    }
    return ZEL_OK;
}

/* A write to a check or radio entry's variable: its selected look follows. */
static char *MenuEntryVarProc(void *clientData, LangInterp *interp, Arg, const char *, int) {
    MenuEntry *mePtr = (MenuEntry *)clientData;
    Arg value = Zel_VarGet(interp, mePtr->variable, ZEL_VAR_GLOBAL_ONLY);
    int selected = !LangValueIsUndef(value) && mePtr->onValue != NULL && LangCompareValues(value, mePtr->onValue) == 0;
    if (selected == ((mePtr->entryFlags & QV_ENTRY_SELECTED) != 0)) return NULL;
    mePtr->entryFlags ^= QV_ENTRY_SELECTED;
    QvpConfigureMenuEntry(mePtr);
    MenuScheduleRedraw(mePtr->menuPtr, mePtr);
    return NULL;
}

/* ---- clones ---- */

/* The clone answers the master's bindings: the master's path goes into its
 * binding tags right after its own. */
static void CopyMasterBindtags(LangInterp *interp, MenuWidget *clone, MenuWidget *master) {
    QvWindow *win = clone->head.window;
    Arg words[3] = {LangNewStringValue("bindtags"), LangNewStringValue(win->pathName), NULL};
    int count = 0;
    Arg *tags = NULL;
    Zel_ResetResult(interp); /* the listing is appended to the result: it must start empty */
    if (Qv_BindtagsCmd(win, interp, 2, words) == ZEL_OK &&
        Zel_ListElements(interp, Zel_GetObjResult(interp), &count, &tags) == ZEL_OK) {
        Arg masterName = LangNewStringValue(master->head.window->pathName);
        Arg *newTags = (Arg *)Zel_MemAlloc((long)(count + 1) * (long)sizeof(Arg));
        int n = 0;
        for (int i = 0; i < count; i++) {
            newTags[n++] = tags[i];
            if (n == i + 1 && strcmp(LangValueToString(tags[i]), win->pathName) == 0) newTags[n++] = masterName;
        }
        words[2] = Zel_ListNew(n, newTags);
        Zel_ValueRefDecr(masterName);
        Zel_MemFree(newTags);
        Qv_BindtagsCmd(win, interp, 3, words);
        Zel_ValueRefDecr(words[2]);
    }
    Zel_ValueRefDecr(words[0]);
    Zel_ValueRefDecr(words[1]);
}

/* Links a new clone into the family of the menu it was cloned from. */
static void LinkClone(MenuWidget *clone, MenuWidget *from) {
    MenuWidget *master = from->masterMenuPtr;
    MenuWidget *after = from->nextInstancePtr == NULL ? from : master;
    clone->nextInstancePtr = after->nextInstancePtr;
    after->nextInstancePtr = clone;
    clone->masterMenuPtr = master;
}

/*
 * Makes a clone of menuPtr named newName of the type (a prefix of normal,
 * tearoff or menubar; NULL or empty: normal) through the Perl method
 * MenuDup, links it to the family, gives it the master's bindings and
 * clones of the menus its cascades name.  While a family is being cloned,
 * cascades that lead back into it keep naming its master, so a menu that
 * reaches itself is cloned once.  Returns 0 with *clonePtr set, or 1 with
 * the message.
 */
static int CloneMenu(MenuWidget *menuPtr, const char *newName, const char *type, MenuWidget **clonePtr) {
    LangInterp *interp = menuPtr->head.interp;
    int typeIndex = 0;
    if (type != NULL && type[0] != '\0') {
        typeIndex = QvLookupWord(type, MenuTypes, -1, 0);
        if (typeIndex < 0) {
            Zel_SetResultString(interp, (char *)"bad menu type - must be normal, tearoff, or menubar", ZEL_STATIC);
            return ZEL_ERROR;
        }
    }
    MenuWidget *master = menuPtr->masterMenuPtr;
    Zel_Preserve(menuPtr);
    Zel_Preserve(master);
    int wasCloning = master->menuFlags & CLONING;
    master->menuFlags |= CLONING;
    int status = LangCallMethod(interp, Lang_WidgetOfWindow(interp, menuPtr->head.window), "MenuDup", 1, 2, "%s %s",
                                newName, MenuTypes[typeIndex].name);
    MenuWidget *clone = NULL;
    if (status == ZEL_OK && (menuPtr->head.window == NULL || master->head.window == NULL)) {
        Zel_SetResultString(interp, (char *)"menu destroyed while it was being cloned", ZEL_STATIC);
        status = ZEL_ERROR;
    }
    if (status == ZEL_OK) {
        Arg value = NULL;
        Zel_ListIndex(interp, Zel_GetObjResult(interp), 0, &value);
        clone = MenuOfName(interp, QvMenuNameOf(value));
        if (clone == NULL || clone == menuPtr || clone->numEntries != menuPtr->numEntries ||
            clone->masterMenuPtr != clone || clone->nextInstancePtr != NULL) {
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "MenuDup made no clone of ", menuPtr->head.window->pathName, (char *)NULL);
            clone = NULL;
            status = ZEL_ERROR;
        }
    }
    if (status == ZEL_OK) {
        Zel_Preserve(clone);
        LinkClone(clone, menuPtr);
        CopyMasterBindtags(interp, clone, master);
        Zel_ResetResult(interp);
        for (int i = 0; i < menuPtr->numEntries && status == ZEL_OK && clone->head.window != NULL; i++)
            if (menuPtr->entries[i]->type == QV_MENU_CASCADE && i < clone->numEntries)
                status = CloneCascadeOfClone(clone, clone->entries[i]);
        if (status == ZEL_OK && clone->head.window == NULL) {
            Zel_SetResultString(interp, (char *)"menu destroyed while it was being cloned", ZEL_STATIC);
            status = ZEL_ERROR;
        }
        Zel_Release(clone);
    }
    if (!wasCloning) master->menuFlags &= ~CLONING;
    Zel_Release(master);
    Zel_Release(menuPtr);
    if (clonePtr != NULL) *clonePtr = status == ZEL_OK ? clone : NULL;
    return status;
}

/* Destroys an instance after the clones its cascades lead to, each once;
 * masters reached through cascades are left alone. */
static void DestroyMenuInstanceTree(MenuWidget *menuPtr) {
    if (menuPtr->head.window == NULL || (menuPtr->menuFlags & TREE_DESTROYING)) return;
    menuPtr->menuFlags |= TREE_DESTROYING;
    Zel_Preserve(menuPtr);
    for (int i = menuPtr->numEntries - 1; i >= 0 && menuPtr->head.window != NULL; i--) {
        if (i >= menuPtr->numEntries || menuPtr->entries[i]->type != QV_MENU_CASCADE) continue;
        MenuWidget *sub = MenuOfName(menuPtr->head.interp, CascadeName(menuPtr->entries[i]));
        if (sub != NULL && sub->masterMenuPtr != sub) DestroyMenuInstanceTree(sub);
    }
    if (menuPtr->head.window != NULL) Qv_DestroyWindow(menuPtr->head.window);
    Zel_Release(menuPtr);
}

/* ---- menubars ---- */

/* Takes the toplevel off the record's toplevel list. */
static void ForgetTopLevel(MenuReferences *refs, QvWindow *toplevel) {
    for (QvMenuTopLevelList **link = &refs->topLevelListPtr; *link != NULL; link = &(*link)->nextPtr)
        if ((*link)->toplevelWin == toplevel) {
            QvMenuTopLevelList *node = *link;
            *link = node->nextPtr;
            Zel_MemFree(node);
            return;
        }
}

/* Is the toplevel on the record's toplevel list? */
static int NamesTopLevel(MenuReferences *refs, QvWindow *toplevel) {
    for (QvMenuTopLevelList *t = refs->topLevelListPtr; t != NULL; t = t->nextPtr)
        if (t->toplevelWin == toplevel) return 1;
    return 0;
}

/* The menubar clone of menuName serving the toplevel, or NULL. */
static MenuWidget *MenubarOf(LangInterp *interp, const char *menuName, QvWindow *toplevel) {
    MenuWidget *master = MenuOfName(interp, menuName);
    if (master == NULL) return NULL;
    for (MenuWidget *m = master->nextInstancePtr; m != NULL; m = m->nextInstancePtr)
        if (m->menuType == QV_MENU_MENUBAR && m->parentTopLevelPtr == toplevel) return m;
    return NULL;
}

/* Makes the menubar clone of master for the toplevel and gives it to the
 * platform.  Making and configuring the clone runs bindings that may
 * destroy the toplevel or the clone (the caller holds the toplevel): a
 * dead one is given nothing.  Returns 0, or 1 with the message. */
static int MakeMenubar(LangInterp *interp, MenuWidget *master, QvWindow *toplevel) {
    char *name = CloneName(interp, toplevel->pathName, master->head.window->pathName);
    MenuWidget *clone = NULL;
    int status = CloneMenu(master, name, "menubar", &clone);
    Zel_MemFree(name);
    if (status != ZEL_OK) return status;
    if (toplevel->flags & QV_ALREADY_DEAD) return ZEL_OK;
    clone->parentTopLevelPtr = toplevel;
    Zel_Preserve(clone);
    Arg words[2] = {LangNewStringValue("-cursor"), LangNewStringValue("")};
    status = ConfigureMenuInstance(interp, clone, 2, words, QV_OPTF_ARGV_ONLY);
    Zel_ValueRefDecr(words[0]);
    Zel_ValueRefDecr(words[1]);
    if (!(toplevel->flags & QV_ALREADY_DEAD) && clone->head.window != NULL) QvpSetWindowMenubar(toplevel, clone);
    Zel_Release(clone);
    return status;
}

int QvSetWindowMenubar(LangInterp *interp, QvWindow *toplevel, const char *oldNameText, const char *newNameText) {
    Zel_Preserve(toplevel); /* making the new menubar may destroy it */
    /* the names may be the texts of the toplevel's -menu values, which the
     * bindings run below may configure away: the call works on copies */
    char *oldName = CopyName(oldNameText);
    char *newName = CopyName(newNameText);
    if (oldName != NULL && oldName[0] != '\0') {
        MenuWidget *old = MenubarOf(interp, oldName, toplevel);
        if (old != NULL) DestroyMenuInstanceTree(old);
        MenuReferences *refs = QvFindMenuReferences(interp, oldName);
        if (refs != NULL) {
            ForgetTopLevel(refs, toplevel);
            QvMenuRefsRelease(refs);
        }
    }
    int status = ZEL_OK;
    if (newName != NULL && newName[0] != '\0') {
        MenuReferences *refs = QvMenuRefsForName(interp, newName);
        /* a binding run above may have given the toplevel this menubar
         * already (configuring its -menu): it is not made twice */
        if (!NamesTopLevel(refs, toplevel)) {
            QvMenuTopLevelList *node = (QvMenuTopLevelList *)Zel_MemAlloc(sizeof(QvMenuTopLevelList));
            node->toplevelWin = toplevel;
            node->nextPtr = refs->topLevelListPtr;
            refs->topLevelListPtr = node;
        }
        MenuWidget *made = refs->menuPtr != NULL ? MenubarOf(interp, newName, toplevel) : NULL;
        if (made != NULL)
            QvpSetWindowMenubar(toplevel, made);
        else if (refs->menuPtr != NULL)
            status = MakeMenubar(interp, refs->menuPtr, toplevel);
        else
            QvpSetWindowMenubar(toplevel, NULL);
    } else {
        QvpSetWindowMenubar(toplevel, NULL);
    }
    if (!(toplevel->flags & QV_ALREADY_DEAD)) QvpSetMainMenubar(interp, toplevel, newName);
    Zel_MemFree(oldName);
    Zel_MemFree(newName);
    Zel_Release(toplevel);
    return status;
}

/* ---- creation ---- */

/* Does the creation word ask for a menubar?  The first word that names
 * -type (three letters at least) decides. */
static int AsksForMenubar(int argc, Arg *argv) {
    for (int i = 2; i + 1 < argc; i += 2) {
        if (QvWordIsPrefix(LangValueToString(argv[i]), "-type", 3))
            return strcmp(LangValueToString(argv[i + 1]), "menubar") == 0;
    }
    return 0;
}

/* The toplevels that named the new menu's path as their -menu get its
 * menubar clone.  Making one runs bindings that may destroy any window
 * (and with a toplevel its node in the list): the toplevels are taken and
 * held first, and a dead one is passed over. */
static void AttachWaitingToplevels(LangInterp *interp, MenuWidget *menuPtr) {
    if (menuPtr->head.window == NULL || menuPtr->menuRefPtr == NULL) return;
    int count = 0;
    for (QvMenuTopLevelList *t = menuPtr->menuRefPtr->topLevelListPtr; t != NULL; t = t->nextPtr) count++;
    QvWindow **tops = (QvWindow **)Zel_MemAlloc((long)(count + 1) * (long)sizeof(QvWindow *));
    count = 0;
    for (QvMenuTopLevelList *t = menuPtr->menuRefPtr->topLevelListPtr; t != NULL; t = t->nextPtr) {
        Zel_Preserve(t->toplevelWin);
        tops[count++] = t->toplevelWin;
    }
    for (int i = 0; i < count; i++) {
        if (menuPtr->head.window != NULL && !(tops[i]->flags & QV_ALREADY_DEAD) &&
            MenubarOf(interp, menuPtr->head.window->pathName, tops[i]) == NULL)
            MakeMenubar(interp, menuPtr, tops[i]);
        Zel_Release(tops[i]);
    }
    Zel_MemFree(tops);
}

/* A new menu picks up the cascades and toplevels that named its path
 * before it existed. */
static void AttachWaiting(LangInterp *interp, MenuWidget *menuPtr) {
    MenuReferences *refs = menuPtr->menuRefPtr;
    int count = 0;
    for (MenuEntry *e = refs->parentEntryPtr; e != NULL; e = e->nextCascadePtr) count++;
    MenuEntry **cascades = (MenuEntry **)Zel_MemAlloc((long)(count + 1) * (long)sizeof(MenuEntry *));
    count = 0;
    for (MenuEntry *e = refs->parentEntryPtr; e != NULL; e = e->nextCascadePtr) {
        Zel_Preserve(e);
        cascades[count++] = e;
    }
    for (int i = 0; i < count && menuPtr->head.window != NULL; i++) {
        MenuEntry *e = cascades[i];
        MenuWidget *owner = e->menuPtr;
        if (owner->head.window != NULL && owner->masterMenuPtr != owner) {
            MenuWidget *clone = CloneFor(menuPtr, owner);
            if (clone != NULL) SetCascadeMenu(e, clone->head.window->pathName);
        } else if (owner->head.window != NULL) {
            SetCascadeMenu(e, menuPtr->head.window->pathName);
        }
        Zel_Release(e);
    }
    Zel_MemFree(cascades);
    Zel_ResetResult(interp);
    AttachWaitingToplevels(interp, menuPtr);
    Zel_ResetResult(interp);
}

int Qv_MenuCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 2) {
        Zel_ResetResult(interp);
        Zel_WrongArgsMessage(interp, 1, argv, "pathName ?options?");
        return ZEL_ERROR;
    }
    const char *screenName = AsksForMenubar(argc, argv) ? NULL : "";
    QvWindow *win = Qv_CreateWindowFromPath(interp, (QvWindow *)clientData, LangValueToString(argv[1]), screenName);
    if (win == NULL) return ZEL_ERROR;
    MenuWidget *menuPtr = (MenuWidget *)Zel_MemAlloc(sizeof(MenuWidget));
    menuPtr->head.window = win;
    menuPtr->head.display = win->display;
    menuPtr->head.interp = interp;
    menuPtr->head.widgetCmd = Lang_CreateWidget(interp, win, MenuWidgetCmd, menuPtr, MenuCmdDeletedProc);
    LangSetOptionGetter(menuPtr->head.widgetCmd, MenuConfigSpecs, 0, 0);
    menuPtr->active = -1;
    menuPtr->menuType = QV_MENU_UNSET;
    menuPtr->relief = QV_RELIEF_FLAT;
    menuPtr->tearOff = 1;
    menuPtr->masterMenuPtr = menuPtr;
    MenuInitDrawingFields(menuPtr);
    menuPtr->menuRefPtr = QvMenuRefsForName(interp, win->pathName);
    menuPtr->menuRefPtr->menuPtr = menuPtr;
    Qv_SetClass(win, "Menu");
    QvSetClassProcs(win, &MenuClassProcs, menuPtr);
    Qv_CreateEventHandler(win, MENU_EVENTS, MenuEventProc, menuPtr);
    Zel_Preserve(win); /* a value's FETCH or a variable may destroy the window and the record */
    Zel_Preserve(menuPtr);
    int status = QvpNewMenu(menuPtr);
    if (status == ZEL_OK) status = ConfigureMenu(interp, menuPtr, argc - 2, argv + 2, 0);
    if (status == ZEL_OK && QvConfigureLostWindow(interp, win)) status = ZEL_ERROR;
    if (status == ZEL_OK) {
        /* the Perl-level methods the family needs work from the start */
        LangBlessInto("Qv::Menu", Lang_WidgetOfWindow(interp, win));
        AttachWaiting(interp, menuPtr);
        if (menuPtr->head.window == NULL) {
            Zel_SetResultString(interp, (char *)"menu destroyed while it was being made", ZEL_STATIC);
            status = ZEL_ERROR;
        }
    }
    Zel_Release(menuPtr);
    if (status != ZEL_OK) Qv_DestroyWindow(win);
    if (status == ZEL_OK) Zel_SetResultValue(interp, Lang_WidgetOfWindow(interp, win));
    Zel_Release(win);
    return status;
}

/* ---- the widget command ---- */

/* The name under which the widget command reports its usage errors. */
static const char *WidgetName(MenuWidget *menuPtr, Arg word) {
    QvWindow *win = menuPtr->head.window;
    return win != NULL && win->pathName != NULL ? win->pathName : LangValueToString(word);
}

/* The index of argv[2] (lastOK 0) for the subcommands that take one; 1 with
 * the message when it is no index. */
static int EntryIndex(LangInterp *interp, MenuWidget *menuPtr, Arg word, int *indexPtr) {
    return QvGetMenuIndex(interp, menuPtr, word, 0, indexPtr);
}

/* delete first ?last? */
static int DeleteCmd(LangInterp *interp, MenuWidget *menuPtr, int argc, Arg *argv) {
    int first, last;
    if (EntryIndex(interp, menuPtr, argv[2], &first) != ZEL_OK) return ZEL_ERROR;
    last = first;
    if (argc == 4 && EntryIndex(interp, menuPtr, argv[3], &last) != ZEL_OK) return ZEL_ERROR;
    if (menuPtr->tearOff && first == 0) first = 1;
    if (first < 0 || last < first) return ZEL_OK;
    MenuDeleteEntries(menuPtr, first, last);
    return ZEL_OK;
}

/* entrycget and entryconfigure. */
static int EntryConfigCmd(LangInterp *interp, MenuWidget *menuPtr, int cmd, int argc, Arg *argv) {
    int index;
    if (EntryIndex(interp, menuPtr, argv[2], &index) != ZEL_OK) return ZEL_ERROR;
    if (index < 0) return ZEL_OK;
    MenuEntry *mePtr = menuPtr->entries[index];
    int mask = ENTRY_KIND(mePtr->type);
    QvWindow *win = menuPtr->head.window;
    if (cmd == CMD_ENTRYCGET) {
        Zel_Preserve(mePtr);
        int status = Qv_ConfigureValue(interp, win, MenuEntryConfigSpecs, (char *)mePtr, LangValueToString(argv[3]),
                                       mask);
        Zel_Release(mePtr);
        return status;
    }
    if (argc <= 4)
        return Qv_ConfigureInfo(interp, win, MenuEntryConfigSpecs, (char *)mePtr,
                                argc == 4 ? LangValueToString(argv[3]) : NULL, mask);
    return ConfigureMenuEntryInstances(interp, menuPtr, index, argc - 3, argv + 3, QV_OPTF_ARGV_ONLY);
}

/* post x y */
static int PostCmd(LangInterp *interp, MenuWidget *menuPtr, Arg *argv) {
    int x, y;
    if (Zel_ArgToInt(interp, argv[2], &x) != ZEL_OK || Zel_ArgToInt(interp, argv[3], &y) != ZEL_OK) return ZEL_ERROR;
    Zel_ResetResult(interp);
    if (menuPtr->menuType == QV_MENU_TEAROFF_MENU) return QvPostMenu(interp, menuPtr, x, y);
    return QvpPostMenu(interp, menuPtr, x, y);
}

/* The subcommands that work on one entry index. */
static int IndexCmd(LangInterp *interp, MenuWidget *menuPtr, int cmd, Arg *argv) {
    int index;
    if (EntryIndex(interp, menuPtr, argv[2], &index) != ZEL_OK) return ZEL_ERROR;
    Zel_ResetResult(interp);
    MenuEntry *mePtr = index >= 0 ? menuPtr->entries[index] : NULL;
    switch (cmd) {
    case CMD_ACTIVATE:
        if (index == menuPtr->active) return ZEL_OK;
        if (mePtr != NULL && (mePtr->type == QV_MENU_SEPARATOR || mePtr->state == DisabledUid())) index = -1;
        return MenuActivateEntry(menuPtr, index);
    case CMD_INDEX:
        if (index < 0)
            Zel_SetResultString(interp, (char *)"none", ZEL_STATIC);
        else
            Zel_IntResults(interp, 1, 0, index);
        return ZEL_OK;
    case CMD_INVOKE: return MenuInvokeEntry(interp, menuPtr, index);
    case CMD_POSTCASCADE:
        return MenuPostCascade(interp, menuPtr, mePtr != NULL && mePtr->type == QV_MENU_CASCADE ? mePtr : NULL);
    case CMD_TYPE:
        if (mePtr != NULL) Zel_SetResultString(interp, (char *)EntryTypeNames[mePtr->type], ZEL_STATIC);
        return ZEL_OK;
    default: /* yposition */
        MenuRecomputeNow(menuPtr);
        Zel_IntResults(interp, 1, 0, mePtr != NULL ? mePtr->y : 0);
        return ZEL_OK;
    }
}

/* Runs one subcommand whose word count is right. */
static int RunSubcommand(MenuWidget *menuPtr, LangInterp *interp, int cmd, int argc, Arg *argv) {
    QvWindow *win = menuPtr->head.window;
    switch (cmd) {
    case CMD_ADD: return MenuAddOrInsert(interp, menuPtr, NULL, argc - 2, argv + 2);
    case CMD_INSERT: return MenuAddOrInsert(interp, menuPtr, argv[2], argc - 3, argv + 3);
    case CMD_CGET:
        return Qv_ConfigureValue(interp, win, MenuConfigSpecs, (char *)menuPtr, LangValueToString(argv[2]), 0);
    case CMD_CONFIGURE:
        if (argc <= 3)
            return Qv_ConfigureInfo(interp, win, MenuConfigSpecs, (char *)menuPtr,
                                    argc == 3 ? LangValueToString(argv[2]) : NULL, 0);
        return ConfigureMenu(interp, menuPtr, argc - 2, argv + 2, QV_OPTF_ARGV_ONLY);
    case CMD_CLONE: {
        MenuWidget *clone = NULL;
        if (CloneMenu(menuPtr, LangValueToString(argv[2]), argc == 4 ? LangValueToString(argv[3]) : NULL, &clone) !=
            ZEL_OK)
            return ZEL_ERROR;
        Zel_SetResultValue(interp, Lang_WidgetOfWindow(interp, clone->head.window));
        return ZEL_OK;
    }
    case CMD_DELETE: return DeleteCmd(interp, menuPtr, argc, argv);
    case CMD_ENTRYCGET:
    case CMD_ENTRYCONFIGURE: return EntryConfigCmd(interp, menuPtr, cmd, argc, argv);
    case CMD_POST: return PostCmd(interp, menuPtr, argv);
    case CMD_UNPOST:
        Qv_UnmapWindow(win);
        return MenuPostCascade(interp, menuPtr, NULL);
    default: return IndexCmd(interp, menuPtr, cmd, argv);
    }
}

/* The widget command, [widget, subcommand, ...]. */
static int MenuWidgetCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    MenuWidget *menuPtr = (MenuWidget *)clientData;
    if (argc < 2) {
        Zel_FormatResult(interp, "wrong # args: should be \"%s option ?arg arg ...?\"", WidgetName(menuPtr, argv[0]));
        return ZEL_ERROR;
    }
    int cmd = QvLookupWord(LangValueToString(argv[1]), Subcommands, -1, 0);
    if (cmd < 0) {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad option \"", LangValueToString(argv[1]),
                           "\": must be activate, add, cget, clone, configure, delete, ",
                           "entrycget, entryconfigure, index, insert, invoke, ",
                           "post, postcascade, type, unpost, or yposition", (char *)NULL);
        return ZEL_ERROR;
    }
    const SubcommandUsage *usage = &Usages[cmd];
    if (argc < usage->minWords || (usage->maxWords >= 0 && argc > usage->maxWords)) {
        Zel_FormatResult(interp, "wrong # args: should be \"%s %s\"", WidgetName(menuPtr, argv[0]), usage->tail);
        return ZEL_ERROR;
    }
    Zel_Preserve(menuPtr);
    int status = RunSubcommand(menuPtr, interp, cmd, argc, argv);
    Zel_Release(menuPtr);
    return status;
}

/* ---- the end of a menu ---- */

/* Frees the record once nobody preserves it. */
static void DestroyMenuRecord(void *block) { Zel_MemFree(block); }

/* Cascades that named a dying instance are set again: in a master's case
 * as they stand, in a clone's to what the master's entry names. */
static void RehookCascades(MenuWidget *menuPtr, MenuReferences *refs) {
    int count = 0;
    for (MenuEntry *e = refs->parentEntryPtr; e != NULL; e = e->nextCascadePtr) count++;
    if (count == 0) return;
    MenuEntry **cascades = (MenuEntry **)Zel_MemAlloc((long)count * (long)sizeof(MenuEntry *));
    count = 0;
    for (MenuEntry *e = refs->parentEntryPtr; e != NULL; e = e->nextCascadePtr) {
        Zel_Preserve(e);
        cascades[count++] = e;
    }
    for (int i = 0; i < count; i++) {
        MenuEntry *e = cascades[i];
        MenuWidget *owner = e->menuPtr;
        if (owner->head.window != NULL) {
            MenuWidget *ownerMaster = owner->masterMenuPtr;
            const char *masterName =
                e->index < ownerMaster->numEntries ? CascadeName(ownerMaster->entries[e->index]) : NULL;
            if (menuPtr->masterMenuPtr != menuPtr && masterName != NULL && owner != ownerMaster)
                SetCascadeMenu(e, masterName);
            else
                ConfigureMenuEntry(e, 0, NULL, QV_OPTF_ARGV_ONLY);
        }
        Zel_Release(e);
    }
    Zel_MemFree(cascades);
}

/* Unlinks a clone from its master's instance list. */
static void UnlinkClone(MenuWidget *menuPtr) {
    MenuWidget *master = menuPtr->masterMenuPtr;
    for (MenuWidget **link = &master->nextInstancePtr; *link != NULL; link = &(*link)->nextInstancePtr)
        if (*link == menuPtr) {
            *link = menuPtr->nextInstancePtr;
            break;
        }
    menuPtr->nextInstancePtr = NULL;
    menuPtr->masterMenuPtr = menuPtr;
}

/* Frees one instance: its name's record lets go of it, cascades that named
 * it are set again, it leaves its family, its entries and GCs go. */
static void MenuFreeInstance(MenuWidget *menuPtr) {
    MenuReferences *refs = menuPtr->menuRefPtr;
    if (refs != NULL) {
        RehookCascades(menuPtr, refs); /* the record stays while it names the menu */
        if (refs->menuPtr == menuPtr) refs->menuPtr = NULL;
        menuPtr->menuRefPtr = NULL;
        QvMenuRefsRelease(refs);
    }
    if (menuPtr->masterMenuPtr != menuPtr)
        UnlinkClone(menuPtr);
    else if (menuPtr->nextInstancePtr != NULL)
        Zel_Panic("Attempting to delete master menu when there are still clones.");
    /* the menu lets go of its entries first, as MenuRemoveEntries does */
    MenuEntry **gone = menuPtr->entries;
    int count = menuPtr->numEntries;
    menuPtr->entries = NULL;
    menuPtr->numEntries = 0;
    menuPtr->active = -1;
    for (int i = count - 1; i >= 0; i--) MenuFreeEntry(gone[i]);
    Zel_MemFree(gone);
    MenuFreeGCs(menuPtr);
    Qv_FreeOptions(MenuConfigSpecs, (char *)menuPtr, menuPtr->head.display, 0);
    Zel_EventuallyFree(menuPtr, DestroyMenuRecord);
}

void MenuDestroyAll(MenuWidget *menuPtr) {
    if (menuPtr->menuFlags & QV_MENU_DELETION_PENDING) return;
    if (menuPtr->masterMenuPtr == menuPtr) {
        menuPtr->menuFlags |= QV_MENU_DELETION_PENDING;
        while (menuPtr->nextInstancePtr != NULL) {
            MenuWidget *clone = menuPtr->nextInstancePtr;
            menuPtr->nextInstancePtr = clone->nextInstancePtr;
            clone->nextInstancePtr = NULL;
            clone->masterMenuPtr = clone;
            if (clone->head.window != NULL) Qv_DestroyWindow(clone->head.window);
        }
        menuPtr->menuFlags &= ~QV_MENU_DELETION_PENDING;
    }
    if (menuPtr->menuRefPtr != NULL)
        for (QvMenuTopLevelList *t = menuPtr->menuRefPtr->topLevelListPtr; t != NULL; t = t->nextPtr)
            if (menuPtr->masterMenuPtr == menuPtr) QvpSetWindowMenubar(t->toplevelWin, NULL);
    MenuFreeInstance(menuPtr);
}

/* The widget's command was deleted: the window goes with it. */
static void MenuCmdDeletedProc(void *clientData) {
    MenuWidget *menuPtr = (MenuWidget *)clientData;
    QvWindow *win = menuPtr->head.window;
    if (win == NULL || (win->flags & QV_ALREADY_DEAD)) return;
    menuPtr->head.window = NULL;
    Qv_DestroyWindow(win);
}
