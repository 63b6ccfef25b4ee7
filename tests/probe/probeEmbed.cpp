/*
 * Embedding as Qv::Probe shows it to Perl tests (t/embed.t): the notices a
 * foreign embedded application's top window gives its container (it is
 * made, asks for a size or place, is mapped, goes), delivered as the
 * platform would, and the other half a window's embedding record names.
 */
#include "langInt.h"
#include "qvWindowInt.h"
#include "qvVtabCalls.h"
#include "probe.h"
#include "probeArgs.h"

/* embed_notice(container, type, wrapper id, x, y, width, height): a
 * substructure notice of the wrapper, dispatched on the container. */
XS(XS_probe_embed_notice) {
    dXSARGS;
    if (items != 7) croak("Usage: %s", "embed_notice(container, type, wrapper, x, y, width, height)");
    QvWindow *container = WinArg(aTHX_ ST(0));
    XEvent e;
    memset(&e, 0, sizeof e);
    e.type = (int)SvIV(ST(1));
    e.xany.display = container->display;
    e.xconfigurerequest.parent = container->window; /* the event window of every substructure notice */
    e.xconfigurerequest.window = (Window)SvUV(ST(2));
    if (e.type == ConfigureRequest) {
        e.xconfigurerequest.x = (int)SvIV(ST(3));
        e.xconfigurerequest.y = (int)SvIV(ST(4));
        e.xconfigurerequest.width = (int)SvIV(ST(5));
        e.xconfigurerequest.height = (int)SvIV(ST(6));
        e.xconfigurerequest.value_mask = CWX | CWY | CWWidth | CWHeight;
    }
    Qv_HandleEvent(&e);
    XSRETURN_EMPTY;
}

/* other_window(win): the record of the other half of the window's
 * embedding, 0 when that half is foreign or gone. */
XS(XS_probe_other_window) {
    dXSARGS;
    if (items != 1) croak("Usage: %s", "other_window(win)");
    XSRETURN_IV(PTR2IV(QvpGetOtherWindow(WinArg(aTHX_ ST(0)))));
}

extern "C" void ProbeEmbedBoot(pTHX) {
    newXS("Qv::Probe::embed_notice", XS_probe_embed_notice, __FILE__);
    newXS("Qv::Probe::other_window", XS_probe_other_window, __FILE__);
}
