/*
 * Relief names: the six ways a 3-D border can be drawn, read from option
 * values and printed back.  Abbreviations are decided by first letter, so
 * "r" alone is ridge and "s" alone solid (raised and groove want two
 * letters).
 */
#include <string.h>
#include "qvResource.h"
#include "qvWords.h"

/* The names in matching order, each with the least length it needs. */
static const struct {
    const char *name;
    int value;
    size_t minLength;
} reliefs[] = {
    {"flat", QV_RELIEF_FLAT, 1},     {"groove", QV_RELIEF_GROOVE, 2}, {"raised", QV_RELIEF_RAISED, 2},
    {"ridge", QV_RELIEF_RIDGE, 1},   {"solid", QV_RELIEF_SOLID, 1},   {"sunken", QV_RELIEF_SUNKEN, 1},
};

/* The relief a name (or unique abbreviation) stands for in *reliefPtr: 0, or
 * 1 with the relief message in the interpreter's result. */
int Qv_GetRelief(LangInterp *interp, const char *name, int *reliefPtr) {
    for (const auto &r : reliefs)
        if (QvWordIsPrefix(name, r.name, (int)r.minLength)) {
            *reliefPtr = r.value;
            return ZEL_OK;
        }
    if (interp) {
        char text[128];
        snprintf(text, sizeof text, "bad relief type \"%.50s\": must be %s", name,
                 "flat, groove, raised, ridge, solid, or sunken");
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, text, NULL);
    }
    return ZEL_ERROR;
}

const char *Qv_NameOfRelief(int relief) {
    for (const auto &r : reliefs)
        if (r.value == relief) return r.name;
    return "unknown relief";
}
