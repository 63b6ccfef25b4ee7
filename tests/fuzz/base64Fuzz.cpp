/*
 * Fuzz target: the byte source over -data text, raw or Base64, read byte
 * by byte and in blocks; the text is a buffer of exactly the input's size
 * (no NUL after it), so reading past its end is seen.  The one core call
 * the source makes (the text of a value) is stood in for.
 */
#include <stdint.h>
#include <string.h>
#include <vector>
#include "langInt.h"
#include "qvVtab.h"
#include "qvPhoto.h"

#define QV_DEFINE_POINTER(T, ...) const T *T##Ptr;
QV_VTABS(QV_DEFINE_POINTER)
#undef QV_DEFINE_POINTER

struct DataText {
    const char *bytes;
    int length;
};
static const char *ValueText(Arg value, int *length) {
    DataText *t = (DataText *)value;
    *length = t->length;
    return t->bytes;
}

/* What photoFormat.cpp reaches of the block interface, unused here. */
const char *Qv_PhotoFormatName(LangInterp *, Arg) { return NULL; }
void Qv_PhotoPutBlock(Qv_PhotoHandle, Qv_PhotoBlock *, int, int, int, int) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static LangVtab lang;
    lang.V_Zel_ValueGetString = ValueText;
    LangVtabPtr = &lang;
    if (size < 1) return 0;
    std::vector<char> text(data + 1, data + size);
    DataText value = {text.data(), (int)text.size()};
    ImgIoHandle h;
    if (!ImgSourceInit((Arg)&value, data[0], &h)) return 0;
    char buffer[7];
    for (int n = 0; n < 100000; n++) {
        if (n % 3 == 0) {
            if (ImgSourceRead(&h, buffer, (int)sizeof buffer) == 0) break;
        } else if (ImgSourceGetByte(&h) == IMG_DONE) {
            break;
        }
    }
    return 0;
}
