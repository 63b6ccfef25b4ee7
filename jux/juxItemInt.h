/*
 * What the four built-in item type units share: the colour rows of their
 * style option tables, the building of a style's state GCs, templates, and
 * the steps of configure, style change and free that all types take.
 */
#ifndef JUX_ITEM_INT_H
#define JUX_ITEM_INT_H

#include <stddef.h>
#include "qvVtab.h"

/* The colour and monochrome rows of one state colour option of style
 * record S (the colours sit at the same place in every style that has
 * them). */
#define JUX_COLOR_ROW(S, opt, db, cls, colorDef, monoDef, field)                                              \
    {QV_OPT_COLOR, opt, db, cls, colorDef, (int)offsetof(S, field), QV_OPTF_COLOR_ONLY, NULL},            \
    {QV_OPT_COLOR, opt, db, cls, monoDef, (int)offsetof(S, field), QV_OPTF_MONO_ONLY, NULL}
#define JUX_COLOR_ROWS(S)                                                                                       \
    JUX_COLOR_ROW(S, "-activebackground", "activeBackground", "ActiveBackground", "SystemButtonHighlight",    \
                  "Black", colors[JUX_STATE_ACTIVE].bg),                                                        \
    JUX_COLOR_ROW(S, "-activeforeground", "activeForeground", "ActiveForeground", "Black", "White",           \
                  colors[JUX_STATE_ACTIVE].fg),                                                                 \
    JUX_COLOR_ROW(S, "-background", "background", "Background", "SystemButtonFace", "White",                  \
                  colors[JUX_STATE_NORMAL].bg),                                                                 \
    JUX_COLOR_ROW(S, "-disabledbackground", "disabledBackground", "DisabledBackground", "SystemDisabledText", \
                  "White", colors[JUX_STATE_DISABLED].bg),                                                      \
    JUX_COLOR_ROW(S, "-disabledforeground", "disabledForeground", "DisabledForeground", "Black", "Black",     \
                  colors[JUX_STATE_DISABLED].fg),                                                               \
    JUX_COLOR_ROW(S, "-foreground", "foreground", "Foreground", "Black", "Black", colors[JUX_STATE_NORMAL].fg), \
    JUX_COLOR_ROW(S, "-selectbackground", "selectBackground", "SelectBackground", "SystemHighlight", "Black", \
                  colors[JUX_STATE_SELECTED].bg),                                                               \
    JUX_COLOR_ROW(S, "-selectforeground", "selectForeground", "SelectForeground", "Black", "White",           \
                  colors[JUX_STATE_SELECTED].fg)

/* A new zeroed style record of size bytes with the defaults every type
 * shares. */
Jux_DItemStyle *JuxNewStyle(size_t size);

/* Builds the eight state GCs of a style anew (font NULL for none). */
void JuxStyleBuildGCs(Jux_DItemStyle *style, Jux_StyleColors *colors, Qv_Font font);
/* Releases a style's GCs. */
void JuxStyleFreeGCs(Jux_DItemStyle *style, Jux_StyleColors *colors);
/* Applies the pads, colours (colors may be NULL) and font (fontPtr may be
 * NULL) of a template to a style. */
void JuxStyleApplyTemplate(Jux_DItemStyle *style, Jux_StyleColors *colors, Qv_Font *fontPtr,
                           Jux_StyleTemplate *tmplPtr);

/* A new zeroed item record of size bytes for a host. */
Jux_DItem *JuxNewItem(size_t size, Jux_DispData *ddPtr, Jux_DItemType *typePtr);
/* The first half of every configure: applies argv; gives the item the
 * default style when it has none.  *oldStyle gets the style before. */
int JuxItemApplyOptions(Jux_DItem *item, int argc, Arg *argv, int flags, Jux_DItemStyle **oldStyle);
/* The last step of every configure, also of one that failed part-way (the
 * item is measured by the options it now holds): a new style re-measures
 * and tells the host, else the size is only recomputed. */
void JuxItemFinishConfigure(Jux_DItem *item, Jux_DItemStyle *oldStyle);
/* Recomputes the size and tells the host. */
void JuxItemSizeChanged(Jux_DItem *item);
/* The style-changed and lost-style procedures of every type. */
void JuxItemStyleChanged(Jux_DItem *item);
void JuxItemLostStyle(Jux_DItem *item);
/* Frees the item's style attachment, options and record. */
void JuxItemFreeCommon(Jux_DItem *item);
/* Every built-in type's component: "body". */
const char *JuxItemComponent(Jux_DItem *item, int x, int y);
/* The image-changed procedure of the image-bearing types. */
void JuxItemImageChanged(void *clientData, int x, int y, int width, int height, int imageWidth, int imageHeight);
/* Gets a new instance of *name for the item, releasing the old one. */
int JuxItemGetImage(Jux_DItem *item, const char *name, Qv_Image *imagePtr);
/* JuxItemGetImage after a configure whose outcome so far is result: after
 * a failure part-way the image still follows the name the item now holds
 * (none when it names no image), the failure's message stands, and result
 * is returned. */
int JuxItemRegetImage(Jux_DItem *item, const char *name, Qv_Image *imagePtr, int result);
/* Measures a text in the style's font and wrap length. */
void JuxItemMeasure(Arg text, int *numChars, Qv_Font font, int wrapLength, int *w, int *h);

#endif
