/*
** pmSurface.h: a pixel surface, the storage behind every window, bitmap and
** the desktop.  Rows are stored bottom-up (row 0 is y = 0), one uint32_t
** 0x00RRGGBB per pixel at depth 24/32, one byte per pixel at depths 1 (value
** 0 or 1) and 8 (palette index).  Packed external formats are converted only
** at upload and read-back, so the raster works on whole bytes or words.
*/
#ifndef QVPM_SURFACE_H
#define QVPM_SURFACE_H

#include "qvpmdef.h"
#include <cstdint>
#include <vector>

namespace qvpm {

class Surface {
public:
    Surface() = default;
    Surface(int w, int h, int bpp) { reset(w, h, bpp); }
    void reset(int w, int h, int bpp);
    /* Change the size keeping the pixels anchored bottom-left; new area gets fill. */
    void resize(int w, int h, uint32_t fill);
    int width() const { return w_; }
    int height() const { return h_; }
    int bpp() const { return bpp_; }       /* 1, 8 or 32 */
    bool wide() const { return bpp_ == 32; } /* one word per pixel */
    uint32_t mask() const { return bpp_ == 32 ? 0xffffffu : bpp_ == 8 ? 0xffu : 1u; }
    uint32_t *row32(int y) { return reinterpret_cast<uint32_t *>(data_.data()) + size_t(y) * w_; }
    const uint32_t *row32(int y) const {
        return reinterpret_cast<const uint32_t *>(data_.data()) + size_t(y) * w_;
    }
    uint8_t *row8(int y) { return data_.data() + size_t(y) * w_; }
    const uint8_t *row8(int y) const { return data_.data() + size_t(y) * w_; }
    bool contains(LONG x, LONG y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    uint32_t get(int x, int y) const { return wide() ? row32(y)[x] : row8(y)[x]; }
    void put(int x, int y, uint32_t v);
    void fill(uint32_t v);
    /* Fill [x0,x1) of row y with v (v already in this surface's format). */
    void fillSpan(int y, int x0, int x1, uint32_t v);

private:
    int w_ = 0, h_ = 0, bpp_ = 32;
    std::vector<uint8_t> data_;
};

} // namespace qvpm

#endif
