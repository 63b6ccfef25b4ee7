/*
** pmSurface.cpp: allocation, resizing and solid spans of pixel surfaces.
*/
#include "pmSurface.h"

#include <algorithm>
#include <cstring>

namespace qvpm {

void Surface::reset(int w, int h, int bpp) {
    w_ = std::max(w, 0);
    h_ = std::max(h, 0);
    bpp_ = bpp == 1 ? 1 : bpp == 8 ? 8 : 32;
    data_.assign(size_t(w_) * h_ * (wide() ? 4 : 1), 0);
}

void Surface::resize(int w, int h, uint32_t fill) {
    Surface n(w, h, bpp_);
    n.fill(fill);
    int cw = std::min(w_, n.w_), ch = std::min(h_, n.h_);
    size_t bytes = size_t(cw) * (wide() ? 4 : 1);
    for (int y = 0; y < ch; y++) {
        if (wide())
            std::memcpy(n.row32(y), row32(y), bytes);
        else
            std::memcpy(n.row8(y), row8(y), bytes);
    }
    *this = std::move(n);
}

void Surface::put(int x, int y, uint32_t v) {
    if (wide())
        row32(y)[x] = v & 0xffffff;
    else
        row8(y)[x] = uint8_t(v & mask());
}

void Surface::fill(uint32_t v) {
    for (int y = 0; y < h_; y++) fillSpan(y, 0, w_, v);
}

void Surface::fillSpan(int y, int x0, int x1, uint32_t v) {
    if (x1 <= x0) return;
    if (wide())
        std::fill(row32(y) + x0, row32(y) + x1, v & 0xffffff);
    else
        std::memset(row8(y) + x0, int(v & mask()), size_t(x1 - x0));
}

} // namespace qvpm
