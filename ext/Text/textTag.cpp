/*
 * Tags: named sets of character ranges carrying display options, merged
 * per character by priority in the display, and event bindings, which
 * fire as the pointer enters and leaves tagged characters or as events
 * happen over them.  The ranges are toggles in the tree (textBTree.cpp);
 * this unit keeps the tag records, their priorities, the "tag" subcommand,
 * the bindings and the picking of the "current" character.
 */
#include <limits.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include "textInt.h"

#define T(field) ((int)offsetof(QvTextTag, field))
#define NULLOK QV_OPTF_NULL_OK

static Qv_ConfigSpec TagConfigSpecs[] = {
    {QV_OPT_BORDER, "-background", NULL, NULL, NULL, T(border), NULLOK, NULL},
    {QV_OPT_BITMAP, "-bgstipple", NULL, NULL, NULL, T(bgStipple), NULLOK, NULL},
    {QV_OPT_STRING, "-borderwidth", NULL, NULL, "0", T(bdString), NULLOK | QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_BITMAP, "-fgstipple", NULL, NULL, NULL, T(fgStipple), NULLOK, NULL},
    {QV_OPT_FONT, "-font", NULL, NULL, NULL, T(font), NULLOK, NULL},
    {QV_OPT_COLOR, "-foreground", NULL, NULL, NULL, T(fgColor), NULLOK, NULL},
    {QV_OPT_STRING, "-justify", NULL, NULL, NULL, T(justifyString), NULLOK, NULL},
    {QV_OPT_STRING, "-lmargin1", NULL, NULL, NULL, T(lMargin1String), NULLOK, NULL},
    {QV_OPT_STRING, "-lmargin2", NULL, NULL, NULL, T(lMargin2String), NULLOK, NULL},
    {QV_OPT_STRING, "-offset", NULL, NULL, NULL, T(offsetString), NULLOK, NULL},
    {QV_OPT_LANG_VALUE, "-overstrike", NULL, NULL, NULL, T(overstrikeString), NULLOK, NULL},
    {QV_OPT_STRING, "-relief", NULL, NULL, NULL, T(reliefString), NULLOK, NULL},
    {QV_OPT_STRING, "-rmargin", NULL, NULL, NULL, T(rMarginString), NULLOK, NULL},
    {QV_OPT_STRING, "-spacing1", NULL, NULL, NULL, T(spacing1String), NULLOK, NULL},
    {QV_OPT_STRING, "-spacing2", NULL, NULL, NULL, T(spacing2String), NULLOK, NULL},
    {QV_OPT_STRING, "-spacing3", NULL, NULL, NULL, T(spacing3String), NULLOK, NULL},
    {QV_OPT_LANG_VALUE, "-tabs", NULL, NULL, NULL, T(tabString), NULLOK, NULL},
    {QV_OPT_LANG_VALUE, "-underline", NULL, NULL, NULL, T(underlineString), NULLOK, NULL},
    {QV_OPT_UID, "-wrap", NULL, NULL, NULL, T(wrapMode), NULLOK, NULL},
    {QV_OPT_LANG_VALUE, "-data", NULL, NULL, NULL, T(data), NULLOK, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* The tag of a name, made with the highest priority when new. */
QvTextTag *QvTextMakeTag(TextWidget *textPtr, const char *name) {
    int isNew;
    Zel_HashEntry *hPtr = Zel_CreateHashEntry(&textPtr->tagTable, name, &isNew);
    if (!isNew) return (QvTextTag *)Zel_GetHashValue(hPtr);
    QvTextTag *tagPtr = (QvTextTag *)Zel_MemAlloc(sizeof(QvTextTag));
    tagPtr->name = Zel_GetHashKey(&textPtr->tagTable, hPtr);
    tagPtr->priority = textPtr->numTags++;
    tagPtr->relief = QV_RELIEF_FLAT;
    Zel_SetHashValue(hPtr, tagPtr);
    return tagPtr;
}

/* The tag of a name, or NULL (with the message when interp is not NULL). */
QvTextTag *QvTextLookupTag(LangInterp *interp, TextWidget *textPtr, const char *name) {
    Zel_HashEntry *hPtr = Zel_FindHashEntry(&textPtr->tagTable, name);
    if (hPtr != NULL) return (QvTextTag *)Zel_GetHashValue(hPtr);
    if (interp != NULL)
        Zel_AppendToResult(interp, "tag \"", name, "\" isn't defined in text widget", (char *)NULL);
    return NULL;
}

/* Frees a tag's options and record. */
void QvTextReleaseTag(TextWidget *textPtr, QvTextTag *tagPtr) {
    Qv_FreeOptions(TagConfigSpecs, (char *)tagPtr, textPtr->head.display, 0);
    Zel_MemFree(tagPtr->tabArrayPtr);
    Zel_MemFree(tagPtr);
}

/* qsort's order of two tags: ascending priority. */
static int CompareTagPriority(const void *p1, const void *p2) {
    return (*(QvTextTag *const *)p1)->priority - (*(QvTextTag *const *)p2)->priority;
}

/* Ascending priority. */
void QvTextSortTags(int numTags, QvTextTag **tagArrayPtr) {
    if (numTags < 20) {
        for (int i = 0; i < numTags - 1; i++) {
            int low = i;
            for (int j = i + 1; j < numTags; j++)
                if (tagArrayPtr[j]->priority < tagArrayPtr[low]->priority) low = j;
            QvTextTag *swap = tagArrayPtr[i];
            tagArrayPtr[i] = tagArrayPtr[low];
            tagArrayPtr[low] = swap;
        }
    } else {
        qsort(tagArrayPtr, (size_t)numTags, sizeof(QvTextTag *), CompareTagPriority);
    }
}

/* Moves a tag to a priority, shifting the tags between by one. */
static void SetTagPriority(TextWidget *textPtr, QvTextTag *tagPtr, int priority) {
    if (priority < 0) priority = 0;
    if (priority >= textPtr->numTags) priority = textPtr->numTags - 1;
    int low = priority < tagPtr->priority ? priority : tagPtr->priority + 1;
    int high = priority < tagPtr->priority ? tagPtr->priority - 1 : priority;
    int delta = priority < tagPtr->priority ? 1 : -1;
    if (priority == tagPtr->priority) return;
    Zel_HashSearch search;
    for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&textPtr->tagTable, &search); hPtr != NULL;
         hPtr = Zel_NextHashEntry(&search)) {
        QvTextTag *otherPtr = (QvTextTag *)Zel_GetHashValue(hPtr);
        if (otherPtr->priority >= low && otherPtr->priority <= high) otherPtr->priority += delta;
    }
    tagPtr->priority = priority;
}

/* How a tag option's text becomes its value. */
enum { TAG_PIXELS, TAG_PIXELS_AT_LEAST_0, TAG_RELIEF, TAG_JUSTIFY, TAG_BOOLEAN, TAG_TABS };

/* The tag options that derive a value from their text, in the order they
 * are converted.  The text field is a string (char *) for the pixel,
 * relief and justify kinds, a language value (Arg) for the others. */
static const struct {
    int text, value, kind;
} tagConversions[] = {
    {T(bdString), T(borderWidth), TAG_PIXELS_AT_LEAST_0},
    {T(reliefString), T(relief), TAG_RELIEF},
    {T(justifyString), T(justify), TAG_JUSTIFY},
    {T(lMargin1String), T(lMargin1), TAG_PIXELS},
    {T(lMargin2String), T(lMargin2), TAG_PIXELS},
    {T(offsetString), T(offset), TAG_PIXELS},
    {T(overstrikeString), T(overstrike), TAG_BOOLEAN},
    {T(rMarginString), T(rMargin), TAG_PIXELS},
    {T(spacing1String), T(spacing1), TAG_PIXELS_AT_LEAST_0},
    {T(spacing2String), T(spacing2), TAG_PIXELS_AT_LEAST_0},
    {T(spacing3String), T(spacing3), TAG_PIXELS_AT_LEAST_0},
    {T(tabString), T(tabArrayPtr), TAG_TABS},
    {T(underlineString), T(underline), TAG_BOOLEAN},
};
#define NUM_TAG_CONVERSIONS ((int)(sizeof tagConversions / sizeof tagConversions[0]))

/* The texts of a tag's converted options as they were before a
 * configure: copies of the strings, held references to the values. */
typedef struct TagTexts {
    void *texts[NUM_TAG_CONVERSIONS];
} TagTexts;

static int IsStringKind(int kind) { return kind != TAG_BOOLEAN && kind != TAG_TABS; }

static void **TextField(QvTextTag *tagPtr, int i) { return (void **)((char *)tagPtr + tagConversions[i].text); }

/* Saves the texts of the tag's converted options into saved. */
static void SaveTagTexts(QvTextTag *tagPtr, TagTexts *saved) {
    for (int i = 0; i < NUM_TAG_CONVERSIONS; i++) {
        void *text = *TextField(tagPtr, i);
        if (text == NULL) {
            saved->texts[i] = NULL;
        } else if (IsStringKind(tagConversions[i].kind)) {
            char *copy = (char *)Zel_MemAlloc((int)strlen((char *)text) + 1);
            strcpy(copy, (char *)text);
            saved->texts[i] = copy;
        } else {
            saved->texts[i] = Zel_ValueRefIncr((Arg)text);
        }
    }
}

/* Frees a text of option i (a string or a held value). */
static void FreeText(int i, void *text) {
    if (text == NULL) return;
    if (IsStringKind(tagConversions[i].kind))
        Zel_MemFree(text);
    else
        LangArgFree((Arg)text);
}

/* Frees the saved texts. */
static void FreeTagTexts(TagTexts *saved) {
    for (int i = 0; i < NUM_TAG_CONVERSIONS; i++) FreeText(i, saved->texts[i]);
}

/* Converts option i's text into its value; none (unset or empty) leaves
 * the value alone.  ZEL_ERROR with the message when interp is not NULL. */
static int ConvertTagOption(LangInterp *interp, TextWidget *textPtr, QvTextTag *tagPtr, int i) {
    void *text = *TextField(tagPtr, i);
    void *valuePtr = (char *)tagPtr + tagConversions[i].value;
    int kind = tagConversions[i].kind;
    if (IsStringKind(kind) ? !QV_GIVEN((char *)text) : !QV_GIVEN_ARG((Arg)text)) {
        if (kind == TAG_TABS) {
            Zel_MemFree(tagPtr->tabArrayPtr);
            tagPtr->tabArrayPtr = NULL;
        }
        return ZEL_OK;
    }
    switch (kind) {
    case TAG_PIXELS:
    case TAG_PIXELS_AT_LEAST_0: {
        int pixels;
        if (QvTextGetPixels(interp, textPtr->head.window, (char *)text, &pixels) != ZEL_OK) return ZEL_ERROR;
        *(int *)valuePtr = kind == TAG_PIXELS_AT_LEAST_0 && pixels < 0 ? 0 : pixels;
        return ZEL_OK;
    }
    case TAG_RELIEF: return Qv_GetRelief(interp, (char *)text, (int *)valuePtr);
    case TAG_JUSTIFY: return Qv_GetJustify(interp, (char *)text, (int *)valuePtr);
    case TAG_BOOLEAN: return Zel_ArgToBoolean(interp, (Arg)text, (int *)valuePtr);
    default: {
        QvTextTabArray *tabsPtr = TextParseTabs(interp, textPtr->head.window, (Arg)text);
        if (tabsPtr == NULL) return ZEL_ERROR;
        Zel_MemFree(tagPtr->tabArrayPtr);
        tagPtr->tabArrayPtr = tabsPtr;
        return ZEL_OK;
    }
    }
}

/* Converts the option texts the engine stored.  An option whose text does
 * not convert gets back its text from saved, whose value it still holds
 * (a saved text that fails as well is dropped); the others are converted
 * all the same, so that every text matches its value.  ZEL_ERROR with the
 * first failure's message. */
static int ConvertTagOptions(LangInterp *interp, TextWidget *textPtr, QvTextTag *tagPtr, TagTexts *saved) {
    int result = ZEL_OK;
    for (int i = 0; i < NUM_TAG_CONVERSIONS; i++) {
        if (ConvertTagOption(result == ZEL_OK ? interp : NULL, textPtr, tagPtr, i) == ZEL_OK) continue;
        result = ZEL_ERROR;
        void **fieldPtr = TextField(tagPtr, i);
        FreeText(i, *fieldPtr);
        *fieldPtr = saved->texts[i];
        saved->texts[i] = NULL;
        if (ConvertTagOption(NULL, textPtr, tagPtr, i) != ZEL_OK) {
            FreeText(i, *fieldPtr);
            *fieldPtr = NULL;
            ConvertTagOption(NULL, textPtr, tagPtr, i);
        }
    }
    return result;
}

/* Applies option/value pairs to a tag.  Whatever fails, the tag's values
 * match its texts afterwards, the "sel" tag's values are copied back into
 * the widget (the engine may have freed the ones it held) and the tag's
 * ranges are drawn again; the first failure's code and message are the
 * result. */
int QvTextTagConfigure(TextWidget *textPtr, QvTextTag *tagPtr, LangInterp *interp, int argc, Arg *argv) {
    TagTexts saved;
    SaveTagTexts(tagPtr, &saved);
    int result = Qv_ConfigureWidget(interp, textPtr->head.window, TagConfigSpecs, argc, argv, (char *)tagPtr,
                                    QV_OPTF_ARGV_ONLY) == ZEL_OK
                     ? ZEL_OK
                     : ZEL_ERROR;
    if (ConvertTagOptions(result == ZEL_OK ? interp : NULL, textPtr, tagPtr, &saved) != ZEL_OK) result = ZEL_ERROR;
    FreeTagTexts(&saved);
    Qv_Uid wrap = tagPtr->wrapMode;
    if (wrap != NULL && wrap[0] != '\0' && strcmp(wrap, "char") != 0 && strcmp(wrap, "none") != 0 &&
        strcmp(wrap, "word") != 0) {
        if (result == ZEL_OK)
            Zel_AppendToResult(interp, "bad wrap mode \"", wrap, "\": must be char, none, or word", (char *)NULL);
        tagPtr->wrapMode = NULL;
        result = ZEL_ERROR;
    }
    if (tagPtr == textPtr->selTagPtr) {
        textPtr->selBorder = tagPtr->border;
        textPtr->selBdString = tagPtr->bdString;
        textPtr->selFgColorPtr = tagPtr->fgColor;
    }
    tagPtr->affectsDisplay =
        tagPtr->border != NULL || QV_GIVEN(tagPtr->bdString) || QV_GIVEN(tagPtr->reliefString) ||
        tagPtr->bgStipple != None || tagPtr->fgColor != NULL || tagPtr->font != NULL ||
        tagPtr->fgStipple != None || QV_GIVEN(tagPtr->justifyString) || QV_GIVEN(tagPtr->lMargin1String) ||
        QV_GIVEN(tagPtr->lMargin2String) || QV_GIVEN(tagPtr->offsetString) || QV_GIVEN_ARG(tagPtr->overstrikeString) ||
        QV_GIVEN(tagPtr->rMarginString) || QV_GIVEN(tagPtr->spacing1String) || QV_GIVEN(tagPtr->spacing2String) ||
        QV_GIVEN(tagPtr->spacing3String) || QV_GIVEN_ARG(tagPtr->tabString) || QV_GIVEN_ARG(tagPtr->underlineString) ||
        QV_GIVEN(tagPtr->wrapMode);
    QvTextRedrawTagRange(textPtr, NULL, NULL, tagPtr, 1);
    return result;
}

/* Claims PRIMARY for a selection when it is exported and not yet owned. */
void TextClaimSelection(TextWidget *textPtr);

/* Whether an index's meaning may hang on the tags' counts or on the
 * layout (a tag's first or last character, a point in the window): a
 * tag run ends before it is read. */
static int IndexReadsTags(const char *string) {
    return strchr(string, '@') != NULL || strstr(string, ".first") != NULL || strstr(string, ".last") != NULL;
}

/* Parses an index; a run ends first when the index may read what the
 * run has not settled yet. */
static int ParseRangeEnd(TextWidget *textPtr, LangInterp *interp, const char *string, QvTextTagRun *runPtr,
                         QvTextIndex *indexPtr) {
    if (IndexReadsTags(string)) QvBTreeTagRunEnd(runPtr);
    return QvTextParseIndex(interp, textPtr, string, indexPtr);
}

/* The texts of argv[first] onwards, read once each before anything is
 * changed (reading a value can run a script, a tied value's FETCH, which
 * must meet no run half done), as one block of NUL-ended strings with
 * their starts in *startsPtr.  Both are mortal scalars of Perl, gone
 * with the statement even when a FETCH dies. */
const char *QvTextArgTexts(int argc, Arg *argv, int first, const size_t **startsPtr) {
    dTHX;
    int count = argc > first ? argc - first : 0;
    SV *block = sv_2mortal(newSVpvs(""));
    SV *starts = sv_2mortal(newSV((STRLEN)(count + 1) * sizeof(STRLEN)));
    for (int i = 0; i < count; i++) {
        const char *text = LangValueToString(argv[first + i]);
        ((STRLEN *)SvPVX(starts))[i] = SvCUR(block);
        sv_catpvn(block, text, strlen(text) + 1);
    }
    *startsPtr = (const size_t *)SvPVX(starts);
    return SvPVX(block);
}

/* The chars and tag lists of insert (argv[3] on), read once each before
 * anything is changed, as QvTextArgTexts reads its texts: one block of
 * NUL-ended strings, each chars argument followed by the names its tag
 * list holds, with their starts in *startsPtr and, for each tag list, the
 * number of its names in (*countsPtr)[its argument number - 3]. */
const char *QvTextInsertArgTexts(int argc, Arg *argv, const size_t **startsPtr, const int **countsPtr) {
    dTHX;
    SV *block = sv_2mortal(newSVpvs(""));
    SV *starts = sv_2mortal(newSVpvs(""));
    SV *counts = sv_2mortal(newSV((STRLEN)(argc + 1) * sizeof(int)));
    for (int j = 3; j < argc; j++) {
        int count = 1;
        Arg *names = &argv[j];
        LangFreeProc *release = NULL;
        if (j % 2 == 0) LangValueVector(NULL, argv[j], &count, &names, &release);
        for (int i = 0; i < count; i++) {
            const char *text = LangValueToString(names[i]);
            STRLEN at = SvCUR(block);
            sv_catpvn(starts, (const char *)&at, sizeof(at));
            sv_catpvn(block, text, strlen(text) + 1);
        }
        ((int *)SvPVX(counts))[j - 3] = count;
        if (release != NULL) release(count, names);
    }
    *startsPtr = (const size_t *)SvPVX(starts);
    *countsPtr = (const int *)SvPVX(counts);
    return SvPVX(block);
}

/* Sets one range of tag add or tag remove through the run, telling the
 * rows first; the selection's tag is set on its own and may claim the
 * selection, which can run scripts. */
static void SetTagRange(TextWidget *textPtr, QvTextTag *tagPtr, QvTextTagRun *runPtr, QvTextIndex *firstPtr,
                        QvTextIndex *lastPtr) {
    int add = runPtr->add;
    /* the rows are told before the characters change; within a run the
     * run's line changes, so its rows go */
    int goesOn = QvBTreeTagRunFits(runPtr, firstPtr, lastPtr);
    if (!goesOn) QvBTreeTagRunEnd(runPtr);
    if (!tagPtr->affectsDisplay)
        QvTextScheduleRepick(textPtr);
    else if (goesOn)
        QvTextRangeChanged(textPtr, firstPtr, lastPtr);
    else
        QvTextRedrawTagRange(textPtr, firstPtr, lastPtr, tagPtr, !add);
    if (tagPtr != textPtr->selTagPtr) {
        QvBTreeTagRunSet(runPtr, firstPtr, lastPtr);
        return;
    }
    QvBTreeSetTag(firstPtr, lastPtr, tagPtr, add);
    if (add) TextClaimSelection(textPtr);
    textPtr->abortSelections = 1;
}

/* Reads the range of the pair at argv[i] (index2 absent: one character);
 * 0 for a reversed or empty pair, -1 for a bad index (the message in the
 * result), 1 otherwise. */
static int ReadTagRange(TextWidget *textPtr, LangInterp *interp, int argc, const char *texts, const size_t *starts,
                        int i, QvTextTagRun *runPtr, QvTextIndex *firstPtr, QvTextIndex *lastPtr) {
    if (ParseRangeEnd(textPtr, interp, texts + starts[i - 3], runPtr, firstPtr) != ZEL_OK) return -1;
    if (i + 1 >= argc)
        QvTextIndexForward(firstPtr, 1, lastPtr);
    else if (ParseRangeEnd(textPtr, interp, texts + starts[i - 2], runPtr, lastPtr) != ZEL_OK)
        return -1;
    return QvTextCompareIndices(firstPtr, lastPtr) < 0;
}

/* A range read ahead of the setting, with the number of its first line. */
typedef struct TagRange {
    QvTextIndex first, last;
    int line;
} TagRange;

/* qsort's order of ranges: by their first index. */
static int CompareTagRanges(const void *a, const void *b) {
    const TagRange *r1 = (const TagRange *)a, *r2 = (const TagRange *)b;
    if (r1->line != r2->line) return r1->line < r2->line ? -1 : 1;
    return (r1->first.charIndex > r2->first.charIndex) - (r1->first.charIndex < r2->first.charIndex);
}

/*
 * The ranges of tag add or tag remove read all at once, up to a reversed
 * pair or a bad index, when no index can depend on the tag (no .first,
 * .last or @x,y): taken in order and joined where they meet, they are
 * set through one run, so ranges of one line given in any order cost
 * the line once and the sort.  The characters that end up with the tag
 * are the same as when the ranges are set one by one as given.  Returns
 * the code of the reading; the block of ranges is a mortal scalar.
 */
static int SetSortedTagRanges(TextWidget *textPtr, LangInterp *interp, int argc, const char *texts,
                              const size_t *starts, QvTextTag *tagPtr, QvTextTagRun *runPtr) {
    dTHX;
    SV *block = sv_2mortal(newSV((STRLEN)(argc / 2 + 1) * sizeof(TagRange)));
    TagRange *ranges = (TagRange *)SvPVX(block);
    int count = 0, result = ZEL_OK;
    for (int i = 4; i < argc; i += 2) {
        TagRange *rangePtr = &ranges[count];
        int read = ReadTagRange(textPtr, interp, argc, texts, starts, i, runPtr, &rangePtr->first, &rangePtr->last);
        if (read <= 0) {
            if (read < 0) result = ZEL_ERROR;
            break;
        }
        rangePtr->line = QvBTreeLineIndex(rangePtr->first.linePtr);
        count++;
    }
    if (count > 1) qsort(ranges, (size_t)count, sizeof(TagRange), CompareTagRanges);
    for (int i = 0; i < count;) {
        TagRange range = ranges[i++];
        for (; i < count && QvTextCompareIndices(&ranges[i].first, &range.last) <= 0; i++)
            if (QvTextCompareIndices(&ranges[i].last, &range.last) > 0) range.last = ranges[i].last;
        SetTagRange(textPtr, tagPtr, runPtr, &range.first, &range.last);
    }
    return result;
}

/* Whether any index of tag add or tag remove may read the tag's ranges
 * or the layout. */
static int AnyIndexReadsTags(int argc, const char *texts, const size_t *starts) {
    for (int i = 4; i < argc; i++)
        if (IndexReadsTags(texts + starts[i - 3])) return 1;
    return 0;
}

/* tag add / tag remove: pairs of indices; a reversed pair ends the work.
 * The ranges are set through one tag run, so that many ranges of one
 * line cost that line once; the selection's tag is set range by range,
 * since claiming the selection can run scripts. */
static int TagAddRemove(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv, int add) {
    if (argc < 5)
        return QvClassicWrongArgs(interp, argv, add ? "tag add tagName index1 ?index2 index1 index2 ...?"
                                                    : "tag remove tagName index1 ?index2 index1 index2 ...?");
    const size_t *starts;
    const char *texts = QvTextArgTexts(argc, argv, 3, &starts);
    if (textPtr->head.window == NULL) return ZEL_OK;
    QvTextTag *tagPtr = QvTextMakeTag(textPtr, texts);
    int result = ZEL_OK;
    QvTextTagRun run;
    QvBTreeTagRunStart(&run, tagPtr, add);
    if (tagPtr != textPtr->selTagPtr && !AnyIndexReadsTags(argc, texts, starts)) {
        result = SetSortedTagRanges(textPtr, interp, argc, texts, starts, tagPtr, &run);
        QvBTreeTagRunEnd(&run);
        return result;
    }
    for (int i = 4; i < argc; i += 2) {
        QvTextIndex first, last;
        int read = ReadTagRange(textPtr, interp, argc, texts, starts, i, &run, &first, &last);
        if (read <= 0) {
            if (read < 0) result = ZEL_ERROR;
            break;
        }
        SetTagRange(textPtr, tagPtr, &run, &first, &last);
        if (textPtr->head.window == NULL) break;
    }
    QvBTreeTagRunEnd(&run);
    return result;
}

/* The events tag bindings may use: keys, buttons, motion, crossing and
 * virtual events. */
#define ALLOWED_EVENTS 0x4000007fUL

/* tag bind tagName ?sequence? ?command?: keys, buttons, motion, crossing
 * and virtual events only. */
static int TagBind(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 4 || argc > 6) return QvClassicWrongArgs(interp, argv, "tag bind tagName ?sequence? ?command?");
    QvTextTag *tagPtr = QvTextMakeTag(textPtr, LangValueToString(argv[3]));
    if (textPtr->bindingTable == NULL) textPtr->bindingTable = Qv_CreateBindingTable(interp);
    if (argc == 6) {
        const char *sequence = LangValueToString(argv[4]), *command = LangValueToString(argv[5]);
        if (command[0] == '\0') return Qv_DeleteBinding(interp, textPtr->bindingTable, tagPtr, sequence);
        int append = 0;
        Arg script = argv[5];
        if (command[0] == '+') {
            script = LangNewStringValue(command + 1);
            append = 1;
        }
        unsigned long mask = Qv_CreateBinding(interp, textPtr->bindingTable, tagPtr, sequence, script, append);
        if (append) Zel_ValueRefDecr(script);
        if (mask == 0) return ZEL_ERROR;
        if (mask & ~ALLOWED_EVENTS) {
            Qv_DeleteBinding(interp, textPtr->bindingTable, tagPtr, sequence);
            Zel_ResetResult(interp);
            Zel_AppendToResult(interp, "requested illegal events; ", "only key, button, motion, enter, leave, and virtual ",
                               "events may be used", (char *)NULL);
            return ZEL_ERROR;
        }
        return ZEL_OK;
    }
    if (argc == 5) {
        Arg command = Qv_GetBinding(interp, textPtr->bindingTable, tagPtr, LangValueToString(argv[4]));
        if (command == NULL) return ZEL_ERROR;
        Zel_SetResultArg(interp, command);
        Zel_ValueRefDecr(command);
        return ZEL_OK;
    }
    Qv_GetAllBindings(interp, textPtr->bindingTable, tagPtr);
    return ZEL_OK;
}

/* Gives the tags the priorities 0 .. numTags - 1 in the order of the
 * priorities they hold (after deletions left gaps). */
static void RenumberTags(TextWidget *textPtr) {
    int count = 0;
    QvTextTag **tags = (QvTextTag **)Zel_MemAlloc((long)(textPtr->numTags + 1) * (long)sizeof(QvTextTag *));
    Zel_HashSearch search;
    for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&textPtr->tagTable, &search); hPtr != NULL && count < textPtr->numTags;
         hPtr = Zel_NextHashEntry(&search))
        tags[count++] = (QvTextTag *)Zel_GetHashValue(hPtr);
    QvTextSortTags(count, tags);
    for (int i = 0; i < count; i++) tags[i]->priority = i;
    Zel_MemFree(tags);
}

/* tag delete tagName ...: every tag named but sel goes with its ranges
 * and bindings; unknown names are passed over.  The names are read first
 * (a FETCH may run a script);
 * the priorities of the tags left close up once, at the end. */
static void TagDelete(TextWidget *textPtr, int argc, Arg *argv) {
    const size_t *starts;
    const char *texts = QvTextArgTexts(argc, argv, 3, &starts);
    if (textPtr->head.window == NULL) return;
    int deleted = 0;
    for (int i = 3; i < argc; i++) {
        Zel_HashEntry *hPtr = Zel_FindHashEntry(&textPtr->tagTable, texts + starts[i - 3]);
        if (hPtr == NULL) continue;
        QvTextTag *tagPtr = (QvTextTag *)Zel_GetHashValue(hPtr);
        if (tagPtr == textPtr->selTagPtr) continue;
        if (tagPtr->affectsDisplay) QvTextRedrawTagRange(textPtr, NULL, NULL, tagPtr, 1);
        QvTextIndex first, last;
        QvTextMakeIndex(textPtr->tree, 0, 0, &first);
        QvTextLastLineStart(textPtr, &last);
        QvBTreeSetTag(&first, &last, tagPtr, 0);
        Zel_DeleteHashEntry(hPtr);
        textPtr->numTags--;
        deleted++;
        if (textPtr->bindingTable != NULL) Qv_DeleteAllBindings(textPtr->bindingTable, tagPtr);
        /* the current tags must not keep the record */
        for (int j = 0; j < textPtr->numCurTags; j++)
            if (textPtr->curTagArrayPtr[j] == tagPtr) textPtr->curTagArrayPtr[j] = NULL;
        QvTextReleaseTag(textPtr, tagPtr);
        if (textPtr->head.window == NULL) break;
    }
    if (deleted > 0 && textPtr->head.window != NULL) RenumberTags(textPtr);
}

/* Appends an index as a list element. */
static void AppendIndex(LangInterp *interp, const QvTextIndex *indexPtr) {
    char buffer[64];
    QvTextFormatIndex(indexPtr, buffer);
    Zel_AppendElement(interp, buffer);
}

/* 1 when a toggle-on of the tag stands exactly at the index. */
static int ToggleOnAt(const QvTextIndex *indexPtr, QvTextTag *tagPtr) {
    int offset = 0;
    for (QvTextSegment *segPtr = indexPtr->linePtr->segPtr; segPtr != NULL && offset <= indexPtr->charIndex;
         segPtr = segPtr->nextPtr) {
        if (offset == indexPtr->charIndex && segPtr->typePtr == &qvTextToggleOnType &&
            segPtr->body.toggle.tagPtr == tagPtr)
            return 1;
        offset += segPtr->size;
    }
    return 0;
}

/* tag nextrange: the first range starting at or after index1 (before
 * index2). */
static int TagNextRange(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 5 && argc != 6) return QvClassicWrongArgs(interp, argv, "tag nextrange tagName index1 ?index2?");
    QvTextTag *tagPtr = QvTextLookupTag(NULL, textPtr, LangValueToString(argv[3]));
    if (tagPtr == NULL) return ZEL_OK;
    QvTextIndex index1, index2, last;
    if (QvTextParseIndex(interp, textPtr, LangValueToString(argv[4]), &index1) != ZEL_OK) return ZEL_ERROR;
    QvTextLastLineStart(textPtr, &last);
    index2 = last;
    if (argc == 6 && QvTextParseIndex(interp, textPtr, LangValueToString(argv[5]), &index2) != ZEL_OK)
        return ZEL_ERROR;
    QvTextTagSearch search;
    QvBTreeTagSearchStart(&index1, &last, tagPtr, &search);
    QvTextIndex start;
    if (QvBTreeCharHasTag(&index1, tagPtr) && ToggleOnAt(&index1, tagPtr)) {
        start = index1;
    } else {
        if (QvBTreeCharHasTag(&index1, tagPtr) && !QvBTreeNextTag(&search)) return ZEL_OK;
        if (!QvBTreeNextTag(&search)) return ZEL_OK;
        start = search.curIndex;
    }
    if (QvTextCompareIndices(&start, &index2) >= 0) return ZEL_OK;
    AppendIndex(interp, &start);
    QvBTreeNextTag(&search);
    AppendIndex(interp, &search.curIndex);
    return ZEL_OK;
}

/* tag prevrange: the last range starting before index1 (at or after
 * index2). */
static int TagPrevRange(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    if (argc != 5 && argc != 6) return QvClassicWrongArgs(interp, argv, "tag prevrange tagName index1 ?index2?");
    QvTextTag *tagPtr = QvTextLookupTag(NULL, textPtr, LangValueToString(argv[3]));
    if (tagPtr == NULL) return ZEL_OK;
    QvTextIndex index1, index2, last;
    if (QvTextParseIndex(interp, textPtr, LangValueToString(argv[4]), &index1) != ZEL_OK) return ZEL_ERROR;
    QvTextMakeIndex(textPtr->tree, 0, 0, &index2);
    if (argc == 6 && QvTextParseIndex(interp, textPtr, LangValueToString(argv[5]), &index2) != ZEL_OK)
        return ZEL_ERROR;
    QvTextTagSearch search;
    QvBTreeTagSearchStartBack(&index1, &index2, tagPtr, &search);
    if (!QvBTreePrevTag(&search)) return ZEL_OK;
    QvTextIndex start, end;
    if (search.segPtr->typePtr == &qvTextToggleOnType) {
        start = search.curIndex;
        QvTextLastLineStart(textPtr, &last);
        QvTextTagSearch forward;
        QvBTreeTagSearchStart(&start, &last, tagPtr, &forward);
        QvBTreeNextTag(&forward);
        end = forward.curIndex;
    } else {
        end = search.curIndex;
        if (!QvBTreePrevTag(&search)) return ZEL_OK;
        start = search.curIndex;
        if (QvTextCompareIndices(&start, &index2) < 0) return ZEL_OK;
    }
    AppendIndex(interp, &start);
    AppendIndex(interp, &end);
    return ZEL_OK;
}

/* tag ranges: the start and end of every range, in order. */
static void TagRanges(TextWidget *textPtr, LangInterp *interp, QvTextTag *tagPtr) {
    QvTextIndex first, last;
    QvTextMakeIndex(textPtr->tree, 0, 0, &first);
    QvTextLastLineStart(textPtr, &last);
    QvTextTagSearch search;
    QvBTreeTagSearchStart(&first, &last, tagPtr, &search);
    if (QvBTreeCharHasTag(&first, tagPtr)) AppendIndex(interp, &first);
    while (QvBTreeNextTag(&search)) AppendIndex(interp, &search.curIndex);
}

/* tag names ?index?: every tag, or those of one character, by priority. */
static int TagNames(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    int numTags = 0;
    QvTextTag **tags;
    if (argc == 3) {
        tags = (QvTextTag **)Zel_MemAlloc((textPtr->numTags + 1) * (int)sizeof(QvTextTag *));
        Zel_HashSearch search;
        for (Zel_HashEntry *hPtr = Zel_FirstHashEntry(&textPtr->tagTable, &search); hPtr != NULL;
             hPtr = Zel_NextHashEntry(&search))
            tags[numTags++] = (QvTextTag *)Zel_GetHashValue(hPtr);
    } else {
        QvTextIndex index;
        if (QvTextParseIndex(interp, textPtr, LangValueToString(argv[3]), &index) != ZEL_OK) return ZEL_ERROR;
        tags = QvBTreeTagsAt(&index, &numTags);
    }
    QvTextSortTags(numTags, tags);
    for (int i = 0; i < numTags; i++) Zel_AppendElement(interp, tags[i]->name);
    Zel_MemFree(tags);
    return ZEL_OK;
}

/* tag raise / tag lower with an optional other tag. */
static int TagRaiseLower(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv, int raise) {
    if (argc != 4 && argc != 5)
        return QvClassicWrongArgs(interp, argv, raise ? "tag raise tagName ?aboveThis?" : "tag lower tagName ?belowThis?");
    QvTextTag *tagPtr = QvTextLookupTag(interp, textPtr, LangValueToString(argv[3]));
    if (tagPtr == NULL) return ZEL_ERROR;
    int priority;
    if (argc == 5) {
        QvTextTag *otherPtr = QvTextLookupTag(interp, textPtr, LangValueToString(argv[4]));
        if (otherPtr == NULL) return ZEL_ERROR;
        if (raise)
            priority = tagPtr->priority <= otherPtr->priority ? otherPtr->priority : otherPtr->priority + 1;
        else
            priority = tagPtr->priority < otherPtr->priority ? otherPtr->priority - 1 : otherPtr->priority;
    } else {
        priority = raise ? textPtr->numTags - 1 : 0;
    }
    SetTagPriority(textPtr, tagPtr, priority);
    QvTextRedrawTagRange(textPtr, NULL, NULL, tagPtr, 1);
    return ZEL_OK;
}

enum { TAG_ADD, TAG_BIND, TAG_CGET, TAG_CONFIGURE, TAG_DELETE, TAG_LOWER, TAG_NAMES, TAG_NEXTRANGE, TAG_PREVRANGE,
       TAG_RAISE, TAG_RANGES, TAG_REMOVE };
static const QvWord tagOptions[] = {{"add", 1},   {"bind", 1},      {"cget", 2},      {"configure", 2},
                                      {"delete", 1}, {"lower", 1},    {"names", 2},     {"nextrange", 2},
                                      {"prevrange", 2}, {"raise", 3}, {"ranges", 3},    {"remove", 2},
                                      {NULL, 0}};

/* The "tag" subcommand. */
int TextTagCmd(TextWidget *textPtr, LangInterp *interp, int argc, Arg *argv) {
    if (argc < 3) return QvClassicWrongArgs(interp, argv, "tag option ?arg arg ...?");
    const char *word = LangValueToString(argv[2]);
    QvWindow *win = textPtr->head.window;
    switch (QvLookupWord(word, tagOptions, -1, 0)) {
    case TAG_ADD: return TagAddRemove(textPtr, interp, argc, argv, 1);
    case TAG_REMOVE: return TagAddRemove(textPtr, interp, argc, argv, 0);
    case TAG_BIND: return TagBind(textPtr, interp, argc, argv);
    case TAG_CGET: {
        if (argc != 5) return QvClassicWrongArgs(interp, argv, "tag cget tagName option");
        QvTextTag *tagPtr = QvTextLookupTag(interp, textPtr, LangValueToString(argv[3]));
        if (tagPtr == NULL) return ZEL_ERROR;
        return Qv_ConfigureValue(interp, win, TagConfigSpecs, (char *)tagPtr, LangValueToString(argv[4]), 0);
    }
    case TAG_CONFIGURE: {
        if (argc < 4) return QvClassicWrongArgs(interp, argv, "tag configure tagName ?option? ?value? ?option value ...?");
        QvTextTag *tagPtr = QvTextMakeTag(textPtr, LangValueToString(argv[3]));
        if (argc <= 5)
            return Qv_ConfigureInfo(interp, win, TagConfigSpecs, (char *)tagPtr,
                                    argc == 5 ? LangValueToString(argv[4]) : NULL, 0);
        return QvTextTagConfigure(textPtr, tagPtr, interp, argc - 4, argv + 4);
    }
    case TAG_DELETE:
        if (argc < 4) return QvClassicWrongArgs(interp, argv, "tag delete tagName tagName ...");
        TagDelete(textPtr, argc, argv);
        return ZEL_OK;
    case TAG_LOWER: return TagRaiseLower(textPtr, interp, argc, argv, 0);
    case TAG_RAISE: return TagRaiseLower(textPtr, interp, argc, argv, 1);
    case TAG_NAMES:
        if (argc != 3 && argc != 4) return QvClassicWrongArgs(interp, argv, "tag names ?index?");
        return TagNames(textPtr, interp, argc, argv);
    case TAG_NEXTRANGE: return TagNextRange(textPtr, interp, argc, argv);
    case TAG_PREVRANGE: return TagPrevRange(textPtr, interp, argc, argv);
    case TAG_RANGES: {
        if (argc != 4) return QvClassicWrongArgs(interp, argv, "tag ranges tagName");
        QvTextTag *tagPtr = QvTextLookupTag(NULL, textPtr, LangValueToString(argv[3]));
        if (tagPtr != NULL) TagRanges(textPtr, interp, tagPtr);
        return ZEL_OK;
    }
    default:
        Zel_AppendToResult(interp, "bad tag option \"", word, "\": must be add, bind, cget, configure, delete, lower, ",
                           "names, nextrange, raise, ranges, or remove", (char *)NULL);
        return ZEL_ERROR;
    }
}

/* ---- bindings and the current character ---- */

/* Runs the bindings of the tags in an array for an event. */
static void DeliverToTags(TextWidget *textPtr, XEvent *eventPtr, int numTags, QvTextTag **tags) {
    if (numTags == 0 || textPtr->bindingTable == NULL || textPtr->head.window == NULL) return;
    Qv_BindEvent(textPtr->bindingTable, eventPtr, textPtr->head.window, numTags, (void **)tags);
}

/* Moves "current" to the character under the pointer and sends the
 * tags left <Leave> and the tags entered <Enter>; the bindings may
 * destroy the widget, which the caller holds. */
void TextPickCurrent(TextWidget *textPtr, XEvent *eventPtr) {
    if (textPtr->flags & BUTTON_DOWN) {
        if ((eventPtr->type != EnterNotify && eventPtr->type != LeaveNotify) ||
            (eventPtr->xcrossing.mode != NotifyGrab && eventPtr->xcrossing.mode != NotifyUngrab))
            return;
        textPtr->flags &= ~BUTTON_DOWN;
    }
    if (eventPtr != &textPtr->pickEvent) QvClassicRememberPick(&textPtr->pickEvent, eventPtr);
    QvTextIndex index;
    int numNew = 0;
    QvTextTag **newTags = NULL;
    if (textPtr->pickEvent.type != LeaveNotify) {
        QvTextPixelIndex(textPtr, textPtr->pickEvent.xcrossing.x, textPtr->pickEvent.xcrossing.y, &index);
        newTags = QvBTreeTagsAt(&index, &numNew);
        QvTextSortTags(numNew, newTags);
    }
    int numOld = textPtr->numCurTags;
    QvTextTag **oldTags = textPtr->curTagArrayPtr;
    /* entries of deleted tags were set to NULL: sort the live ones */
    int live = 0;
    for (int i = 0; i < numOld; i++)
        if (oldTags[i] != NULL) oldTags[live++] = oldTags[i];
    numOld = live;
    QvTextSortTags(numOld, oldTags);
    QvTextTag **copy = NULL;
    if (numNew > 0) {
        copy = (QvTextTag **)Zel_MemAlloc(numNew * (int)sizeof(QvTextTag *));
        memcpy(copy, newTags, (size_t)numNew * sizeof(QvTextTag *));
        for (int i = 0; i < numOld; i++)
            for (int j = 0; j < numNew; j++)
                if (oldTags[i] == copy[j]) {
                    oldTags[i] = NULL;
                    copy[j] = NULL;
                }
    }
    textPtr->numCurTags = numNew;
    textPtr->curTagArrayPtr = newTags;
    if (numOld > 0) {
        XEvent event;
        QvClassicPickCrossing(&textPtr->pickEvent, LeaveNotify, &event);
        DeliverToTags(textPtr, &event, numOld, oldTags);
    }
    Zel_MemFree(oldTags);
    if (textPtr->head.window == NULL) {
        Zel_MemFree(copy);
        return;
    }
    QvTextPixelIndex(textPtr, textPtr->pickEvent.xcrossing.x, textPtr->pickEvent.xcrossing.y, &index);
    QvTextPlaceMark(textPtr, "current", &index);
    if (numNew > 0) {
        XEvent event;
        QvClassicPickCrossing(&textPtr->pickEvent, EnterNotify, &event);
        DeliverToTags(textPtr, &event, numNew, copy);
        Zel_MemFree(copy);
    }
}

#define ANY_BUTTON_MASK (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)

/* The bindings' event handler: crossing and motion pick the current
 * character, other events go to the current character's tags. */
void TextBindProc(void *clientData, XEvent *eventPtr) {
    TextWidget *textPtr = (TextWidget *)clientData;
    int repick = 0;
    if (textPtr->head.window == NULL) return;
    Zel_Preserve(textPtr);
    if (eventPtr->type == ButtonPress) {
        textPtr->flags |= BUTTON_DOWN;
    } else if (eventPtr->type == ButtonRelease) {
        unsigned int mask = Button1Mask << (eventPtr->xbutton.button - 1);
        if ((eventPtr->xbutton.state & ANY_BUTTON_MASK) == mask) {
            textPtr->flags &= ~BUTTON_DOWN;
            repick = 1;
        }
    } else if (eventPtr->type == EnterNotify || eventPtr->type == LeaveNotify) {
        if (eventPtr->xcrossing.state & ANY_BUTTON_MASK)
            textPtr->flags |= BUTTON_DOWN;
        else
            textPtr->flags &= ~BUTTON_DOWN;
        TextPickCurrent(textPtr, eventPtr);
        Zel_Release(textPtr);
        return;
    } else if (eventPtr->type == MotionNotify) {
        if (eventPtr->xmotion.state & ANY_BUTTON_MASK)
            textPtr->flags |= BUTTON_DOWN;
        else
            textPtr->flags &= ~BUTTON_DOWN;
        TextPickCurrent(textPtr, eventPtr);
    }
    if (textPtr->numCurTags > 0) {
        /* a binding may repick and free the array: run on a copy */
        int numTags = textPtr->numCurTags;
        QvTextTag **tags = (QvTextTag **)Zel_MemAlloc(numTags * (int)sizeof(QvTextTag *));
        memcpy(tags, textPtr->curTagArrayPtr, (size_t)numTags * sizeof(QvTextTag *));
        DeliverToTags(textPtr, eventPtr, numTags, tags);
        Zel_MemFree(tags);
    }
    if (repick && textPtr->head.window != NULL) {
        unsigned int oldState = eventPtr->xbutton.state;
        eventPtr->xbutton.state &= ~ANY_BUTTON_MASK;
        TextPickCurrent(textPtr, eventPtr);
        eventPtr->xbutton.state = oldState;
    }
    Zel_Release(textPtr);
}
