/*
 * What the text tree's tests link in place of the module's start-up and
 * its other units: the Lang table the tree reaches the runtime through,
 * filled with the runtime's own functions (Zel_Panic is the throwing one
 * of panicThrows.cpp), and the text procedures that the tree and the index
 * units name but these tests never reach.
 */
#include "qvVtab.h" /* without the call-through macros: the runtime's functions by their names */

struct QvTextRowLayout;
struct QvTextSegment;
struct QvTextIndex;
struct TextWidget;

static LangVtab RuntimeTable() {
    LangVtab table{};
    table.V_Zel_MemAlloc = &Zel_MemAlloc;
    table.V_Zel_MemRealloc = &Zel_MemRealloc;
    table.V_Zel_MemFree = &Zel_MemFree;
    table.V_Zel_Panic = &Zel_Panic;
    table.V_Zel_InitHashTable = &Zel_InitHashTable;
    table.V_Zel_DeleteHashTable = &Zel_DeleteHashTable;
    table.V_Zel_FirstHashEntry = &Zel_FirstHashEntry;
    table.V_Zel_NextHashEntry = &Zel_NextHashEntry;
    return table;
}
static const LangVtab runtimeTable = RuntimeTable();
const LangVtab *LangVtabPtr = &runtimeTable;

/* Never reached by the tree's cases: rows, and indices by name or pixel. */
void QvTextCharLayoutProc(QvTextRowLayout *, QvTextSegment *, const QvTextIndex *, int) {}
int QvTextImageIndex(TextWidget *, const char *, QvTextIndex *) { return 0; }
int QvTextWindowIndex(TextWidget *, const char *, QvTextIndex *) { return 0; }
int QvTextMarkNameToIndex(TextWidget *, const char *, QvTextIndex *) { return 0; }
void QvTextPixelIndex(TextWidget *, int, int, QvTextIndex *) {}
