/*
 * The configuration engine as Qv::Probe shows it to Perl tests: a probe
 * widget whose record has one field of every option type, described by a
 * static option table, whose methods go through the engine as a widget's
 * do (create applies arguments, database values and defaults; configure
 * applies arguments only or describes; cget prints one option; free
 * releases the fields), and which reports its fields, the rows marked as
 * named, and the reference counts of what the fields hold.  Two small
 * tables more carry a bad default and an unknown type.  One XSUB more adds
 * an option pattern many times over, faster than a script could.
 */
#include <stddef.h>
#include "langInt.h"
#include "qvVtabCalls.h"
#include "probe.h"

/* The probe widget's record. */
typedef struct ProbeConfigRec {
    QvWindow *win;
    Qv_ConfigSpec *specs; /* the table this widget uses */
    int kindFlags;        /* the need bits of its calls */
    XColor *background;
    XColor *foreground;
    Pixmap bitmap;
    int borderWidth;
    int boolean;
    int integer;
    double real;
    char *string;
    Qv_Uid uid;
    Qv_Font font;
    char *fontName;       /* the continuation row after -font */
    Qv_3DBorder border;
    int relief;
    Cursor cursor;
    Cursor activeCursor;
    int justify;
    int anchor;
    int capStyle;
    int joinStyle;
    double millimetres;
    QvWindow *window;
    int percent;          /* the custom option */
    LangCallback command;
    Arg data;
    Arg scalar;
    Arg hash;
    Arg array;
    char *object;
    int kindOnly;
    int noDefault;
} ProbeConfigRec;

/* The custom option: "NN%" stored as the number NN. */
static int PercentParse(void *, LangInterp *interp, QvWindow *, Arg value, char *widgRec, int offset) {
    const char *text = LangValueToString(value);
    int number;
    char sign;
    if (sscanf(text, "%d%c", &number, &sign) != 2 || sign != '%') {
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, "bad percentage \"", text, "\"", NULL);
        return ZEL_ERROR;
    }
    *(int *)(widgRec + offset) = number;
    return ZEL_OK;
}

static Arg PercentPrint(void *, QvWindow *, char *widgRec, int offset, Zel_FreeProc **) {
    char text[32];
    snprintf(text, sizeof text, "%d%%", *(int *)(widgRec + offset));
    return LangNewStringValue(text);
}

static const Qv_CustomOption percentOption = {PercentParse, PercentPrint, NULL};

#define F(field) ((int)offsetof(ProbeConfigRec, field))

/* One row of each type, with the rows of the engine's classic cases at the
 * top: a colour pair, two synonyms and two more names beginning with "b". */
static Qv_ConfigSpec probeSpecs[] = {
    {QV_OPT_COLOR, "-background", "background", "Background", "#c0c0c0", F(background), QV_OPTF_COLOR_ONLY, NULL},
    {QV_OPT_COLOR, "-background", "background", "Background", "white", F(background), QV_OPTF_MONO_ONLY, NULL},
    {QV_OPT_SYNONYM, "-bd", "borderWidth", NULL, NULL, 0, 0, NULL},
    {QV_OPT_SYNONYM, "-bg", "background", NULL, NULL, 0, 0, NULL},
    {QV_OPT_BITMAP, "-bitmap", "bitmap", "Bitmap", NULL, F(bitmap), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_PIXELS, "-borderwidth", "borderWidth", "BorderWidth", "2", F(borderWidth), 0, NULL},
    {QV_OPT_SYNONYM, "-fg", "foreground", NULL, NULL, 0, 0, NULL},
    {QV_OPT_COLOR, "-foreground", NULL, NULL, "black", F(foreground), 0, NULL},
    {QV_OPT_BOOLEAN, "-yesno", "yesNo", "YesNo", "0", F(boolean), 0, NULL},
    {QV_OPT_INT, "-integer", "integer", "Integer", "7", F(integer), 0, NULL},
    {QV_OPT_DOUBLE, "-real", "real", "Real", "1.5", F(real), 0, NULL},
    {QV_OPT_STRING, "-string", "string", "String", "", F(string), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_UID, "-uid", "uid", "Uid", "hello", F(uid), 0, NULL},
    {QV_OPT_FONT, "-font", "font", "Font", "10.Courier", F(font), 0, NULL},
    {QV_OPT_STRING, NULL, NULL, NULL, NULL, F(fontName), 0, NULL},
    {QV_OPT_BORDER, "-troughcolor", "troughColor", "Background", "#808080", F(border), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "raised", F(relief), 0, NULL},
    {QV_OPT_CURSOR, "-cursor", "cursor", "Cursor", "", F(cursor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_ACTIVE_CURSOR, "-activecursor", "activeCursor", "Cursor", "", F(activeCursor), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_JUSTIFY, "-justify", "justify", "Justify", "left", F(justify), 0, NULL},
    {QV_OPT_ANCHOR, "-anchor", "anchor", "Anchor", "center", F(anchor), 0, NULL},
    {QV_OPT_CAP_STYLE, "-capstyle", "capStyle", "CapStyle", "butt", F(capStyle), 0, NULL},
    {QV_OPT_JOIN_STYLE, "-joinstyle", "joinStyle", "JoinStyle", "miter", F(joinStyle), 0, NULL},
    {QV_OPT_MM, "-millimetres", "millimetres", "Millimetres", "10m", F(millimetres), 0, NULL},
    {QV_OPT_WINDOW, "-window", "window", "Window", NULL, F(window), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_CUSTOM, "-percent", "percent", "Percent", "50%", F(percent), 0, &percentOption},
    {QV_OPT_CALLBACK, "-command", "command", "Command", NULL, F(command), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_LANG_VALUE, "-data", "data", "Data", NULL, F(data), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_SCALAR_REF, "-variable", "variable", "Variable", NULL, F(scalar), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_HASH_REF, "-hashvariable", "hashVariable", "Variable", NULL, F(hash), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_ARRAY_REF, "-listvariable", "listVariable", "Variable", NULL, F(array), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_WIDGET_OBJECT, "-object", "object", "Object", NULL, F(object), QV_OPTF_NULL_OK, NULL},
    {QV_OPT_INT, "-kindonly", "kindOnly", "KindOnly", "3", F(kindOnly), 0x100, NULL},
    {QV_OPT_INT, "-nodefault", "noDefault", "NoDefault", "5", F(noDefault), QV_OPTF_NO_DEFAULT, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* A table whose default cannot be converted. */
static Qv_ConfigSpec badDefaultSpecs[] = {
    {QV_OPT_INT, "-integer", "integer", "Integer", "7", F(integer), 0, NULL},
    {QV_OPT_RELIEF, "-relief", "relief", "Relief", "bumpy", F(relief), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

/* A table with a row of a type the engine does not know. */
static Qv_ConfigSpec unknownTypeSpecs[] = {
    {99, "-weird", NULL, NULL, NULL, F(integer), 0, NULL},
    {QV_OPT_END, NULL, NULL, NULL, NULL, 0, 0, NULL},
};

static const struct {
    const char *name;
    Qv_ConfigSpec *specs;
} probeTables[] = {{"all", probeSpecs}, {"bad_default", badDefaultSpecs}, {"unknown_type", unknownTypeSpecs}};

#define PUT(hv, key, sv) (void)hv_store(hv, key, (I32)strlen(key), sv, 0)

/* The fields that hold references, with their counts. */
static HV *FieldReport(pTHX_ const ProbeConfigRec *rec) {
    HV *hv = newHV();
    PUT(hv, "background_refs", newSViv(rec->background ? ((QvColor *)rec->background)->resourceRefCount : 0));
    PUT(hv, "font_refs", newSViv(rec->font ? rec->font->resourceRefCount : 0));
    PUT(hv, "border_refs", newSViv(rec->border ? rec->border->resourceRefCount : 0));
    PUT(hv, "scalar_refs", newSViv(rec->scalar ? (IV)SvREFCNT(rec->scalar) : 0));
    PUT(hv, "font_name", rec->fontName ? newSVpv(rec->fontName, 0) : newSV(0));
    PUT(hv, "string", rec->string ? newSVpv(rec->string, 0) : newSV(0));
    PUT(hv, "window_cursor", newSViv((IV)rec->win->atts.cursor));
    PUT(hv, "active_cursor", newSViv((IV)rec->activeCursor));
    const struct {
        const char *key;
        const void *field;
    } pointers[] = {{"background", rec->background}, {"font", rec->font},       {"border", rec->border},
                    {"command", rec->command},       {"data", rec->data},       {"scalar", rec->scalar},
                    {"hash", rec->hash},             {"array", rec->array},     {"object", rec->object},
                    {"bitmap", (void *)rec->bitmap}, {"cursor", (void *)rec->cursor}, {"window", rec->window}};
    for (size_t i = 0; i < sizeof pointers / sizeof pointers[0]; i++)
        PUT(hv, pointers[i].key, newSViv(pointers[i].field != NULL));
    PUT(hv, "integer", newSViv(rec->integer));
    PUT(hv, "relief", newSViv(rec->relief));
    PUT(hv, "kind_only", newSViv(rec->kindOnly));
    PUT(hv, "no_default", newSViv(rec->noDefault));
    return hv;
}

/* The option names of the rows the last configure call named. */
static void SpecifiedNames(LangInterp *interp, const Qv_ConfigSpec *specs) {
    for (const Qv_ConfigSpec *s = specs; s->type != QV_OPT_END; s++)
        if ((s->flags & QV_OPTF_SPECIFIED) && s->optionName) Zel_AppendElement(interp, s->optionName);
}

/* The probe widget's command: argv[0] the widget, argv[1] the method. */
static int ProbeConfigCmd(void *clientData, LangInterp *interp, int argc, Arg *argv) {
    ProbeConfigRec *rec = (ProbeConfigRec *)clientData;
    char *widgRec = (char *)rec;
    const char *method = argc > 1 ? LangValueToString(argv[1]) : "";
    if (!strcmp(method, "create"))
        return Qv_ConfigureWidget(interp, rec->win, rec->specs, argc - 2, argv + 2, widgRec, rec->kindFlags);
    if (!strcmp(method, "configure")) {
        if (argc == 2) return Qv_ConfigureInfo(interp, rec->win, rec->specs, widgRec, NULL, rec->kindFlags);
        if (argc == 3)
            return Qv_ConfigureInfo(interp, rec->win, rec->specs, widgRec, LangValueToString(argv[2]), rec->kindFlags);
        return Qv_ConfigureWidget(interp, rec->win, rec->specs, argc - 2, argv + 2, widgRec,
                                  rec->kindFlags | QV_OPTF_ARGV_ONLY);
    }
    if (!strcmp(method, "cget")) {
        const char *name = argc > 2 ? LangValueToString(argv[2]) : "";
        return Qv_ConfigureValue(interp, rec->win, rec->specs, widgRec, name, rec->kindFlags);
    }
    if (!strcmp(method, "specified")) {
        Zel_ResetResult(interp);
        SpecifiedNames(interp, rec->specs);
        return ZEL_OK;
    }
    if (!strcmp(method, "free")) {
        Qv_FreeOptions(rec->specs, widgRec, rec->win->display, rec->kindFlags);
        return ZEL_OK;
    }
    dTHX;
    if (!strcmp(method, "fields")) {
        Arg report = newRV_noinc((SV *)FieldReport(aTHX_ rec));
        Zel_SetResultValue(interp, report);
        Zel_ValueRefDecr(report);
        return ZEL_OK;
    }
    Zel_ResetResult(interp);
    Zel_AppendToResult(interp, "unknown probe method \"", method, "\"", NULL);
    return ZEL_ERROR;
}

static void ProbeConfigDeleted(void *clientData) { Zel_MemFree(clientData); }

/* config_widget(interp, win, table[, kind flags[, quick]]): a probe widget
 * on an existing window, using the named table; blessed into
 * Qv::Probe::ConfigWidget.  Nothing is configured yet.  With quick true
 * its record lets the command frame read plain options itself, as the
 * core widgets' do (its cget is nothing but Qv_ConfigureValue). */
XS(XS_probe_config_widget) {
    dXSARGS;
    if (items < 3) croak("Usage: config_widget(interp, win, table[, kind[, quick]])");
    if (!SvROK(ST(0)) || SvTYPE(SvRV(ST(0))) != SVt_PVHV) croak("not an interpreter");
    LangInterp *interp = (LangInterp *)SvRV(ST(0));
    QvWindow *win = INT2PTR(QvWindow *, SvIV(ST(1)));
    const char *table = SvPV_nolen(ST(2));
    Qv_ConfigSpec *specs = NULL;
    for (size_t i = 0; i < sizeof probeTables / sizeof probeTables[0]; i++)
        if (!strcmp(probeTables[i].name, table)) specs = probeTables[i].specs;
    if (!win || !specs) croak("config_widget: no window or no table %s", table);
    ProbeConfigRec *rec = (ProbeConfigRec *)Zel_MemAlloc(sizeof(ProbeConfigRec));
    rec->win = win;
    rec->specs = specs;
    rec->kindFlags = items > 3 ? (int)SvIV(ST(3)) : 0;
    LangCommandRecord *token = Lang_CreateWidget(interp, win, ProbeConfigCmd, rec, ProbeConfigDeleted);
    if (items > 4 && SvTRUE(ST(4))) LangSetOptionGetter(token, specs, rec->kindFlags, 0);
    SV **svp = hv_fetch((HV *)interp, win->pathName, (I32)strlen(win->pathName), 0);
    if (!svp) croak("no widget for %s", win->pathName);
    SV *widget = newSVsv(*svp);
    sv_bless(widget, gv_stashpv("Qv::Probe::ConfigWidget", GV_ADD));
    ST(0) = sv_2mortal(widget);
    XSRETURN(1);
}

/* option_add_repeat(win, pattern, value, priority, count): count
 * additions of one pattern, each a new serial number. */
XS(XS_probe_option_add_repeat) {
    dXSARGS;
    if (items != 5) croak("Usage: option_add_repeat(win, pattern, value, priority, count)");
    QvWindow *win = INT2PTR(QvWindow *, SvIV(ST(0)));
    const char *pattern = SvPV_nolen(ST(1));
    const char *value = SvPV_nolen(ST(2));
    int priority = (int)SvIV(ST(3));
    for (IV i = SvIV(ST(4)); i > 0; i--) Qv_AddOption(win, pattern, value, priority);
    XSRETURN_EMPTY;
}

extern "C" void ProbeConfigBoot(pTHX) {
    newXS("Qv::Probe::config_widget", XS_probe_config_widget, __FILE__);
    newXS("Qv::Probe::option_add_repeat", XS_probe_option_add_repeat, __FILE__);
    LangDefineMethods("Probe::ConfigWidget", "create", "specified", "free", "fields", NULL);
}
