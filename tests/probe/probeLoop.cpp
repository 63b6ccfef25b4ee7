/*
 * File handlers as Qv::Probe shows them to Perl tests (t/loop.t): a handler
 * on a descriptor that calls a Perl callback with the ready mask, through
 * the core's tables like any extension.
 */
#include "langInt.h"
#include "qvCallback.h"
#include "zelEvent.h"
#include "qvVtabCalls.h"
#include "probe.h"

/* One callback per descriptor, kept until the handler is deleted. */
static LangCallback handlerCallbacks[ZEL_FD_LIMIT];

static void ProbeFileProc(void *clientData, int mask) {
    int fd = (int)(intptr_t)clientData;
    LangInvokeCallback(NULL, handlerCallbacks[fd], LANG_DISCARD, 2, " %d %d", fd, mask);
}

static void ForgetCallback(int fd) {
    if (handlerCallbacks[fd]) LangCallbackFree(handlerCallbacks[fd]);
    handlerCallbacks[fd] = NULL;
}

/* Qv::Probe::file_handler(fd, mask, callback): the callback gets (fd, mask). */
XS(XS_probe_file_handler) {
    dXSARGS;
    if (items != 3) croak("usage");
    int fd = (int)SvIV(ST(0));
    if (fd < 0 || fd >= ZEL_FD_LIMIT) croak("descriptor out of range");
    ForgetCallback(fd);
    handlerCallbacks[fd] = LangMakeCallback(ST(2));
    Zel_CreateFileHandler(fd, (int)SvIV(ST(1)), ProbeFileProc, (void *)(intptr_t)fd);
    XSRETURN_EMPTY;
}

XS(XS_probe_delete_file_handler) {
    dXSARGS;
    if (items != 1) croak("usage");
    int fd = (int)SvIV(ST(0));
    Zel_DeleteFileHandler(fd);
    if (fd >= 0 && fd < ZEL_FD_LIMIT) ForgetCallback(fd);
    XSRETURN_EMPTY;
}

/* A queued event whose procedure calls Perl code outside any eval, as the
 * geometry callbacks do: a die there leaves the notifier by a longjmp. */
typedef struct PerlEvent {
    Zel_Event header;
    SV *code;
} PerlEvent;

static int PerlEventProc(Zel_Event *evPtr, int) {
    dTHX;
    PerlEvent *ev = (PerlEvent *)evPtr;
    dSP;
    PUSHMARK(SP);
    PUTBACK;
    call_sv(ev->code, G_DISCARD | G_NOARGS);
    SvREFCNT_dec(ev->code);
    return 1;
}

/* Qv::Probe::queue_perl_event(code) */
XS(XS_probe_queue_perl_event) {
    dXSARGS;
    if (items != 1) croak("usage");
    PerlEvent *ev = (PerlEvent *)Zel_MemAlloc(sizeof(PerlEvent));
    ev->header.proc = PerlEventProc;
    ev->code = newSVsv(ST(0));
    Zel_QueueEvent(&ev->header, ZEL_QUEUE_TAIL);
    XSRETURN_EMPTY;
}

XS(XS_probe_service_mode) {
    dXSARGS;
    PERL_UNUSED_VAR(items);
    XSRETURN_IV(Zel_GetServiceMode());
}

extern "C" void ProbeLoopBoot(pTHX) {
    newXS("Qv::Probe::queue_perl_event", XS_probe_queue_perl_event, __FILE__);
    newXS("Qv::Probe::service_mode", XS_probe_service_mode, __FILE__);
    newXS("Qv::Probe::file_handler", XS_probe_file_handler, __FILE__);
    newXS("Qv::Probe::delete_file_handler", XS_probe_delete_file_handler, __FILE__);
}
