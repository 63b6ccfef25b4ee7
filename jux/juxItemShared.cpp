/*
 * The steps all four built-in item types share: records, option
 * application with the default style, size notification, style change and
 * loss, freeing; and for their styles the state GCs and templates.
 */
#include <string.h>
#include "juxItemInt.h"

// Callers rely on the zeroed memory: JuxStyleFreeGCs runs before the first build and must find
// NULL in every GC slot. The centre anchor holds only until a configure applies the option table.
Jux_DItemStyle *JuxNewStyle(size_t size) {
    Jux_DItemStyle *style = (Jux_DItemStyle *)Zel_MemAlloc((long)size);
    style->base.anchor = QV_ANCHOR_CENTER;
    return style;
}

/* The GC of one colour pair; fg NULL gives none. */
static GC StateGC(QvWindow *qvWin, XColor *fg, XColor *bg, Qv_Font font) {
    // A colour that is not set yields no GC, and the display procedures take a NULL GC as a sign
    // to skip that part of the drawing.
    if (fg == NULL) return NULL;
    XGCValues values;
    memset(&values, 0, sizeof values);
    unsigned long mask = GCForeground | GCGraphicsExposures;
    values.foreground = fg->pixel;
    // Copies made with this GC then raise no GraphicsExpose or NoExpose events.
    values.graphics_exposures = False;
    if (bg) {
        values.background = bg->pixel;
        mask |= GCBackground;
    }
    if (font) {
        values.font = Qv_FontId(font);
        mask |= GCFont;
    }
    return Qv_GetGC(qvWin, mask, &values);
}

// Clearing the slots lets this run again on the same style, as happens when a rebuild is followed
// by the style's free.
void JuxStyleFreeGCs(Jux_DItemStyle *style, Jux_StyleColors *colors) {
    Display *display = style->base.qvWin->display;
    for (int i = 0; i < JUX_NUM_STATES; i++) {
        if (colors[i].foreGC) Qv_FreeGC(display, colors[i].foreGC);
        if (colors[i].backGC) Qv_FreeGC(display, colors[i].backGC);
        colors[i].foreGC = colors[i].backGC = NULL;
    }
}

void JuxStyleBuildGCs(Jux_DItemStyle *style, Jux_StyleColors *colors, Qv_Font font) {
    JuxStyleFreeGCs(style, colors);
    for (int i = 0; i < JUX_NUM_STATES; i++) {
        colors[i].foreGC = StateGC(style->base.qvWin, colors[i].fg, colors[i].bg, font);
        // Fills paint with a GC's foreground, so the background colour goes in as the foreground
        // of backGC.
        colors[i].backGC = StateGC(style->base.qvWin, colors[i].bg, NULL, NULL);
    }
}

/* A fresh colour of the same name as template colour c, releasing *slot. */
static void TakeColor(Jux_DItemStyle *style, XColor **slot, XColor *c) {
    // The style needs a colour of its own, because freeing its options later releases whatever the
    // slot holds. The new one is obtained before the old is freed, and a failed lookup leaves the
    // old in place.
    if (c == NULL) return;
    XColor *fresh = Qv_GetColor(style->base.interp, style->base.qvWin, Qv_InternString(Qv_NameOfColor(c)));
    if (fresh == NULL) return;
    if (*slot) Qv_FreeColor(*slot);
    *slot = fresh;
}

void JuxStyleApplyTemplate(Jux_DItemStyle *style, Jux_StyleColors *colors, Qv_Font *fontPtr,
                           Jux_StyleTemplate *tmplPtr) {
    // The font is replaced in the same way as the colours: a fresh one by name, with the old kept
    // if that fails.
    if (fontPtr && (tmplPtr->flags & JUX_TMPL_FONT) && tmplPtr->font) {
        Qv_Font fresh = Qv_GetFont(style->base.interp, style->base.qvWin, Qv_NameOfFont(tmplPtr->font));
        if (fresh) {
            if (*fontPtr) Qv_FreeFont(*fontPtr);
            *fontPtr = fresh;
        }
    }
    if (tmplPtr->flags & JUX_TMPL_PADX) style->base.pad[0] = tmplPtr->pad[0];
    if (tmplPtr->flags & JUX_TMPL_PADY) style->base.pad[1] = tmplPtr->pad[1];
    // Pads are set before this point, so a style without colours still takes them.
    if (colors == NULL) return;
    for (int i = 0; i < JUX_NUM_STATES; i++) {
        if (tmplPtr->flags & JUX_TMPL_BG(i)) TakeColor(style, &colors[i].bg, tmplPtr->colors[i].bg);
        if (tmplPtr->flags & JUX_TMPL_FG(i)) TakeColor(style, &colors[i].fg, tmplPtr->colors[i].fg);
    }
}

// The style stays NULL here; a type that does not attach one in its create procedure gets it in
// JuxItemApplyOptions.
Jux_DItem *JuxNewItem(size_t size, Jux_DispData *ddPtr, Jux_DItemType *typePtr) {
    Jux_DItem *item = (Jux_DItem *)Zel_MemAlloc((long)size);
    item->base.diTypePtr = typePtr;
    item->base.ddPtr = ddPtr;
    return item;
}

/* The type field may name only the item's own type: an item is never
 * handled by another type's procedures. */
int JuxItemApplyOptions(Jux_DItem *item, int argc, Arg *argv, int flags, Jux_DItemStyle **oldStyle) {
    Jux_DItemType *typePtr = item->base.diTypePtr;
    Jux_DispData *dd = item->base.ddPtr;
    *oldStyle = item->base.stylePtr;
    int result = Qv_ConfigureWidget(dd->interp, dd->qvWin, typePtr->itemConfigSpecs, argc, argv, (char *)item, flags);
    Jux_DItemType *named = item->base.diTypePtr;
    // The type is restored before anything else uses the item, even when the configure failed. The
    // value read from the option serves only for the check below.
    item->base.diTypePtr = typePtr;
    // A different type record with the same name is accepted; only a different name is an error.
    if (result == ZEL_OK && named && named != typePtr && strcmp(named->name, typePtr->name) != 0) {
        Zel_AppendToResult(dd->interp, "can't change the type of a ", typePtr->name, " display item", NULL);
        result = ZEL_ERROR;
    }
    if (item->base.stylePtr == NULL) Jux_GetDefaultItemStyle(dd, typePtr, item, NULL);
    return result;
}

void JuxItemSizeChanged(Jux_DItem *item) {
    Jux_CalculateItemSize(item);
    if (item->base.ddPtr->sizeChangedProc) item->base.ddPtr->sizeChangedProc(item);
}

// With no earlier style, as in an image item's first configure, the size is computed without
// telling the host.
void JuxItemFinishConfigure(Jux_DItem *item, Jux_DItemStyle *oldStyle) {
    if (oldStyle && item->base.stylePtr != oldStyle) JuxItemStyleChanged(item);
    else Jux_CalculateItemSize(item);
}

void JuxItemStyleChanged(Jux_DItem *item) {
    if (item->base.stylePtr) JuxItemSizeChanged(item);
}

// The pointer is cleared first so the departing style is no longer referred to when the default
// one is attached. The host hears of the new size only if a style was found.
void JuxItemLostStyle(Jux_DItem *item) {
    item->base.stylePtr = NULL;
    Jux_GetDefaultItemStyle(item->base.ddPtr, item->base.diTypePtr, item, NULL);
    JuxItemStyleChanged(item);
}

/* The record goes once nobody preserves it: showing or hiding a window
 * item runs the window's bindings, which may free the item. */
void JuxItemFreeCommon(Jux_DItem *item) {
    // The style, the option table and the display are all reached through the record, so it is
    // given up last.
    Jux_DetachItemStyle(item, item->base.stylePtr);
    Qv_FreeOptions(item->base.diTypePtr->itemConfigSpecs, (char *)item, item->base.ddPtr->display, 0);
    Zel_EventuallyFree(item, ZEL_DYNAMIC);
}

const char *JuxItemComponent(Jux_DItem *, int, int) { return "body"; }

void JuxItemImageChanged(void *clientData, int, int, int, int, int, int) {
    JuxItemSizeChanged((Jux_DItem *)clientData);
}

int JuxItemGetImage(Jux_DItem *item, const char *name, Qv_Image *imagePtr) {
    // The old instance is released even when the name is unchanged. After a failed lookup the item
    // holds no image and ZEL_ERROR is returned; an empty or NULL name is no error.
    if (*imagePtr) Qv_FreeImage(*imagePtr);
    *imagePtr = NULL;
    if (name == NULL || name[0] == '\0') return ZEL_OK;
    Jux_DispData *dd = item->base.ddPtr;
    *imagePtr = Qv_GetImage(dd->interp, dd->qvWin, name, JuxItemImageChanged, item);
    return *imagePtr ? ZEL_OK : ZEL_ERROR;
}

int JuxItemRegetImage(Jux_DItem *item, const char *name, Qv_Image *imagePtr, int result) {
    if (result == ZEL_OK) return JuxItemGetImage(item, name, imagePtr);
    LangInterp *keep = item->base.ddPtr->interp;
    // The second lookup may leave a message of its own, so the first failure's message is saved
    // around it and the lookup's outcome is ignored.
    Arg saved = LangSaveResult(&keep);
    JuxItemGetImage(item, name, imagePtr);
    LangRestoreResult(&keep, saved);
    return result;
}

// A NULL text gives 0 characters and a 0 by 0 size. The count is in bytes, as strlen returns it,
// and is set even when there is no font to measure with.
void JuxItemMeasure(Arg text, int *numChars, Qv_Font font, int wrapLength, int *w, int *h) {
    *w = *h = 0;
    const char *s = text ? LangValueToString(text) : NULL;
    *numChars = s ? (int)strlen(s) : 0;
    if (s && font) Jux_MeasureText(font, s, *numChars, wrapLength, w, h);
}
