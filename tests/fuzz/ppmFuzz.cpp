/*
 * Fuzz target: the PPM header grammar and the samples after it, scaled
 * and stored through a put plan into an image that is exactly as large as
 * the header says (AddressSanitizer sees any byte past it).
 */
#include <stdint.h>
#include <string.h>
#include <vector>
#include "photoInt.h"

struct Source {
    const uint8_t *data;
    size_t size, at;
};
static int Next(void *s) {
    Source *src = (Source *)s;
    return src->at < src->size ? src->data[src->at++] : EOF;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Source src = {data, size, 0};
    int width, height, maximum;
    int type = PhotoPpmParseHeader(Next, &src, &width, &height, &maximum);
    if (type == PPM_NONE || width < 1 || height < 1 || maximum < 1 || maximum > 255) return 0;
    if ((long)width * height > 1 << 20) return 0;
    int pixelSize = type == PPM_COLOR ? 3 : 1;
    size_t bytes = (size_t)width * height * pixelSize;
    std::vector<uint8_t> samples(bytes);
    size_t got = size - src.at < bytes ? size - src.at : bytes;
    memcpy(samples.data(), data + src.at, got);
    if (maximum != 255) PhotoPpmScale(samples.data(), got, maximum);
    int grey = type == PPM_GREY;
    Qv_PhotoBlock block = {samples.data(), width, height, width * pixelSize, pixelSize,
                           {0, grey ? 0 : 1, grey ? 0 : 2, pixelSize}};
    PutPlan plan;
    PhotoMakePlan(&plan, &block, width, height, 1, 1, 1, 1, 0, 0);
    std::vector<uint8_t> image((size_t)width * height * 4);
    PhotoStorePlan(image.data(), width, &plan, 0, 0, width, height);
    return 0;
}
