/*
 * The platform half of menus: the size of each kind of entry, the column
 * layout of standard menus and the row layout of menubars (with the group
 * after the last separator and the help menu at the right), the drawing of
 * one entry (background, label, accelerator or cascade arrow, check or
 * radio indicator, separator, tear-off line), posting as an
 * override-redirect window, and the hooks the portable half calls.  The
 * portable half is widgets/qvMenu.cpp and widgets/qvMenuDraw.cpp.
 */
#include <string.h>
#include <algorithm>
#include "qvVtab.h"
#include "qvMenu.h"
#include "qvWindowInt.h"

/* ---- hooks ---- */

/* Marks the help flag of every menubar cascade that names menuPtr: set
 * when the menu's path is the menubar master's path followed by ".help". */
static void OS2SetHelpMenuFlags(MenuWidget *menuPtr) {
    MenuReferences *refs = menuPtr->menuRefPtr;
    if (refs == NULL || menuPtr->head.window == NULL) return;
    const char *path = menuPtr->masterMenuPtr->head.window != NULL ? menuPtr->masterMenuPtr->head.window->pathName
                                                                    : menuPtr->head.window->pathName;
    for (MenuEntry *e = refs->parentEntryPtr; e != NULL; e = e->nextCascadePtr) {
        MenuWidget *bar = e->menuPtr;
        if (bar->menuType != QV_MENU_MENUBAR || bar->masterMenuPtr->head.window == NULL) continue;
        const char *barPath = bar->masterMenuPtr->head.window->pathName;
        size_t length = strlen(barPath);
        if (strncmp(path, barPath, length) == 0 && strcmp(path + length, ".help") == 0)
            e->entryFlags |= QV_ENTRY_HELP_MENU;
        else
            e->entryFlags &= ~QV_ENTRY_HELP_MENU;
    }
}

int QvpNewMenu(MenuWidget *menuPtr) {
    OS2SetHelpMenuFlags(menuPtr);
    return ZEL_OK;
}

int QvpConfigureMenuEntry(MenuEntry *mePtr) {
    if (mePtr->type != QV_MENU_CASCADE || mePtr->childMenuRefPtr == NULL) return ZEL_OK;
    MenuWidget *sub = mePtr->childMenuRefPtr->menuPtr;
    if (sub != NULL) OS2SetHelpMenuFlags(sub);
    return ZEL_OK;
}

/* The window manager shows the menubar in the toplevel's frame. */
void QvpSetWindowMenubar(QvWindow *toplevel, MenuWidget *menuPtr) {
    QvUnixSetMenubar(toplevel, menuPtr != NULL ? menuPtr->head.window : NULL);
}

void QvpSetMainMenubar(LangInterp *, QvWindow *, const char *) {}
void QvpMenuNotifyToplevelCreate(LangInterp *, const char *) {}
void QvpInitializeMenuBindings(LangInterp *, Qv_BindingTable) {}

int QvpPostMenu(LangInterp *interp, MenuWidget *menuPtr, int x, int y) {
    QvWindow *win = menuPtr->head.window;
    if (win != NULL && (win->flags & QV_TOP_LEVEL)) {
        XSetWindowAttributes atts;
        memset(&atts, 0, sizeof atts);
        atts.override_redirect = True;
        Qv_ChangeWindowAttributes(win, CWOverrideRedirect, &atts);
    }
    return QvPostMenu(interp, menuPtr, x, y);
}

/* ---- entry sizes ---- */

/* The entry's font and its metrics. */
static Qv_Font EntryFont(const MenuEntry *mePtr, Qv_FontMetrics *fmPtr) {
    Qv_Font font = mePtr->tkfont != NULL ? mePtr->tkfont : mePtr->menuPtr->tkfont;
    Qv_GetFontMetrics(font, fmPtr);
    return font;
}

/* An image or bitmap label's size; 0 for a text label. */
static int PictureSize(const MenuEntry *mePtr, int *wPtr, int *hPtr) {
    if (mePtr->image != NULL)
        Qv_SizeOfImage(mePtr->image, wPtr, hPtr);
    else if (mePtr->bitmap != None)
        Qv_SizeOfBitmap(mePtr->menuPtr->head.display, mePtr->bitmap, wPtr, hPtr);
    else
        return 0;
    return 1;
}

/* The label's size: image, bitmap or text (0 wide without a label); one
 * pixel added to the height. */
static void OS2MenuLabelGeometry(const MenuEntry *mePtr, Qv_Font font, const Qv_FontMetrics *fmPtr, int *wPtr,
                                 int *hPtr) {
    if (!PictureSize(mePtr, wPtr, hPtr)) {
        *hPtr = fmPtr->linespace;
        *wPtr = mePtr->label != NULL ? Qv_TextWidth(font, mePtr->label, mePtr->labelLength) : 0;
    }
    *hPtr += 1;
}

/* The accelerator column: room for a cascade's arrow, the -accelerator
 * text outside menubars. */
static void OS2MenuAccelGeometry(const MenuEntry *mePtr, Qv_Font font, const Qv_FontMetrics *fmPtr, int *wPtr,
                                 int *hPtr) {
    *hPtr = fmPtr->linespace;
    if (mePtr->type == QV_MENU_CASCADE)
        *wPtr = 16;
    else if (mePtr->menuPtr->menuType != QV_MENU_MENUBAR && mePtr->accel != NULL)
        *wPtr = Qv_TextWidth(font, mePtr->accel, mePtr->accelLength);
    else
        *wPtr = 0;
}

/* The indicator's column width; height is the entry height the label
 * gave.  Also stores the indicator diameter. */
static void OS2MenuIndicatorGeometry(MenuEntry *mePtr, int height, int *wPtr, int *hPtr) {
    int selectKind = mePtr->type == QV_MENU_CHECK || mePtr->type == QV_MENU_RADIO;
    if (!selectKind || !mePtr->indicatorOn || mePtr->hideMargin) {
        *wPtr = mePtr->menuPtr->borderWidth;
        *hPtr = 0;
        return;
    }
    int picture = mePtr->image != NULL || mePtr->bitmap != None;
    int check = mePtr->type == QV_MENU_CHECK;
    *hPtr = height;
    *wPtr = picture ? height * 14 / 10 : height;
    int percent = picture ? (check ? 65 : 75) : (check ? 80 : 100);
    mePtr->indicatorDiameter = height * percent / 100;
}

/* A tear-off line: a "W" wide and a line high in a normal menu, nothing
 * in a torn-off menu or a menubar. */
static void OS2MenuTearoffGeometry(const MenuEntry *mePtr, Qv_Font font, const Qv_FontMetrics *fmPtr, int *wPtr,
                                   int *hPtr) {
    if (mePtr->menuPtr->menuType != QV_MENU_NORMAL) {
        *wPtr = *hPtr = 0;
        return;
    }
    *wPtr = Qv_TextWidth(font, "W", 1);
    *hPtr = fmPtr->linespace;
}

/* ---- standard menus ---- */

/* The running maxima of one column. */
typedef struct Column {
    int first;                        /* index of its first entry */
    int x;                            /* its left edge */
    int maxIndicator, maxLabel, maxAccel;
} Column;

/* Gives the entries first..last of a column their widths and x. */
static int CloseColumn(MenuWidget *menuPtr, Column *col, int last, int accelSpace, int lastColumn) {
    if (col->maxAccel != 0) col->maxLabel += accelSpace;
    int width = col->maxIndicator + col->maxLabel + col->maxAccel + 2 * menuPtr->activeBorderWidth;
    for (int j = col->first; j <= last; j++) {
        MenuEntry *e = menuPtr->entries[j];
        e->indicatorSpace = col->maxIndicator;
        e->labelWidth = col->maxLabel;
        e->width = width;
        e->x = col->x;
        if (lastColumn)
            e->entryFlags |= QV_ENTRY_LAST_COLUMN;
        else
            e->entryFlags &= ~QV_ENTRY_LAST_COLUMN;
    }
    return width;
}

/* Sizes one text-like entry into the column maxima and its height. */
static void SizeTextEntry(MenuEntry *mePtr, Column *col) {
    Qv_FontMetrics fm;
    Qv_Font font = EntryFont(mePtr, &fm);
    int margin = mePtr->hideMargin ? 0 : 2;
    int w, h, height;
    OS2MenuLabelGeometry(mePtr, font, &fm, &w, &h);
    height = h;
    if (w + margin > col->maxLabel) col->maxLabel = w + margin;
    OS2MenuAccelGeometry(mePtr, font, &fm, &w, &h);
    if (h > height) height = h;
    if (w + margin > col->maxAccel) col->maxAccel = w + margin;
    OS2MenuIndicatorGeometry(mePtr, height, &w, &h);
    if (h > height) height = h;
    if (w + margin > col->maxIndicator) col->maxIndicator = w + margin;
    mePtr->height = height + 2 * mePtr->menuPtr->activeBorderWidth + 2;
}

void QvpComputeStandardMenuGeometry(MenuWidget *menuPtr) {
    if (menuPtr->head.window == NULL) return;
    int bw = menuPtr->borderWidth, abw = menuPtr->activeBorderWidth;
    int accelSpace = Qv_TextWidth(menuPtr->tkfont, "M", 1);
    Column col = {0, bw, 0, 0, 0};
    int y = bw, windowHeight = 0;
    for (int i = 0; i < menuPtr->numEntries; i++) {
        MenuEntry *mePtr = menuPtr->entries[i];
        if (mePtr->columnBreak && i > 0) {
            int x = col.x + CloseColumn(menuPtr, &col, i - 1, accelSpace, 0);
            col = (Column){i, x, 0, 0, 0};
            y = bw;
        }
        Qv_FontMetrics fm;
        Qv_Font font = EntryFont(mePtr, &fm);
        if (mePtr->type == QV_MENU_SEPARATOR) {
            mePtr->height = fm.linespace;
        } else if (mePtr->type == QV_MENU_TEAROFF) {
            int w, h;
            OS2MenuTearoffGeometry(mePtr, font, &fm, &w, &h);
            mePtr->height = h;
            col.maxLabel = w;
        } else {
            SizeTextEntry(mePtr, &col);
        }
        mePtr->y = y;
        y += mePtr->height;
        if (y > windowHeight) windowHeight = y;
    }
    int lastWidth = menuPtr->numEntries > 0 ? CloseColumn(menuPtr, &col, menuPtr->numEntries - 1, accelSpace, 1)
                                            : col.maxIndicator + col.maxLabel + col.maxAccel + 2 * abw;
    menuPtr->totalWidth = col.x + lastWidth + 2 * bw;
    menuPtr->totalHeight = windowHeight + bw;
    if (menuPtr->totalWidth < 1) menuPtr->totalWidth = 1;
    if (menuPtr->totalHeight < 1) menuPtr->totalHeight = 1;
}

/* ---- menubars ---- */

/* Sizes one menubar entry. */
static void SizeBarEntry(MenuEntry *mePtr) {
    int abw = mePtr->menuPtr->activeBorderWidth;
    if (mePtr->type == QV_MENU_SEPARATOR || mePtr->type == QV_MENU_TEAROFF) {
        mePtr->width = mePtr->height = 0;
        return;
    }
    Qv_FontMetrics fm;
    Qv_Font font = EntryFont(mePtr, &fm);
    int w, h, iw, ih;
    OS2MenuLabelGeometry(mePtr, font, &fm, &w, &h);
    mePtr->height = 2 * abw + h + 10;
    OS2MenuIndicatorGeometry(mePtr, h, &iw, &ih);
    mePtr->width = w + (iw > 0 ? iw : 0) + 2 * abw + 10;
}

/* Places entries first..last (but the help entry) of a finished row from
 * x = bw; each sits at the bottom of the row.  Returns the row's end. */
static int PlaceRow(MenuWidget *menuPtr, int first, int last, int help, int top, int rowHeight) {
    int x = menuPtr->borderWidth;
    for (int j = first; j <= last; j++) {
        if (j == help) continue;
        MenuEntry *e = menuPtr->entries[j];
        e->x = x;
        e->y = top + rowHeight - e->height;
        x += e->width;
    }
    return x;
}

void QvpComputeMenubarGeometry(MenuWidget *menuPtr) {
    QvWindow *win = menuPtr->head.window;
    if (win == NULL) return;
    int bw = menuPtr->borderWidth;
    int n = menuPtr->numEntries;
    if (n == 0) {
        menuPtr->totalWidth = 1;
        menuPtr->totalHeight = 1;
        return;
    }
    int available = win->changes.width <= 1 ? 0x7ffffff : win->changes.width;
    int separator = -1, rightWidth = 0, help = -1;
    for (int i = 0; i < n; i++) {
        MenuEntry *mePtr = menuPtr->entries[i];
        SizeBarEntry(mePtr);
        if (mePtr->type == QV_MENU_SEPARATOR) {
            separator = i;
            rightWidth = 0;
        } else if (separator >= 0) {
            rightWidth += mePtr->width;
        }
        if (mePtr->entryFlags & QV_ENTRY_HELP_MENU) help = i;
    }
    int rightStart = n; /* the first entry of the right-aligned group */
    if (separator >= 0 && rightWidth < available) {
        rightStart = separator + 1;
    } else {
        rightWidth = 0;
    }
    if (help >= 0 && help < rightStart) rightWidth += menuPtr->entries[help]->width;
    available -= rightWidth;
    int x = bw, y = bw, rowHeight = 0, rowFirst = 0, widest = 0, lastWidth = 0;
    for (int i = 0; i < rightStart; i++) {
        if (i == help) continue;
        MenuEntry *e = menuPtr->entries[i];
        if (x + e->width + bw <= available) {
            x += e->width;
            if (e->height > rowHeight) rowHeight = e->height;
        } else if (i == rowFirst) {
            e->x = bw;
            e->y = y;
            if (bw + e->width > widest) widest = bw + e->width;
            y += e->height;
            rowFirst = i + 1;
            rowHeight = 0;
            x = bw;
        } else {
            int end = PlaceRow(menuPtr, rowFirst, i - 1, help, y, rowHeight);
            if (end > widest) widest = end;
            y += rowHeight;
            rowHeight = e->height;
            rowFirst = i;
            x = bw;
        }
        lastWidth = e->width;
    }
    if (x + lastWidth + bw > widest) widest = x + lastWidth + bw;
    int end = PlaceRow(menuPtr, rowFirst, rightStart - 1, help, y, rowHeight);
    if (end > widest) widest = end;
    int height = y + rowHeight + bw;
    x = available - bw;
    int tallest = 0;
    for (int i = rightStart; i <= n; i++) {
        int j = i < n ? i : help; /* the help entry goes last */
        if (j < 0 || (i < n && j == help)) continue;
        MenuEntry *e = menuPtr->entries[j];
        e->x = x;
        e->y = bw;
        x += e->width;
        if (e->height > tallest) tallest = e->height;
    }
    if (bw + tallest + bw > height) height = bw + tallest + bw;
    menuPtr->totalWidth = widest + rightWidth;
    menuPtr->totalHeight = height < 1 ? 1 : height;
}

/* ---- drawing ---- */

/* What one entry is drawn with. */
typedef struct EntryStyle {
    GC gc, indicatorGC;
    Qv_3DBorder border, activeBorder;
    int active, disabled, menubar, leftPad;
} EntryStyle;

/* Is the menu reached through a disabled cascade (the first naming it)? */
static int CascadeDisabled(MenuWidget *menuPtr) {
    MenuReferences *refs = menuPtr->menuRefPtr;
    MenuEntry *e = refs != NULL ? refs->parentEntryPtr : NULL;
    while (e != NULL && e->nextCascadePtr != NULL) e = e->nextCascadePtr; /* the first hooked */
    return e != NULL && e->state == QvMenuStateUid(2);
}

/* The GCs and borders an entry is drawn with in its state. */
static EntryStyle ChooseStyle(MenuEntry *mePtr, int strictMotif) {
    MenuWidget *menuPtr = mePtr->menuPtr;
    EntryStyle s;
    s.menubar = menuPtr->menuType == QV_MENU_MENUBAR;
    s.leftPad = s.menubar ? 5 : 0;
    s.active = mePtr->state == QvMenuStateUid(1);
    s.disabled = !s.active && (mePtr->state == QvMenuStateUid(2) || CascadeDisabled(menuPtr));
    if (s.active && !strictMotif)
        s.gc = mePtr->activeGC != NULL ? mePtr->activeGC : menuPtr->activeGC;
    else if (s.disabled && menuPtr->disabledFg != NULL)
        s.gc = mePtr->disabledGC != NULL ? mePtr->disabledGC : menuPtr->disabledGC;
    else
        s.gc = mePtr->textGC != NULL ? mePtr->textGC : menuPtr->textGC;
    s.indicatorGC = mePtr->indicatorGC != NULL ? mePtr->indicatorGC : menuPtr->indicatorGC;
    s.border = mePtr->border != NULL ? mePtr->border : menuPtr->border;
    s.activeBorder = strictMotif ? s.border : mePtr->activeBorder != NULL ? mePtr->activeBorder : menuPtr->activeBorder;
    return s;
}

/* The entry's background: the active border (bevelled, in a menubar only
 * while its cascade is posted) or the flat background. */
static void OS2DrawMenuEntryBackground(MenuEntry *mePtr, const EntryStyle *s, Drawable d, int x, int y, int width,
                                       int height) {
    QvWindow *win = mePtr->menuPtr->head.window;
    if (!s->active) {
        Qv_Fill3DRectangle(win, d, s->border, x, y, width, height, 0, QV_RELIEF_FLAT);
        return;
    }
    int relief = QV_RELIEF_RAISED;
    if (s->menubar && mePtr->menuPtr->postedCascade != mePtr) relief = QV_RELIEF_FLAT;
    Qv_Fill3DRectangle(win, d, s->activeBorder, x, y, width, height, mePtr->menuPtr->activeBorderWidth, relief);
}

/* A raised 3-D line of width 1 from (x, y) over width pixels. */
static void RaisedLine(QvWindow *win, Drawable d, Qv_3DBorder border, int x, int y, int width) {
    if (width > 0) Qv_Draw3DRectangle(win, d, border, x, y, width, 2, 1, QV_RELIEF_RAISED);
}

/* A separator's line across the middle (none in menubars). */
static void OS2DrawMenuSeparator(MenuEntry *mePtr, const EntryStyle *s, Drawable d, int x, int y, int width,
                                 int height) {
    if (s->menubar) return;
    RaisedLine(mePtr->menuPtr->head.window, d, s->border, x, y + height / 2, width - 1);
}

/* The tear-off line: 6-pixel dashes every 12 pixels from x (normal menus
 * only), those across the menu window's width alone, however wide the
 * entry. */
static void OS2DrawTearoffEntry(MenuEntry *mePtr, const EntryStyle *s, Drawable d, int x, int y, int width,
                                int height) {
    if (mePtr->menuPtr->menuType != QV_MENU_NORMAL) return;
    QvWindow *win = mePtr->menuPtr->head.window;
    long long right = (long long)x + width - 1;
    long long first = x < 0 ? x + (-(long long)x / 12) * 12 : x; /* the first dash that can reach x = 0 */
    long long end = std::min<long long>(right, win->changes.width);
    int middle = Qv_ClampCoord(y + (long long)height / 2);
    for (long long left = first; left < end; left += 12) {
        int segment = left + 6 > right ? (int)(right - left) : 6;
        RaisedLine(win, d, s->border, (int)left, middle, segment);
    }
}

/* Underlines the -underline character of a text label. */
static void OS2DrawMenuUnderline(MenuEntry *mePtr, const EntryStyle *s, Drawable d, Qv_Font font, int left,
                                 int baseline) {
    if (mePtr->underline < 0 || mePtr->underline >= mePtr->labelLength) return;
    Qv_UnderlineChars(mePtr->menuPtr->head.display, d, s->gc, font, mePtr->label, left, baseline, mePtr->underline,
                      mePtr->underline + 1);
}

/* The image, bitmap or text label, then the disabled stipple. */
static void OS2DrawMenuEntryLabel(MenuEntry *mePtr, const EntryStyle *s, Drawable d, Qv_Font font,
                                  const Qv_FontMetrics *fmPtr, int x, int y, int width, int height) {
    MenuWidget *menuPtr = mePtr->menuPtr;
    Display *display = menuPtr->head.display;
    int left = x + mePtr->indicatorSpace + menuPtr->activeBorderWidth + s->leftPad;
    int w, h;
    if (mePtr->image != NULL) {
        Qv_Image image = (mePtr->entryFlags & QV_ENTRY_SELECTED) && mePtr->selectImage != NULL ? mePtr->selectImage
                                                                                               : mePtr->image;
        Qv_SizeOfImage(image, &w, &h);
        Qv_RedrawImage(image, 0, 0, w, h, d, left, y + (height - h) / 2);
    } else if (mePtr->bitmap != None) {
        Qv_SizeOfBitmap(display, mePtr->bitmap, &w, &h);
        XCopyPlane(display, mePtr->bitmap, d, s->gc, 0, 0, (unsigned)w, (unsigned)h, left, y + (height - h) / 2, 1);
    } else if (mePtr->label != NULL) {
        int baseline = y + (height + fmPtr->ascent - fmPtr->descent) / 2;
        Qv_DrawChars(display, d, s->gc, font, mePtr->label, mePtr->labelLength, left, baseline);
        OS2DrawMenuUnderline(mePtr, s, d, font, left, baseline);
    }
    if (!s->disabled) return;
    if (menuPtr->disabledFg == NULL)
        XFillRectangle(display, d, menuPtr->disabledGC, x, y, (unsigned)width, (unsigned)height);
    else if (mePtr->image != NULL)
        XFillRectangle(display, d, menuPtr->disabledImageGC, left, y + (height - h) / 2, (unsigned)w, (unsigned)h);
}

/* A cascade's arrow, or the accelerator text (not in menubars). */
static void OS2DrawMenuEntryAccelerator(MenuEntry *mePtr, const EntryStyle *s, Drawable d, Qv_Font font,
                                        const Qv_FontMetrics *fmPtr, int x, int y, int width, int height,
                                        int drawArrow) {
    MenuWidget *menuPtr = mePtr->menuPtr;
    if (s->menubar) return;
    if (mePtr->type == QV_MENU_CASCADE) {
        if (!drawArrow) return;
        int r = x + width - menuPtr->borderWidth - menuPtr->activeBorderWidth;
        int t = y + (height - 10) / 2;
        XPoint points[3] = {{(short)(r - 8), (short)t}, {(short)(r - 8), (short)(t + 10)}, {(short)r, (short)(t + 5)}};
        int relief = menuPtr->postedCascade == mePtr ? QV_RELIEF_SUNKEN : QV_RELIEF_RAISED;
        Qv_Fill3DPolygon(menuPtr->head.window, d, s->activeBorder, points, 3, 2, relief);
    } else if (mePtr->accel != NULL) {
        int left = x + mePtr->indicatorSpace + mePtr->labelWidth + menuPtr->activeBorderWidth;
        int baseline = y + (height + fmPtr->ascent - fmPtr->descent) / 2;
        Qv_DrawChars(menuPtr->head.display, d, s->gc, font, mePtr->accel, mePtr->accelLength, left, baseline);
    }
}

/* A check entry's square or a radio entry's diamond, filled when selected. */
static void OS2DrawMenuEntryIndicator(MenuEntry *mePtr, const EntryStyle *s, Drawable d, int x, int y, int height) {
    MenuWidget *menuPtr = mePtr->menuPtr;
    QvWindow *win = menuPtr->head.window;
    if (!mePtr->indicatorOn) return;
    int dia = mePtr->indicatorDiameter, abw = menuPtr->activeBorderWidth;
    int selected = mePtr->entryFlags & QV_ENTRY_SELECTED;
    if (mePtr->type == QV_MENU_CHECK) {
        int left = x + abw + (mePtr->indicatorSpace - dia) / 2 + s->leftPad, top = y + (height - dia) / 2;
        Qv_Fill3DRectangle(win, d, menuPtr->border, left, top, dia, dia, 2, QV_RELIEF_SUNKEN);
        if (selected && dia - 4 > 0)
            XFillRectangle(menuPtr->head.display, d, s->indicatorGC, left + 2, top + 2, (unsigned)(dia - 4),
                           (unsigned)(dia - 4));
    } else if (mePtr->type == QV_MENU_RADIO) {
        int l = x + (mePtr->indicatorSpace - dia) / 2, m = y + height / 2, r = dia / 2;
        XPoint points[4] = {{(short)l, (short)m},
                            {(short)(l + r), (short)(m + r)},
                            {(short)(l + dia), (short)m},
                            {(short)(l + r), (short)(m - r)}};
        if (selected)
            XFillPolygon(menuPtr->head.display, d, s->indicatorGC, points, 4, Convex, CoordModeOrigin);
        else
            Qv_Fill3DPolygon(win, d, menuPtr->border, points, 4, 2, QV_RELIEF_FLAT);
        Qv_Draw3DPolygon(win, d, menuPtr->border, points, 4, 2, QV_RELIEF_SUNKEN);
    }
}

void QvpDrawMenuEntry(MenuEntry *mePtr, Drawable d, Qv_Font font, const Qv_FontMetrics *fmPtr, int x, int y,
                      int width, int height, int strictMotif, int drawArrow) {
    EntryStyle s = ChooseStyle(mePtr, strictMotif);
    if (s.menubar) {
        y += 3;
        height -= 6;
    }
    OS2DrawMenuEntryBackground(mePtr, &s, d, x, y, width, height);
    switch (mePtr->type) {
    case QV_MENU_SEPARATOR: OS2DrawMenuSeparator(mePtr, &s, d, x, y, width, height); break;
    case QV_MENU_TEAROFF: OS2DrawTearoffEntry(mePtr, &s, d, x, y, width, height); break;
    default:
        OS2DrawMenuEntryLabel(mePtr, &s, d, font, fmPtr, x, y, width, height);
        OS2DrawMenuEntryAccelerator(mePtr, &s, d, font, fmPtr, x, y, width, height, drawArrow);
        if (!mePtr->hideMargin) OS2DrawMenuEntryIndicator(mePtr, &s, d, x, y, height);
        break;
    }
}
