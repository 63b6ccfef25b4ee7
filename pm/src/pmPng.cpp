/*
** pmPng.cpp: writing an RGB surface as an 8-bit RGB PNG (top row first,
** as image files expect; surfaces are stored bottom-up).
*/
#include <png.h>

#include <cstdio>
#include <vector>

#include "pmCompose.h"

namespace qvpm {

// Writes the surface one row at a time through libpng, reusing a single row buffer and going from
// the highest y down. A libpng error jumps back to the setjmp branch, which frees the structures,
// closes the file and returns false.
bool writePng(const char *path, const Surface &s) {
    FILE *f = path ? std::fopen(path, "wb") : nullptr;
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(s.width()), png_uint_32(s.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // 2835 pixels per metre is about 72 per inch (2835 * 0.0254).
    png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(s.width()) * 3);
    for (int y = s.height() - 1; y >= 0; y--) {
        for (int x = 0; x < s.width(); x++) {
            uint32_t v = s.read(x, y);
            // Red goes first: 0x123456 becomes the bytes 0x12, 0x34, 0x56.
            row[size_t(x) * 3] = png_byte(v >> 16);
            row[size_t(x) * 3 + 1] = png_byte(v >> 8);
            row[size_t(x) * 3 + 2] = png_byte(v);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only on closing, so a failed close counts as a failed
    // write.
    return std::fclose(f) == 0;
}

} // namespace qvpm
