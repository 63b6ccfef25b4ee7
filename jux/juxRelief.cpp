/*
 * The relief custom option of the Jux core: the parse and print procedures
 * of an option row whose int field holds one of the JUX_RELIEF_ values,
 * written and read back by name.
 */
#include <string.h>
#include "juxInt.h"
#include "qvWords.h"

/* The relief names in matching order: an abbreviation takes the first name
 * it begins, so the empty text means raised. */
static const struct {
    const char *name;
    int relief;
} reliefNames[] = {
    {"raised", JUX_RELIEF_RAISED}, {"flat", JUX_RELIEF_FLAT},   {"sunken", JUX_RELIEF_SUNKEN},
    {"groove", JUX_RELIEF_GROOVE}, {"ridge", JUX_RELIEF_RIDGE}, {"solid", JUX_RELIEF_SOLID},
};

#define RELIEF_COUNT ((int)(sizeof reliefNames / sizeof reliefNames[0]))

/* Custom-option parser: stores the relief that value names (an
 * abbreviation of raised, flat, sunken, groove, ridge or solid) as an int at
 * widgRec + offset.  Returns 0, or 1 with the message in interp and the
 * field unchanged. */
int JuxReliefOptionParse(void *clientData, LangInterp *interp, QvWindow *win, Arg value, char *widgRec,
                         int offset) {
    (void)clientData;
    (void)win;
    const char *text = LangValueToString(value);
    for (int i = 0; i < RELIEF_COUNT; i++) {
        if (QvWordIsPrefix(text, reliefNames[i].name, 0)) {
            *(int *)(widgRec + offset) = reliefNames[i].relief;
            return ZEL_OK;
        }
    }
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "bad relief type \"", text,
                       "\":  must be flat, groove, raised, ridge, solid or sunken", NULL);
    return ZEL_ERROR;
}

/* Custom-option printer: a new text value with the name of the relief at
 * widgRec + offset, "unknown" for a value that is no relief.  Nothing to
 * free afterwards. */
Arg JuxReliefOptionPrint(void *clientData, QvWindow *win, char *widgRec, int offset, Zel_FreeProc **freeProcPtr) {
    (void)clientData;
    (void)win;
    if (freeProcPtr) *freeProcPtr = ZEL_STATIC;
    int relief = *(int *)(widgRec + offset);
    for (int i = 0; i < RELIEF_COUNT; i++)
        if (reliefNames[i].relief == relief) return LangNewStringValue(reliefNames[i].name);
    return LangNewStringValue("unknown");
}
