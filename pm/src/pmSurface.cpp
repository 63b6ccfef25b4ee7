/*
** pmSurface.cpp: allocation, reshaping and solid spans of pixel surfaces.
*/
#include "pmSurface.h"

#include <algorithm>
#include <cstring>

#include "pmRegion.h"

namespace qvpm {

void fillWords(uint32_t *d, size_t n, uint32_t v) {
    if (n < 32) { /* a call would cost more than the stores */
        for (size_t i = 0; i < n; i++) d[i] = v;
        return;
    }
    if ((v & 0xff) * 0x01010101u == v) {
        std::memset(d, int(v & 0xff), n * 4);
        return;
    }
    /* A row of a few hundred words (a rectangle narrower than its surface
    ** is filled row by row): four words a store, as a string copy starts
    ** too slowly to pay at this length. */
    constexpr size_t kSeed = 1024;
    const uint32_t four[4] = {v, v, v, v};
    if (n < kSeed) {
        size_t i = 0;
        for (; i + 4 <= n; i += 4) std::memcpy(d + i, four, sizeof four);
        for (; i < n; i++) d[i] = v;
        return;
    }
    /* Seed a run that stays in the first-level cache, then repeat it with
    ** memcpy, which the C library does with the widest stores there are. */
    for (size_t i = 0; i < kSeed; i += 4) std::memcpy(d + i, four, sizeof four);
    for (size_t done = kSeed; done < n; done += std::min(kSeed, n - done))
        std::memcpy(d + done, d, std::min(kSeed, n - done) * 4);
}

Surface &Surface::operator=(const Surface &o) {
    if (this == &o) return *this;
    w_ = o.w_;
    h_ = o.h_;
    bpp_ = o.bpp_;
    b_ = o.b_;
    outside_ = o.outside_;
    data_.reset();
    size_t n = o.bytes();
    if (n) {
        data_.reset(static_cast<uint8_t *>(std::malloc(n)));
        if (!data_) {
            w_ = h_ = 0;
            b_ = RECTL{0, 0, 0, 0};
            return *this;
        }
        std::memcpy(data_.get(), o.data_.get(), n);
    }
    return *this;
}

bool Surface::reset(int w, int h, int bpp) {
    bpp_ = bpp == 1 ? 1 : bpp == 8 ? 8 : 32;
    data_.reset();
    w_ = std::max(w, 0);
    h_ = std::max(h, 0);
    b_ = RECTL{0, 0, w_, h_};
    outside_ = 0;
    size_t n = bytes();
    if (n) data_.reset(static_cast<uint8_t *>(std::calloc(n, 1)));
    if (n && !data_) {
        w_ = h_ = 0;
        b_ = RECTL{0, 0, 0, 0};
        return false;
    }
    return true;
}

bool Surface::reshape(int w, int h, const RECTL &keep, uint32_t fillValue) {
    Surface n;
    n.bpp_ = bpp_;
    n.w_ = std::max(w, 0);
    n.h_ = std::max(h, 0);
    n.b_ = rectIntersect(keep, RECTL{0, 0, n.w_, n.h_});
    if (rectEmpty(n.b_)) n.b_ = RECTL{0, 0, 0, 0};
    n.outside_ = fillValue & mask();
    if (size_t sz = n.bytes()) {
        n.data_.reset(static_cast<uint8_t *>(std::calloc(sz, 1)));
        if (!n.data_) return false;
    }
    RECTL common = rectIntersect(b_, n.b_);
    if (n.outside_) n.fill(n.outside_);
    if (!rectEmpty(common)) {
        size_t px = wide() ? 4 : 1, rowBytes = size_t(common.xRight - common.xLeft) * px;
        for (LONG y = common.yBottom; y < common.yTop; y++)
            std::memcpy(n.data_.get() + n.offset(common.xLeft, y) * px,
                        data_.get() + offset(common.xLeft, y) * px, rowBytes);
    }
    *this = std::move(n);
    return true;
}

void Surface::put(LONG x, LONG y, uint32_t v) {
    if (wide())
        *at32(x, y) = v & 0xffffff;
    else
        *at8(x, y) = uint8_t(v & mask());
}

void Surface::fill(uint32_t v) {
    if (!data_) return;
    if (wide())
        fillWords(reinterpret_cast<uint32_t *>(data_.get()), bytes() / 4, v & 0xffffff);
    else
        std::memset(data_.get(), int(v & mask()), bytes());
}

void Surface::fillSpan(int y, int x0, int x1, uint32_t v) {
    if (x1 <= x0) return;
    if (wide())
        fillWords(at32(x0, y), size_t(x1 - x0), v & 0xffffff);
    else
        std::memset(at8(x0, y), int(v & mask()), size_t(x1 - x0));
}

} // namespace qvpm
