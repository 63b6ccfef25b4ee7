/*
 * The built-in pictures: tree indicators, folders, files, check boxes,
 * arrows and message icons for the Jux widgets and their Perl code.  The
 * pictures are data files beside this unit (builtins/: X bitmaps and XPM
 * text, both C declarations), compiled in here.  Qv::Pixmap::Install
 * defines them all for an application: the bitmaps in the core's table of
 * predefined bitmaps, the pixmaps as named pixmaps for -id.
 */
#include <iterator>
#include "pixmapInt.h"
#include "qvVtabCalls.h"

namespace {
#include "builtins/maximize.xbm"
#include "builtins/act_fold.xbm"
#include "builtins/act_fold.xpm"
#include "builtins/balarrow.xbm"
#include "builtins/cbxarrow.xbm"
#include "builtins/ck_def.xbm"
#include "builtins/ck_off.xbm"
#include "builtins/ck_on.xbm"
#include "builtins/cross.xbm"
#include "builtins/decr.xbm"
#include "builtins/drop.xbm"
#include "builtins/file.xbm"
#include "builtins/file.xpm"
#include "builtins/folder.xbm"
#include "builtins/folder.xpm"
#include "builtins/harddisk.xbm"
#include "builtins/hourglas.xbm"
#include "builtins/incr.xbm"
#include "builtins/info.xpm"
#include "builtins/minimize.xbm"
#include "builtins/minus.xbm"
#include "builtins/minus.xpm"
#include "builtins/minusarm.xbm"
#include "builtins/minusarm.xpm"
#include "builtins/network.xbm"
#include "builtins/no_entry.xpm"
#include "builtins/openfile.xbm"
#include "builtins/openfold.xbm"
#include "builtins/openfold.xpm"
#include "builtins/plus.xbm"
#include "builtins/plus.xpm"
#include "builtins/plusarm.xbm"
#include "builtins/plusarm.xpm"
#include "builtins/resize1.xbm"
#include "builtins/resize2.xbm"
#include "builtins/restore.xbm"
#include "builtins/srcfile.xbm"
#include "builtins/srcfile.xpm"
#include "builtins/system.xbm"
#include "builtins/textfile.xbm"
#include "builtins/textfile.xpm"
#include "builtins/tick.xbm"
#include "builtins/warning.xpm"

/* One name: its bitmap and its pixmap, either of them absent. */
typedef struct Builtin {
    const char *name;
    const unsigned char *bits; /* NULL: no bitmap */
    int width, height;
    const char *const *lines; /* NULL: no pixmap */
    int count;
} Builtin;

#define BITMAP(n) n##_bits, n##_width, n##_height
#define NO_BITMAP NULL, 0, 0
#define PIXMAP(n) n##_xpm, (int)std::size(n##_xpm)
#define NO_PIXMAP NULL, 0

/* In the order of definition: "maximize" first, the rest by name. */
const Builtin builtins[] = {
    {"maximize", BITMAP(maximize), NO_PIXMAP},
    {"act_fold", BITMAP(act_fold), PIXMAP(act_fold)},
    {"balarrow", BITMAP(balarrow), NO_PIXMAP},
    {"cbxarrow", BITMAP(cbxarrow), NO_PIXMAP},
    {"ck_def", BITMAP(ck_def), NO_PIXMAP},
    {"ck_off", BITMAP(ck_off), NO_PIXMAP},
    {"ck_on", BITMAP(ck_on), NO_PIXMAP},
    {"cross", BITMAP(cross), NO_PIXMAP},
    {"decr", BITMAP(decr), NO_PIXMAP},
    {"drop", BITMAP(drop), NO_PIXMAP},
    {"file", BITMAP(file), PIXMAP(file)},
    {"folder", BITMAP(folder), PIXMAP(folder)},
    {"harddisk", BITMAP(harddisk), NO_PIXMAP},
    {"hourglas", BITMAP(hourglas), NO_PIXMAP},
    {"incr", BITMAP(incr), NO_PIXMAP},
    {"info", NO_BITMAP, PIXMAP(info)},
    {"minimize", BITMAP(minimize), NO_PIXMAP},
    {"minus", BITMAP(minus), PIXMAP(minus)},
    {"minusarm", BITMAP(minusarm), PIXMAP(minusarm)},
    {"network", BITMAP(network), NO_PIXMAP},
    {"no_entry", NO_BITMAP, PIXMAP(no_entry)},
    {"openfile", BITMAP(openfile), NO_PIXMAP},
    {"openfold", BITMAP(openfold), PIXMAP(openfold)},
    {"plus", BITMAP(plus), PIXMAP(plus)},
    {"plusarm", BITMAP(plusarm), PIXMAP(plusarm)},
    {"resize1", BITMAP(resize1), NO_PIXMAP},
    {"resize2", BITMAP(resize2), NO_PIXMAP},
    {"restore", BITMAP(restore), NO_PIXMAP},
    {"srcfile", BITMAP(srcfile), PIXMAP(srcfile)},
    {"system", BITMAP(system), NO_PIXMAP},
    {"textfile", BITMAP(textfile), PIXMAP(textfile)},
    {"tick", BITMAP(tick), NO_PIXMAP},
    {"warning", NO_BITMAP, PIXMAP(warning)},
};
} // namespace

/* A pixmap's lines as named pixmaps keep them: NULL-ended, made once and
 * kept for the life of the process. */
static char **LinesOf(int index) {
    static char **made[std::size(builtins)];
    const Builtin &b = builtins[index];
    if (made[index] == NULL) {
        char **lines = (char **)Zel_MemAlloc((long)sizeof(char *) * (b.count + 1));
        for (int i = 0; i < b.count; i++) lines[i] = (char *)b.lines[i];
        made[index] = lines;
    }
    return made[index];
}

/*
 * Defines every built-in bitmap and pixmap for the window's application;
 * a name defined already keeps its first definition.  Nothing is defined
 * for a window without an application.
 */
void Jux_InstallBuiltinImages(const char *, QvWindow *win) {
    LangInterp *interp = win != NULL && win->mainPtr != NULL ? win->mainPtr->interp : NULL;
    if (interp == NULL) return;
    for (int i = 0; i < (int)std::size(builtins); i++) {
        const Builtin &b = builtins[i];
        Qv_Uid name = Qv_InternString(b.name);
        if (b.bits != NULL) Qv_DefineBitmap(interp, name, (const char *)b.bits, b.width, b.height);
        if (b.lines != NULL) Jux_DefinePixmap(interp, name, LinesOf(i));
    }
    Zel_ResetResult(interp); /* the messages of names defined before */
}
