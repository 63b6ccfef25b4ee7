/*
 * Application names, send and the property command.  Every application has
 * a name unique on its display: names are kept in a registry in a property
 * of the root window and, for this process, in a list of local entries.
 * The window system here keeps no properties (reading one finds none), so
 * the registry always reads empty, names are made unique among this
 * process's applications, and `send` reaches only applications of this
 * process, directly; no command or reply can arrive by property, so no
 * script ever runs from one.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "qvVtab.h"
#include "qvCmds.h"
#include "qvSend.h"
#include "qvWords.h"

enum { ATOM_ATOM = 4, ATOM_STRING = 31, MAX_PROP_WORDS = 100000 };

/* One application of this process with a name on a display; the client
 * data of its interpreter's deletion procedure. */
typedef struct QvLocalInterpEntry {
    char *name;                 /* allocated; NULL once deleted */
    LangInterp *interp;
    QvDisplay *dispPtr;
    struct QvLocalInterpEntry *nextPtr;
} QvLocalInterpEntry;

static QvLocalInterpEntry *localEntries;

/* An open registry: entries "<hex window id> <name>\0", newest first. */
typedef struct QvSendRegistry {
    QvDisplay *dispPtr;
    int locked, modified;
    long length;                /* bytes, a final terminator included */
    char *data;                 /* allocated here */
} QvSendRegistry;

/* ---- the communication window ---- */

/* Makes the display's hidden communication window "_comm" once. */
static void SendInit(LangInterp *interp, QvDisplay *dispPtr) {
    if (dispPtr->commWindow != NULL) return;
    QvWindow *comm = Qv_CreateWindow(interp, NULL, "_comm", dispPtr->name);
    if (comm == NULL) Zel_Panic("Qv_CreateWindow failed in SendInit!");
    dispPtr->commWindow = comm;
    XSetWindowAttributes atts;
    atts.override_redirect = True;
    Qv_ChangeWindowAttributes(comm, CWOverrideRedirect, &atts);
    Qv_MakeWindowExist(comm);
    dispPtr->commProperty = Qv_InternAtom(comm, "Comm");
    dispPtr->registryProperty = Qv_InternAtom(comm, "InterpRegistry");
    dispPtr->appNameProperty = Qv_InternAtom(comm, "QV_APPLICATION");
}

/* ---- the registry ---- */

static void RegistryOpen(LangInterp *interp, QvDisplay *dispPtr, int lock, QvSendRegistry *reg) {
    SendInit(interp, dispPtr);
    memset(reg, 0, sizeof *reg);
    reg->dispPtr = dispPtr;
    reg->locked = lock;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    Window root = RootWindow(dispPtr->display, 0);
    int status = XGetWindowProperty(dispPtr->display, root, dispPtr->registryProperty, 0, MAX_PROP_WORDS, False,
                                    ATOM_STRING, &type, &format, &count, &after, &data);
    if (status != Success || type == None || data == NULL) return;
    if (type != ATOM_STRING || format != 8) {
        XDeleteProperty(dispPtr->display, root, dispPtr->registryProperty);
    } else {
        /* kept within the length read, and always terminated */
        reg->length = (long)count + (count == 0 || data[count - 1] != '\0');
        reg->data = (char *)Zel_MemAlloc(reg->length);
        memcpy(reg->data, data, count);
        reg->data[reg->length - 1] = '\0';
    }
    XFree(data);
}

static void RegistryClose(QvSendRegistry *reg) {
    if (reg->modified) {
        if (!reg->locked) Zel_Panic("The name registry was modified without being locked!");
        XChangeProperty(reg->dispPtr->display, RootWindow(reg->dispPtr->display, 0), reg->dispPtr->registryProperty,
                        ATOM_STRING, 8, PropModeReplace, (const unsigned char *)reg->data, (int)reg->length);
    }
    Zel_MemFree(reg->data);
}

/* The entry of the name: its offset, or -1; *idPtr gets its window. */
static long RegistryFind(QvSendRegistry *reg, const char *name, Window *idPtr) {
    for (long at = 0; at < reg->length;) {
        const char *entry = reg->data + at;
        long size = (long)strlen(entry) + 1;
        const char *blank = strchr(entry, ' ');
        if (blank != NULL && strcmp(blank + 1, name) == 0) {
            unsigned long id = 0;
            if (sscanf(entry, "%lx", &id) != 1) id = 0;
            *idPtr = (Window)id;
            return at;
        }
        at += size;
    }
    return -1;
}

static void RegistryDelete(QvSendRegistry *reg, const char *name) {
    Window id;
    long at = RegistryFind(reg, name, &id);
    if (at < 0) return;
    long size = (long)strlen(reg->data + at) + 1;
    memmove(reg->data + at, reg->data + at + size, (size_t)(reg->length - at - size));
    reg->length -= size;
    reg->modified = 1;
}

static void RegistryAdd(QvSendRegistry *reg, Window id, const char *name) {
    char head[32];
    int headLength = snprintf(head, sizeof head, "%lx ", (unsigned long)id);
    long size = headLength + (long)strlen(name) + 1;
    char *data = (char *)Zel_MemAlloc(reg->length + size);
    memcpy(data, head, (size_t)headLength);
    strcpy(data + headLength, name);
    if (reg->length > 0) memcpy(data + size, reg->data, (size_t)reg->length);
    Zel_MemFree(reg->data);
    reg->data = data;
    reg->length += size;
    reg->modified = 1;
}

/* Whether the window's application-name property holds the name (the
 * window system here keeps none, so a foreign entry is never valid). */
static int ValidateAppName(QvDisplay *dispPtr, const char *name, Window id) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    if (XGetWindowProperty(dispPtr->display, id, dispPtr->appNameProperty, 0, MAX_PROP_WORDS, False, ATOM_STRING,
                           &type, &format, &count, &after, &data) != Success || data == NULL)
        return 0;
    int valid = 0;
    if (type == ATOM_STRING && format == 8) {
        /* the names, as one word each, blank-separated */
        char *copy = (char *)Zel_MemAlloc((long)count + 1);
        memcpy(copy, data, count);
        copy[count] = '\0';
        for (char *word = strtok(copy, " "); word != NULL && !valid; word = strtok(NULL, " "))
            valid = strcmp(word, name) == 0;
        Zel_MemFree(copy);
    }
    XFree(data);
    return valid;
}

/* Rewrites the names of this process's applications on the display's
 * communication window. */
static void UpdateCommWindowNames(QvDisplay *dispPtr) {
    ZelDynString names;
    Zel_DynStringInit(&names);
    for (QvLocalInterpEntry *e = localEntries; e != NULL; e = e->nextPtr)
        if (e->dispPtr == dispPtr && e->name != NULL) Zel_DynStringAppendElement(&names, e->name);
    XChangeProperty(dispPtr->display, dispPtr->commWindow->window, dispPtr->appNameProperty, ATOM_STRING, 8,
                    PropModeReplace, (const unsigned char *)Zel_DynStringValue(&names),
                    Zel_DynStringLength(&names));
    Zel_DynStringFree(&names);
}

/* ---- local entries ---- */

static QvLocalInterpEntry *EntryOf(LangInterp *interp) {
    for (QvLocalInterpEntry *e = localEntries; e != NULL; e = e->nextPtr)
        if (e->interp == interp) return e;
    return NULL;
}

/* The live application of this process that holds the name on the display
 * (an application whose main window is gone holds none), or NULL. */
static QvLocalInterpEntry *LocalHolder(QvDisplay *dispPtr, const char *name) {
    for (QvLocalInterpEntry *e = localEntries; e != NULL; e = e->nextPtr)
        if (e->dispPtr == dispPtr && e->name != NULL && strcmp(e->name, name) == 0 &&
            Lang_InterpMainWindow(e->interp) != NULL)
            return e;
    return NULL;
}

/* Is the display still open?  The exit handlers forget every display
 * before Perl's global destruction ends the interpreters. */
static int DisplayIsOpen(QvDisplay *dispPtr) {
    for (QvDisplay *d = Qv_DisplayListHead; d != NULL; d = d->nextPtr)
        if (d == dispPtr) return 1;
    return 0;
}

/* The interpreter goes with its send command: its name is given up (in
 * the registry only while its display is open). */
static void DeleteInterpName(void *clientData, LangInterp *interp) {
    QvLocalInterpEntry *entry = (QvLocalInterpEntry *)clientData;
    int open = DisplayIsOpen(entry->dispPtr);
    if (open) {
        QvSendRegistry reg;
        RegistryOpen(interp, entry->dispPtr, 1, &reg);
        if (entry->name != NULL) RegistryDelete(&reg, entry->name);
        RegistryClose(&reg);
    }
    for (QvLocalInterpEntry **link = &localEntries; *link != NULL; link = &(*link)->nextPtr) {
        if (*link == entry) {
            *link = entry->nextPtr;
            break;
        }
    }
    Zel_MemFree(entry->name);
    entry->name = NULL;
    entry->interp = NULL;
    if (open) UpdateCommWindowNames(entry->dispPtr);
    Zel_EventuallyFree(entry, ZEL_DYNAMIC);
}

/*
 * Gives the window's application a name unique on its display: the name
 * asked for, else the name followed by " #2", " #3" ...  Returns the name
 * used, which the application's entry owns.
 */
const char *Qv_SetAppName(QvWindow *win, const char *name) {
    LangInterp *interp = win->mainPtr != NULL ? win->mainPtr->interp : NULL;
    QvDisplay *dispPtr = win->dispPtr;
    QvSendRegistry reg;
    RegistryOpen(interp, dispPtr, 1, &reg);
    QvLocalInterpEntry *entry = EntryOf(interp);
    if (entry == NULL) {
        entry = (QvLocalInterpEntry *)Zel_MemAlloc(sizeof(QvLocalInterpEntry));
        entry->interp = interp;
        entry->dispPtr = dispPtr;
        entry->nextPtr = localEntries;
        localEntries = entry;
        Zel_CallWhenDeleted(interp, DeleteInterpName, entry);
    } else if (entry->name != NULL) {
        RegistryDelete(&reg, entry->name);
        Zel_MemFree(entry->name);
        entry->name = NULL;
    }
    char *candidate = (char *)Zel_MemAlloc((long)strlen(name) + 16);
    strcpy(candidate, name);
    for (int n = 2;; n++) {
        QvLocalInterpEntry *holder = LocalHolder(dispPtr, candidate);
        Window id;
        if (holder == NULL || holder == entry) {
            if (RegistryFind(&reg, candidate, &id) < 0) break;
            if (id == dispPtr->commWindow->window || !ValidateAppName(dispPtr, candidate, id)) {
                RegistryDelete(&reg, candidate); /* a stale entry */
                break;
            }
        }
        snprintf(candidate, strlen(name) + 16, "%s #%d", name, n);
    }
    RegistryAdd(&reg, dispPtr->commWindow->window, candidate);
    RegistryClose(&reg);
    entry->name = candidate;
    UpdateCommWindowNames(dispPtr);
    return candidate;
}

/* The names in the display's registry and of this process's applications
 * there (stale registry entries are removed on the way). */
void QvGetInterpNames(LangInterp *interp, QvWindow *win) {
    QvSendRegistry reg;
    RegistryOpen(interp, win->dispPtr, 1, &reg);
    for (long at = 0; at < reg.length;) {
        char *entry = reg.data + at;
        long size = (long)strlen(entry) + 1;
        char *blank = strchr(entry, ' ');
        unsigned long id = 0;
        if (blank != NULL && sscanf(entry, "%lx", &id) == 1 &&
            (id == win->dispPtr->commWindow->window || ValidateAppName(win->dispPtr, blank + 1, (Window)id))) {
            Zel_AppendElement(interp, blank + 1);
            at += size;
        } else {
            memmove(entry, entry + size, (size_t)(reg.length - at - size));
            reg.length -= size;
            reg.modified = 1;
        }
    }
    RegistryClose(&reg);
    if (reg.length > 0) return;
    /* nothing is kept where the registry lives: the applications of this process */
    for (QvLocalInterpEntry *e = localEntries; e != NULL; e = e->nextPtr)
        if (e->dispPtr == win->dispPtr && e->name != NULL && Lang_InterpMainWindow(e->interp) != NULL)
            Zel_AppendElement(interp, e->name);
}

/* ---- send ---- */

/* Runs the script in the target application of this process; its result,
 * error information and code become the caller's. */
static int LocalSend(LangInterp *interp, QvLocalInterpEntry *target, const char *script) {
    LangInterp *other = target->interp;
    Zel_Preserve(target);
    Zel_Preserve(other);
    int code = LangEvalScriptText(other, script);
    if (other != interp) {
        /* error information and codes are not kept apart from Perl's own
         * error here, so the target's message is all there is to pass on */
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, Zel_GetResult(other), NULL);
        Zel_ResetResult(other);
    }
    Zel_Release(other);
    Zel_Release(target);
    return code;
}

/*
 * send ?-async? ?-displayof window? ?--? interpName arg ?arg ...?: runs the
 * words, joined by blanks, as a script in the named application.  Client
 * data is the calling application's main window.
 */
int Qv_SendCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    QvWindow *win = (QvWindow *)clientData;
    if (win == NULL && (win = Lang_InterpMainWindow(interp)) == NULL) {
        Zel_AppendToResult(interp, "send needs an application with a main window", NULL);
        return ZEL_ERROR;
    }
    int i = 1;
    for (; i + 1 < argc; i++) {
        const char *word = LangValueToString(argv[i]);
        if (word[0] != '-') break;
        if (strcmp(word, "--") == 0) {
            i++;
            break;
        }
        if (QvWordIsPrefix(word, "-async", 2)) continue;
        if (QvWordIsPrefix(word, "-displayof", 2)) {
            if ((win = Qv_NameToWindow(interp, LangValueToString(argv[++i]), win)) == NULL) return ZEL_ERROR;
            continue;
        }
        Zel_AppendToResult(interp, "bad option \"", word, "\": must be -async, -displayof, or --", NULL);
        return ZEL_ERROR;
    }
    if (argc - i < 2) {
        Zel_WrongArgsMessage(interp, 1, argv, "?options? interpName arg ?arg ...?");
        return ZEL_ERROR;
    }
    const char *name = LangValueToString(argv[i]);
    SendInit(interp, win->dispPtr);
    ZelDynString script;
    Zel_DynStringInit(&script);
    for (int k = i + 1; k < argc; k++) {
        if (k > i + 1) Zel_DynStringAppend(&script, " ", 1);
        Zel_DynStringAppend(&script, LangValueToString(argv[k]), -1);
    }
    int code;
    QvLocalInterpEntry *target = LocalHolder(win->dispPtr, name);
    if (target != NULL) {
        code = LocalSend(interp, target, Zel_DynStringValue(&script));
    } else {
        /* another program's application would be in the registry, which
         * the window system here cannot hold */
        Zel_AppendToResult(interp, "no application named \"", name, "\"", NULL);
        code = ZEL_ERROR;
    }
    Zel_DynStringFree(&script);
    return code;
}

/* ---- the property command ---- */

/* An "xid" word: "root" or an unsigned number in any base. */
static int ReadXid(LangInterp *interp, QvWindow *win, Arg value, Window *idPtr) {
    const char *text = LangValueToString(value);
    if (strcmp(text, "root") == 0) {
        *idPtr = RootWindow(win->display, win->screenNum);
        return ZEL_OK;
    }
    char *end;
    unsigned long id = strtoul(text, &end, 0);
    if (text[0] == '\0' || *end != '\0') {
        char message[120];
        snprintf(message, sizeof message, "Bad number '%.80s'", text);
        Zel_AppendToResult(interp, message, NULL);
        return ZEL_ERROR;
    }
    *idPtr = (Window)id;
    return ZEL_OK;
}

/* Property items as the result: format 8 as bytes, 16 and 32 as elements. */
static int PropertyToValue(LangInterp *interp, QvWindow *win, Atom type, int format, const unsigned char *data,
                           unsigned long count) {
    if (format == 8) {
        Lang_SetBinaryResult(interp, (char *)data, (int)count, ZEL_VOLATILE);
        return ZEL_OK;
    }
    if (format != 16 && format != 32) {
        Zel_FormatResult(interp, "No type for format %d", format);
        return ZEL_ERROR;
    }
    char number[32];
    for (unsigned long k = 0; k < count; k++) {
        long item = format == 16 ? (long)((const unsigned short *)data)[k] : ((const long *)data)[k];
        if (type == ATOM_ATOM) {
            if (item != 0) Zel_AppendElement(interp, Qv_GetAtomName(win, (Atom)item));
        } else {
            snprintf(number, sizeof number, "%ld", item);
            Zel_AppendElement(interp, number);
        }
    }
    return ZEL_OK;
}

/* A value as property data: its text with a terminator (format 8), or one
 * item per list element; *dataPtr is allocated (NULL on failure). */
static int ValueToProperty(LangInterp *interp, QvWindow *win, Atom type, int format, Arg value,
                           unsigned char **dataPtr, int *countPtr) {
    *dataPtr = NULL;
    if (format == 8) {
        const char *text = LangValueToString(value);
        *countPtr = (int)strlen(text) + 1;
        *dataPtr = (unsigned char *)Zel_MemAlloc(*countPtr);
        memcpy(*dataPtr, text, (size_t)*countPtr);
        return ZEL_OK;
    }
    if (format != 16 && format != 32) {
        Zel_FormatResult(interp, "No type for format %d", format);
        return ZEL_ERROR;
    }
    int count;
    Arg *elements;
    LangFreeProc *release;
    if (Zel_SplitString(interp, LangValueToString(value), &count, &elements, &release) != ZEL_OK) return ZEL_ERROR;
    int itemSize = format == 16 ? (int)sizeof(short) : (int)sizeof(long);
    unsigned char *data = (unsigned char *)Zel_MemAlloc((long)count * itemSize + 1);
    int status = ZEL_OK;
    for (int k = 0; k < count && status == ZEL_OK; k++) {
        long item = 0;
        if (type == ATOM_ATOM) {
            item = (long)Qv_InternAtom(win, LangValueToString(elements[k]));
        } else {
            int n;
            status = Zel_ArgToInt(interp, elements[k], &n);
            item = n;
        }
        if (format == 16)
            ((unsigned short *)data)[k] = (unsigned short)item;
        else
            ((long *)data)[k] = item;
    }
    if (release != NULL) (*release)(count, elements);
    if (status != ZEL_OK) {
        Zel_MemFree(data);
        return ZEL_ERROR;
    }
    *dataPtr = data;
    *countPtr = count;
    return ZEL_OK;
}

static int PropertyUsage(LangInterp *interp, Arg command, const char *option, const char *rest) {
    char text[200];
    snprintf(text, sizeof text, "wrong # args: should be \"%.50s %s window %s\"", LangValueToString(command), option,
             rest);
    Zel_AppendToResult(interp, text, NULL);
    return ZEL_ERROR;
}

static const char *const propertyOptions[] = {"get", "exists", "delete", "list", "set", NULL};
enum { PROP_GET, PROP_EXISTS, PROP_DELETE, PROP_LIST, PROP_SET };

/* property get|exists|delete|list|set window ...: client data is the main window. */
int Qv_PropertyCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    char text[200];
    if (argc < 3) {
        snprintf(text, sizeof text, "wrong # args: should be \"%.50s option window ?arg arg ...?\"",
                 LangValueToString(argv[0]));
        Zel_AppendToResult(interp, text, NULL);
        return ZEL_ERROR;
    }
    int option;
    if (Zel_LookupTableIndex(NULL, argv[1], propertyOptions, NULL, 0, &option) != ZEL_OK) {
        snprintf(text, sizeof text, "bad option \"%.50s\":  must be get, exists, list, delete or set",
                 LangValueToString(argv[1]));
        Zel_AppendToResult(interp, text, NULL);
        return ZEL_ERROR;
    }
    QvWindow *win = Qv_NameToWindow(interp, LangValueToString(argv[2]), (QvWindow *)clientData);
    if (win == NULL || QvMakeWindowExistOrFail(interp, win) != ZEL_OK) return ZEL_ERROR;
    Window id = win->window;
    const char *name = LangValueToString(argv[1]);
    if (option == PROP_LIST) {
        if (argc > 3 && ReadXid(interp, win, argv[3], &id) != ZEL_OK) return ZEL_ERROR;
        int count = 0;
        Atom *atoms = XListProperties(win->display, id, &count);
        for (int k = 0; k < count; k++) Zel_AppendElement(interp, Qv_GetAtomName(win, atoms[k]));
        if (atoms != NULL) XFree(atoms);
        return ZEL_OK;
    }
    if (option == PROP_SET) {
        if (argc < 7 || argc > 8) return PropertyUsage(interp, argv[0], name, "Atom type format value ?xid?");
        if (argc == 8 && ReadXid(interp, win, argv[7], &id) != ZEL_OK) return ZEL_ERROR;
        int format;
        if (Zel_ArgToInt(interp, argv[5], &format) != ZEL_OK) return ZEL_ERROR;
        Atom type = Qv_InternAtom(win, LangValueToString(argv[4]));
        unsigned char *data;
        int count;
        if (ValueToProperty(interp, win, type, format, argv[6], &data, &count) != ZEL_OK) return ZEL_ERROR;
        XChangeProperty(win->display, id, Qv_InternAtom(win, LangValueToString(argv[3])), type, format,
                        PropModeReplace, data, count);
        Zel_MemFree(data);
        return ZEL_OK;
    }
    if (argc < 4 || argc > 5) return PropertyUsage(interp, argv[0], name, "Atom ?xid?");
    if (argc == 5 && ReadXid(interp, win, argv[4], &id) != ZEL_OK) return ZEL_ERROR;
    Atom property = Qv_InternAtom(win, LangValueToString(argv[3]));
    if (option == PROP_DELETE) {
        XDeleteProperty(win->display, id, property);
        return ZEL_OK;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = NULL;
    XGetWindowProperty(win->display, id, property, 0, MAX_PROP_WORDS, False, AnyPropertyType, &type, &format, &count,
                       &after, &data);
    int status = ZEL_OK;
    if (option == PROP_EXISTS) {
        Zel_IntResults(interp, 1, 0, type != None ? format : 0);
    } else if (type == None) {
        snprintf(text, sizeof text, "Property %.80s does not exist on 0x%lx", LangValueToString(argv[3]),
                 (unsigned long)id);
        Zel_AppendToResult(interp, text, NULL);
        status = ZEL_ERROR;
    } else {
        if (format != 8) Zel_AppendElement(interp, Qv_GetAtomName(win, type));
        status = PropertyToValue(interp, win, type, format, data, count);
    }
    if (data != NULL) XFree(data);
    return status;
}
