/*
 * File handlers as Qv::Probe shows them to Perl tests (t/loop.t): a handler
 * on a descriptor that calls a Perl callback with the ready mask, through
 * the core's tables like any extension.
 */
#include "langInt.h"
#include "qvCallback.h"
#include "zelEvent.h"
#include "qvVtabCalls.h"

#define QV_IMPORT(T, n) extern const T *T##Ptr;
QV_VTABS(QV_IMPORT)
#undef QV_IMPORT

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

extern "C" void ProbeLoopBoot(pTHX) {
    newXS("Qv::Probe::file_handler", XS_probe_file_handler, __FILE__);
    newXS("Qv::Probe::delete_file_handler", XS_probe_delete_file_handler, __FILE__);
}
