/*
** pmSurface.h: a pixel surface, the storage behind every window, bitmap and
** the desktop.  Rows are stored bottom-up (row 0 is y = 0), one uint32_t
** 0x00RRGGBB per pixel at depth 24/32, one byte per pixel at depths 1 (value
** 0 or 1) and 8 (palette index).  Packed external formats are converted only
** at upload and read-back, so the raster works on whole bytes or words.
**
** A surface has a size and keeps the pixels of one rectangle of it, its
** bounds: the whole surface, except for a window larger than the screen,
** which keeps only the part that can be on the screen (see pmWindow.cpp).
** Drawing is clipped to the bounds; pixels outside read as the fill the
** surface was shaped with.  Storage comes zeroed from the allocator, so a
** black or zero surface costs no writes, and a surface that cannot be
** allocated is left empty with reset() and reshape() answering false.
*/
#ifndef QVPM_SURFACE_H
#define QVPM_SURFACE_H

#include "qvpmdef.h"
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace qvpm {

class Surface {
public:
    Surface() = default;
    Surface(int w, int h, int bpp) { reset(w, h, bpp); }
    Surface(const Surface &o) { *this = o; }
    Surface &operator=(const Surface &o);
    Surface(Surface &&) = default;
    Surface &operator=(Surface &&) = default;
    /* The whole w x h surface, zeroed; false (and empty) when it cannot be had. */
    bool reset(int w, int h, int bpp);
    /* New size w x h keeping only the pixels of keep (clipped to the size):
    ** pixels stay anchored bottom-left, the area not kept before gets fill. */
    bool reshape(int w, int h, const RECTL &keep, uint32_t fill);
    /* Change the size keeping every pixel; new area gets fill. */
    bool resize(int w, int h, uint32_t fill) { return reshape(w, h, RECTL{0, 0, w, h}, fill); }
    int width() const { return w_; }
    int height() const { return h_; }
    const RECTL &bounds() const { return b_; }
    bool whole() const { return b_.xLeft == 0 && b_.yBottom == 0 && b_.xRight == w_ && b_.yTop == h_; }
    int bpp() const { return bpp_; }       /* 1, 8 or 32 */
    bool wide() const { return bpp_ == 32; } /* one word per pixel */
    uint32_t mask() const { return bpp_ == 32 ? 0xffffffu : bpp_ == 8 ? 0xffu : 1u; }
    /* Pixel (x, y), which must lie inside the bounds. */
    uint32_t *at32(LONG x, LONG y) { return reinterpret_cast<uint32_t *>(data_.get()) + offset(x, y); }
    const uint32_t *at32(LONG x, LONG y) const {
        return reinterpret_cast<const uint32_t *>(data_.get()) + offset(x, y);
    }
    uint8_t *at8(LONG x, LONG y) { return data_.get() + offset(x, y); }
    const uint8_t *at8(LONG x, LONG y) const { return data_.get() + offset(x, y); }
    bool contains(LONG x, LONG y) const {
        return x >= b_.xLeft && y >= b_.yBottom && x < b_.xRight && y < b_.yTop;
    }
    uint32_t get(LONG x, LONG y) const { return wide() ? *at32(x, y) : *at8(x, y); }
    /* Any pixel of the size: outside the bounds, the fill. */
    uint32_t read(LONG x, LONG y) const { return contains(x, y) ? get(x, y) : outside_; }
    void put(LONG x, LONG y, uint32_t v);
    void fill(uint32_t v);
    /* Fill [x0,x1) of row y with v (v already in this surface's format). */
    void fillSpan(int y, int x0, int x1, uint32_t v);

private:
    struct Free {
        void operator()(uint8_t *p) const { std::free(p); }
    };
    size_t offset(LONG x, LONG y) const {
        return (size_t(y - b_.yBottom) * size_t(b_.xRight - b_.xLeft) + size_t(x - b_.xLeft));
    }
    size_t bytes() const { return size_t(b_.xRight - b_.xLeft) * size_t(b_.yTop - b_.yBottom) * (wide() ? 4 : 1); }
    int w_ = 0, h_ = 0, bpp_ = 32;
    RECTL b_{0, 0, 0, 0};
    uint32_t outside_ = 0;
    std::unique_ptr<uint8_t, Free> data_;
};

/* Fill n words with v at the speed of memset. */
void fillWords(uint32_t *d, size_t n, uint32_t v);

} // namespace qvpm

#endif
