/*
 * The C library stream of a Perl file handle: Qv::GetFILE (a Perl-level
 * sub, looked up once) says whether the handle has a stream in the wanted
 * direction, and the handle's IO record gives it.
 */
#include "langInt.h"
#include "qvCallback.h"
#include "qvLangFile.h"

/* The stream of the handle's IO record in the direction, or NULL. */
static FILE *StreamOf(pTHX_ SV *handle, int forWrite) {
    IO *io = sv_2io(handle);
    PerlIO *stream = forWrite ? IoOFP(io) : IoIFP(io);
    return stream ? PerlIO_findFILE(stream) : NULL;
}

/*
 * Stores the handle's output stream (forWrite) or input stream in *out.
 * Returns 0; 1 with "Cannot get file from <handle>" in the result when
 * Qv::GetFILE finds no stream (an undefined answer included); or the status
 * of a failing Qv::GetFILE.
 */
int LangFileOfHandle(LangInterp *interp, Arg handle, int forWrite, Zel_Channel *out) {
    dTHX;
    static CV *getFile = NULL;
    if (getFile == NULL) getFile = get_cv("Qv::GetFILE", 0);
    if (getFile == NULL) {
        Zel_SetResultValue(interp, sv_2mortal(newSVpvf("Cannot get file from %s", LangValueToString(handle))));
        return ZEL_ERROR;
    }
    ENTER;
    SAVETMPS;
    dSP;
    PUSHMARK(SP);
    XPUSHs(sv_mortalcopy(handle));
    XPUSHs(sv_2mortal(newSViv(forWrite ? 1 : 0)));
    PUTBACK;
    int count = call_sv((SV *)getFile, G_SCALAR | G_EVAL);
    SPAGAIN;
    SV *answer = count > 0 ? POPs : &PL_sv_undef;
    PUTBACK;
    int status = LangEvalStatus(interp);
    FILE *stream = NULL;
    if (status == ZEL_OK && SvOK(answer) && looks_like_number(answer) && SvIV(answer) >= 0)
        stream = StreamOf(aTHX_ handle, forWrite);
    FREETMPS;
    LEAVE;
    if (stream != NULL) {
        *out = stream;
        return ZEL_OK;
    }
    if (status != ZEL_OK) return status;
    Zel_SetResultValue(interp, sv_2mortal(newSVpvf("Cannot get file from %s", LangValueToString(handle))));
    return ZEL_ERROR;
}
