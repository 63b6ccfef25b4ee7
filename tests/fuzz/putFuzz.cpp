/*
 * Fuzz target: put geometry.  The input chooses a block size, an area in
 * an image, zoom, subsample (any sign) and the phases of a cut; the plan
 * must read only the block and write only the area (AddressSanitizer
 * watches both, the block and the image being exactly their size).
 */
#include <stdint.h>
#include <string.h>
#include <vector>
#include "photoInt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 12) return 0;
    int bw = data[0] % 16 + 1, bh = data[1] % 16 + 1;
    int w = data[2] % 40 + 1, h = data[3] % 40 + 1;
    int zx = data[4] % 5 + 1, zy = data[5] % 5 + 1;
    int sx = (int8_t)data[6] % 5, sy = (int8_t)data[7] % 5;
    long px = data[8] % 50, py = data[9] % 50;
    int x = data[10] % 8, y = data[11] % 8;
    int pixelSize = 4;
    std::vector<uint8_t> block((size_t)bw * bh * pixelSize);
    for (size_t i = 0; i < block.size(); i++) block[i] = (uint8_t)(i * 31);
    Qv_PhotoBlock b = {block.data(), bw, bh, bw * pixelSize, pixelSize, {0, 1, 2, 3}};
    PutPlan plan;
    PhotoMakePlan(&plan, &b, w + px, h + py, zx, zy, sx, sy, px, py);
    int W = x + w, H = y + h;
    std::vector<uint8_t> image((size_t)W * H * 4);
    PhotoStorePlan(image.data(), W, &plan, x, y, w, h);
    return 0;
}
