/*
 * The extension Qv::IO: reading file handles without freezing the user
 * interface, and Perl objects told when a descriptor is ready.  A read
 * waits for its data by running the toolkit's event loop instead of
 * blocking, so windows keep redrawing and callbacks keep running while the
 * script waits.  The module registers its Perl functions before it reads
 * the core's tables back; each function refuses to run while they are
 * missing.
 */
#include <errno.h>
#include <limits.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>
#include "langInt.h"
#include "qvVtabCalls.h"

/* The functions need the core's event services. */
static void NeedCore(pTHX) {
    if (LangVtabPtr == NULL) croak("LangVtab is missing: load Qv first");
}

/* ---- handlers for Perl objects ---- */

/* A handler made by CreateFileHandler: a weak reference to its object, so
 * that an object the script lets go ends its handler. */
typedef struct IoHandler {
    int fd;
    SV *object; /* a weak reference */
} IoHandler;

static Zel_HashTable handlers; /* descriptor -> IoHandler */
static int handlersReady;

static Zel_HashTable *Handlers(void) {
    if (!handlersReady) {
        Zel_InitHashTable(&handlers, ZEL_ONE_WORD_KEYS);
        handlersReady = 1;
    }
    return &handlers;
}

/* Forgets the descriptor's handler record, if any. */
static void ForgetHandler(pTHX_ int fd) {
    Zel_HashEntry *entry = Zel_FindHashEntry(Handlers(), (char *)(intptr_t)fd);
    if (entry == NULL) return;
    IoHandler *h = (IoHandler *)Zel_GetHashValue(entry);
    Zel_DeleteHashEntry(entry);
    SvREFCNT_dec(h->object);
    Zel_MemFree(h);
}

/* Calls the object's IOready method with the mask; the method's own die
 * goes on to the caller of the event loop. */
static void IoReadyHandler(void *clientData, int mask) {
    dTHX;
    IoHandler *h = (IoHandler *)clientData;
    if (!SvROK(h->object)) { /* the object is gone */
        int fd = h->fd;
        Zel_DeleteFileHandler(fd);
        ForgetHandler(aTHX_ fd);
        return;
    }
    dSP;
    ENTER;
    SAVETMPS;
    PUSHMARK(SP);
    XPUSHs(sv_2mortal(newRV_inc(SvRV(h->object))));
    XPUSHs(sv_2mortal(newSViv(mask)));
    PUTBACK;
    call_method("IOready", G_DISCARD);
    FREETMPS;
    LEAVE;
}

/* Croaks unless fd is a descriptor the event loop can watch. */
static void CheckWatchable(pTHX_ IV fd) {
    if (fd < 0 || fd >= ZEL_FD_LIMIT) croak("descriptor %" IVdf " is outside 0..%d", fd, ZEL_FD_LIMIT - 1);
}

XS(XS_Qv__IO_CreateFileHandler) {
    dXSARGS;
    if (items != 3) croak_xs_usage(cv, "fd,mode,obj");
    NeedCore(aTHX);
    IV fdValue = SvIV(ST(0));
    IV modeValue = SvIV(ST(1));
    if (!SvROK(ST(2))) croak("obj is not a reference");
    CheckWatchable(aTHX_ fdValue);
    int fd = (int)fdValue;
    int mode = (int)(modeValue & (ZEL_READABLE | ZEL_WRITABLE | ZEL_EXCEPTION));
    /* a closed descriptor would make every later wait fail */
    if (fcntl(fd, F_GETFD) == -1) croak("descriptor %d is not open", fd);
    ForgetHandler(aTHX_ fd);
    IoHandler *h = (IoHandler *)Zel_MemAlloc(sizeof(IoHandler));
    h->fd = fd;
    h->object = newRV_inc(SvRV(ST(2)));
    sv_rvweaken(h->object);
    int isNew;
    Zel_SetHashValue(Zel_CreateHashEntry(Handlers(), (char *)(intptr_t)fd, &isNew), h);
    Zel_CreateFileHandler(fd, mode, IoReadyHandler, h);
    XSRETURN_EMPTY;
}

XS(XS_Qv__IO_DeleteFileHandler) {
    dXSARGS;
    if (items != 1) croak_xs_usage(cv, "fd");
    NeedCore(aTHX);
    IV fd = SvIV(ST(0));
    if (fd < 0 || fd >= ZEL_FD_LIMIT) XSRETURN_EMPTY; /* no handler can be there */
    Zel_DeleteFileHandler((int)fd);
    ForgetHandler(aTHX_ (int)fd);
    XSRETURN_EMPTY;
}

/* ---- descriptor modes ---- */

/* The input stream of a Perl file handle, or NULL (closed, or write only). */
static PerlIO *InputStream(pTHX_ SV *handle) {
    IO *io = sv_2io(handle);
    return io != NULL ? IoIFP(io) : NULL;
}

static int Descriptor(pTHX_ SV *handle) {
    PerlIO *fp = InputStream(aTHX_ handle);
    return fp != NULL ? PerlIO_fileno(fp) : -1;
}

XS(XS_Qv__IO_make_nonblock) {
    dXSARGS;
    if (items != 3) croak_xs_usage(cv, "f,mode,newmode");
    int fd = Descriptor(aTHX_ ST(0));
    int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
    if (flags < 0) XSRETURN_IV(flags);
    sv_setiv_mg(ST(1), flags);
    sv_setiv_mg(ST(2), flags | O_NONBLOCK);
    XSRETURN_IV(fcntl(fd, F_SETFL, flags | O_NONBLOCK));
}

XS(XS_Qv__IO_restore_mode) {
    dXSARGS;
    if (items != 2) croak_xs_usage(cv, "f,mode");
    int fd = Descriptor(aTHX_ ST(0));
    XSRETURN_IV(fd >= 0 ? fcntl(fd, F_SETFL, (int)SvIV(ST(1))) : -1);
}

/* ---- reading ---- */

/* One read or readline in progress: the file handler's client data.  It
 * lives in the toolkit's memory, not in the caller's frame, because a die
 * may unwind past the frame before the save stack puts things back. */
typedef struct IoReadState {
    PerlIO *stream;
    SV *buffer;          /* receives the bytes */
    int wanted;          /* the most the next read may take */
    int offset;          /* where the next bytes go */
    int got;             /* bytes read */
    int error;           /* errno of a failed read, 0 when none */
    int eof;
    int fd;
    int oldFlags;        /* the descriptor's flags before the call */
    int flagsChanged;    /* the call made the descriptor non-blocking */
} IoReadState;

/* The buffer as a string with room for offset + wanted bytes and a NUL:
 * undefined becomes empty and a number or reference its text, and a string
 * shorter than the offset is filled up to it with NULs.  A read makes it so
 * at its start, and again before each pass reads into it, since a callback
 * that ran while the read waited may have stored anything there. */
static char *BufferAt(pTHX_ SV *buffer, int offset, int wanted) {
    if (!SvOK(buffer)) sv_setpvs(buffer, "");
    STRLEN have;
    (void)SvPV_force(buffer, have);
    SvPOK_only(buffer);
    char *base = SvGROW(buffer, (STRLEN)offset + wanted + 1);
    if (have < (STRLEN)offset) memset(base + have, 0, (STRLEN)offset - have);
    return base;
}

/* Reads what the descriptor has, once it is readable. */
static void ReadHandler(void *clientData, int mask) {
    dTHX;
    IoReadState *st = (IoReadState *)clientData;
    if (!(mask & ZEL_READABLE)) return;
    char *base = BufferAt(aTHX_ st->buffer, st->offset, st->wanted);
    ssize_t n;
    do {
        n = read(st->fd, base + st->offset, (size_t)st->wanted);
    } while (n < 0 && errno == EINTR);
    if (n == 0) {
        st->eof = 1;
    } else if (n < 0) {
        int error = errno;
        PerlIO_printf(PerlIO_stderr(), "read_handler: %s\n", strerror(error));
        if (error == EAGAIN) {
            PerlIO_printf(PerlIO_stderr(), "%d would block\n", st->fd);
        } else {
            st->error = error;
        }
    } else {
        st->wanted -= (int)n;
        st->got += (int)n;
        st->offset += (int)n;
        SvCUR_set(st->buffer, (STRLEN)st->offset);
    }
    SvPVX(st->buffer)[SvCUR(st->buffer)] = '\0';
    if (n > 0 && TAINTING_get) SvTAINTED_on(st->buffer);
}

/* The end of a wait, on the normal return or when a die unwinds it: the
 * handler goes and the descriptor gets its flags back. */
static void EndWait(pTHX_ void *p) {
    IoReadState *st = (IoReadState *)p;
    Zel_DeleteFileHandler(st->fd);
    if (st->flagsChanged) (void)fcntl(st->fd, F_SETFL, st->oldFlags);
    Zel_MemFree(st);
}

/* Starts a read: the handle made non-blocking, the state on the save
 * stack.  Croaks for a handle without a readable descriptor. */
static IoReadState *BeginWait(pTHX_ SV *handle, SV *buffer) {
    PerlIO *fp = InputStream(aTHX_ handle);
    int fd = fp != NULL ? PerlIO_fileno(fp) : -1;
    int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY) croak("Cannot make non-blocking");
    CheckWatchable(aTHX_ fd);
    if (!(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) croak("Cannot make non-blocking");
    IoReadState *st = (IoReadState *)Zel_MemAlloc(sizeof(IoReadState));
    st->stream = fp;
    st->buffer = buffer;
    st->fd = fd;
    st->oldFlags = flags;
    st->flagsChanged = !(flags & O_NONBLOCK);
    SAVEDESTRUCTOR_X(EndWait, st);
    return st;
}

/* Runs the event loop until the wait's read took bytes, failed or met the
 * end.  The handler is registered again before each pass: a nested read
 * of the same descriptor takes it over and removes it.  A callback may
 * close the descriptor during a pass that reads nothing: the wait then
 * fails with its error (the event loop would only drop the handler again
 * and again), and there are no flags left to put back. */
static void Wait(IoReadState *st) {
    for (int pass = 0; st->got == 0 && st->error == 0 && !st->eof; pass++) {
        if (pass > 0 && fcntl(st->fd, F_GETFD) == -1) {
            st->error = errno;
            st->flagsChanged = 0;
            return;
        }
        Zel_CreateFileHandler(st->fd, ZEL_READABLE, ReadHandler, st);
        Zel_DoOneEvent(0);
    }
}

/* The flags back as they were; croaks when they cannot be. */
static void EndNormally(IoReadState *st) {
    Zel_DeleteFileHandler(st->fd);
    if (st->flagsChanged && fcntl(st->fd, F_SETFL, st->oldFlags) < 0) {
        st->flagsChanged = 0;
        dTHX;
        croak("Cannot make blocking");
    }
    st->flagsChanged = 0;
}

/* Bytes Perl has already buffered for the handle: taken first, so they are
 * neither lost nor read after newer ones.  Returns the count taken. */
static int TakeBuffered(pTHX_ IoReadState *st, int max, bool toNewline) {
    int taken = 0;
    while (taken < max && PerlIO_get_cnt(st->stream) > 0) {
        int c = PerlIO_getc(st->stream);
        if (c == EOF) break;
        char *base = SvGROW(st->buffer, (STRLEN)st->offset + 2);
        base[st->offset++] = (char)c;
        SvCUR_set(st->buffer, (STRLEN)st->offset);
        base[st->offset] = '\0';
        taken++;
        if (toNewline && c == '\n') break;
    }
    if (taken > 0 && TAINTING_get) SvTAINTED_on(st->buffer);
    return taken;
}

/* read(f, buf, len, offset = 0): at most len bytes into buf at offset (a
 * negative offset counts from the end); their count, or undef at the end
 * of the file or after an error. */
XS(XS_Qv__IO_read) {
    dXSARGS;
    if (items < 3 || items > 4) croak_xs_usage(cv, "f,buf,len,offset = 0");
    NeedCore(aTHX);
    /* held to the end of the call: a callback run while the read waits may
     * let go of the caller's scalar (delete the hash element it is) */
    SV *buffer = sv_2mortal(SvREFCNT_inc_simple_NN(ST(1)));
    IV len = SvIV(ST(2));
    IV offset = items > 3 ? SvIV(ST(3)) : 0;
    if (len < 0) croak("Negative length");
    STRLEN have;
    (void)BufferAt(aTHX_ buffer, 0, 0); /* a string now, whatever else it meant */
    have = SvCUR(buffer);
    if (offset < 0) {
        if ((STRLEN)-offset > have) croak("Offset outside string");
        offset += (IV)have;
    }
    if (len > INT_MAX - offset - 1) croak("Length too large");
    char *base = BufferAt(aTHX_ buffer, (int)offset, 0); /* the gap filled */
    SvCUR_set(buffer, (STRLEN)offset);
    base[offset] = '\0';
    ENTER;
    IoReadState *st = BeginWait(aTHX_ ST(0), buffer);
    st->offset = (int)offset;
    st->wanted = (int)len;
    st->got = TakeBuffered(aTHX_ st, (int)len, false);
    if (len > 0) Wait(st);
    int got = st->got, failed = st->error != 0 || (st->eof && st->got == 0);
    EndNormally(st);
    LEAVE;
    /* taint magic's set hook gives the value the statement's taint, which
     * a read from a handle does not raise: the taint goes on after it */
    SvSETMAGIC(buffer);
    if (got > 0 && TAINTING_get) SvTAINTED_on(buffer);
    if (failed) XSRETURN_UNDEF;
    XSRETURN_IV(got);
}

/* readline(f): the next line with its newline (a value that is the text
 * and the number 1); a last line without newline at the end of the file
 * as it stands; undef at the end or after an error (warned). */
XS(XS_Qv__IO_readline) {
    dXSARGS;
    if (items != 1) croak_xs_usage(cv, "f");
    NeedCore(aTHX);
    SV *line = sv_2mortal(newSVpvs(""));
    ENTER;
    IoReadState *st = BeginWait(aTHX_ ST(0), line);
    TakeBuffered(aTHX_ st, INT_MAX, true);
    /* only the newest byte can be the newline: a look at the whole line
     * per byte made a long line cost its length squared */
    int ended = memchr(SvPVX(line), '\n', SvCUR(line)) != NULL;
    while (!ended && !st->eof && st->error == 0) {
        st->wanted = 1;
        st->got = 0;
        Wait(st);
        ended = st->got > 0 && SvPVX(line)[SvCUR(line) - 1] == '\n';
    }
    int error = st->error;
    EndNormally(st);
    LEAVE;
    if (error != 0) {
        warn("error=%d", error);
        XSRETURN_UNDEF;
    }
    if (SvCUR(line) == 0) XSRETURN_UNDEF;
    SvUPGRADE(line, SVt_PVIV);
    SvIV_set(line, 1);
    SvIOK_on(line);
    ST(0) = line;
    XSRETURN(1);
}

/* ---- constants ---- */

#define IO_CONSTANT(name, value)                        \
    XS(XS_Qv__IO_##name) {                              \
        dXSARGS;                                        \
        if (items != 0) croak_xs_usage(cv, "");         \
        XSRETURN_IV(value);                             \
    }
IO_CONSTANT(READABLE, ZEL_READABLE)
IO_CONSTANT(WRITABLE, ZEL_WRITABLE)
IO_CONSTANT(EXCEPTION, ZEL_EXCEPTION)

/* The module's Perl functions, in their registration order. */
static const struct {
    const char *name;
    XSUBADDR_t xsub;
    const char *prototype;
} functions[] = {
    {"Qv::IO::READABLE", XS_Qv__IO_READABLE, NULL},
    {"Qv::IO::WRITABLE", XS_Qv__IO_WRITABLE, NULL},
    {"Qv::IO::EXCEPTION", XS_Qv__IO_EXCEPTION, NULL},
    {"Qv::IO::CreateFileHandler", XS_Qv__IO_CreateFileHandler, NULL},
    {"Qv::IO::DeleteFileHandler", XS_Qv__IO_DeleteFileHandler, NULL},
    {"Qv::IO::make_nonblock", XS_Qv__IO_make_nonblock, "$$$"},
    {"Qv::IO::restore_mode", XS_Qv__IO_restore_mode, "$$"},
    {"Qv::IO::read", XS_Qv__IO_read, "$$$;$"},
    {"Qv::IO::readline", XS_Qv__IO_readline, "$"},
};

/* The module's registration, made before the tables are read back. */
extern "C" void QvExtRegister(pTHX) {
    for (const auto &f : functions) {
        CV *cv = newXS(f.name, f.xsub, "IO");
        if (f.prototype != NULL) sv_setpv((SV *)cv, f.prototype);
    }
}
