/*
 * Benchmarks of the photo module's pixel work (Google Benchmark): our PPM
 * reader core (header, chunks of about 10000 bytes, scaling, the put plan
 * into RGBA pixels) against netpbm's pnm_readpnm on one generated
 * 2048 x 2048 P6 file, their throughput ratio printed first; put and
 * zoomed put, dithering (true colour, palette) in pixels per second at N
 * and 4N; the Base64 sink at N and 10N bytes.  Built when Google
 * Benchmark and netpbm's library are installed; not part of the tests.
 */
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>
#include <chrono>
#include <string>
#include <vector>
extern "C" {
#include <netpbm/pnm.h>
}
#include "langInt.h"
#include "photoInt.h"
#include "qvVtab.h"

#define QV_DEFINE_POINTER(T, ...) const T *T##Ptr;
QV_VTABS(QV_DEFINE_POINTER)
#undef QV_DEFINE_POINTER

/* What photoFormat.cpp reaches of the block interface, unused here. */
const char *Qv_PhotoFormatName(LangInterp *, Arg) { return NULL; }
void Qv_PhotoPutBlock(Qv_PhotoHandle, Qv_PhotoBlock *, int, int, int, int) {}

namespace {

const char *const ppmFile = "/tmp/qv_photo_bench.ppm";
const int side = 2048;

void MakeFile() {
    FILE *f = fopen(ppmFile, "wb");
    fprintf(f, "P6\n%d %d\n255\n", side, side);
    std::vector<unsigned char> row(3 * side);
    for (int y = 0; y < side; y++) {
        for (size_t i = 0; i < row.size(); i++) row[i] = (unsigned char)((i * 37 + y) & 255);
        fwrite(row.data(), 1, row.size(), f);
    }
    fclose(f);
}

int NextByte(void *f) { return getc((FILE *)f); }

/* Our reader: the file's pixels into an RGBA image, as the PPM format
 * stores them through a photo's put. */
void ReadOurs(std::vector<unsigned char> &image) {
    FILE *f = fopen(ppmFile, "rb");
    int w, h, max;
    int type = PhotoPpmParseHeader(NextByte, f, &w, &h, &max);
    int size = type == PPM_COLOR ? 3 : 1;
    long pitch = (long)w * size, chunk = (pitch + 9999) / pitch;
    image.resize((size_t)w * h * 4);
    std::vector<unsigned char> buffer(chunk * pitch);
    for (int y = 0; y < h; y += (int)chunk) {
        int rows = h - y < chunk ? h - y : (int)chunk;
        if (fread(buffer.data(), 1, rows * pitch, f) != (size_t)(rows * pitch)) break;
        if (max != 255) PhotoPpmScale(buffer.data(), rows * pitch, max);
        Qv_PhotoBlock b = {buffer.data(), w, rows, (int)pitch, size, {0, size == 3 ? 1 : 0, size == 3 ? 2 : 0, size}};
        PutPlan plan;
        PhotoMakePlan(&plan, &b, w, rows, 1, 1, 1, 1, 0, 0);
        PhotoStorePlan(image.data(), w, &plan, 0, y, w, rows);
    }
    fclose(f);
}

void ReadNetpbm() {
    FILE *f = fopen(ppmFile, "rb");
    int cols, rows, format;
    xelval maxval;
    xel **pixels = pnm_readpnm(f, &cols, &rows, &maxval, &format);
    pnm_freearray(pixels, rows);
    fclose(f);
}

template <typename F> double Best(F f) {
    double best = 1e30;
    for (int i = 0; i < 5; i++) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (t < best) best = t;
    }
    return best;
}

void BM_PpmReadOurs(benchmark::State &state) {
    std::vector<unsigned char> image;
    for (auto _ : state) ReadOurs(image);
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_PpmReadOurs)->Unit(benchmark::kMillisecond);

void BM_PpmReadNetpbm(benchmark::State &state) {
    for (auto _ : state) ReadNetpbm();
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_PpmReadNetpbm)->Unit(benchmark::kMillisecond);

/* A put of a 64 x 64 block over an N x N area, zoomed by state.range(1). */
void BM_Put(benchmark::State &state) {
    int n = (int)state.range(0), zoom = (int)state.range(1);
    std::vector<unsigned char> block(64 * 64 * 3), image((size_t)n * n * 4);
    for (size_t i = 0; i < block.size(); i++) block[i] = (unsigned char)i;
    Qv_PhotoBlock b = {block.data(), 64, 64, 192, 3, {0, 1, 2, 3}};
    PutPlan plan;
    PhotoMakePlan(&plan, &b, n, n, zoom, zoom, 1, 1, 0, 0);
    for (auto _ : state) {
        PhotoStorePlan(image.data(), n, &plan, 0, 0, n, n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_Put)->Args({512, 1})->Args({1024, 1})->Args({512, 3})->Args({1024, 3});

/* Dithering N x N pixels line by line: true colour (24-bit pixels) or a
 * 7/7/4 palette (8-bit indices). */
void BM_Dither(benchmark::State &state) {
    int n = (int)state.range(0);
    bool palette = state.range(1) != 0;
    std::vector<unsigned char> pixels((size_t)n * n * 4);
    std::vector<signed char> error((size_t)n * n * 3);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = (unsigned char)(i * 53 % 251);
    PhotoImageMaster m{};
    m.width = m.height = n, m.pix24 = pixels.data(), m.flags = PHOTO_COLORED;
    PhotoColorTable t{};
    t.flags = PHOTO_CT_COLOR | (palette ? PHOTO_CT_INDEXED : 0);
    std::vector<unsigned long> map(196);
    for (size_t i = 0; i < map.size(); i++) map[i] = i;
    t.pixelMap = map.data();
    const int counts[3] = {7, 7, 4};
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++) {
            int k = palette ? counts[c] : 32, s = ((k - 1) * i + 127) / 255;
            t.colorQuant[c][i] = (unsigned char)(s * 255 / (k - 1));
            unsigned long v = palette ? (c == 0 ? s * 28 : c == 1 ? s * 4 : s) : (unsigned long)t.colorQuant[c][i] << (16 - 8 * c);
            (c == 0 ? t.redValues : c == 1 ? t.greenValues : t.blueValues)[i] = v;
        }
    PhotoImageInstance inst{};
    inst.masterPtr = &m, inst.error = error.data(), inst.colorTablePtr = &t;
    XImage image{};
    int bpp = palette ? 8 : 24;
    std::vector<unsigned char> row((size_t)n * 3);
    for (auto _ : state)
        for (int y = 0; y < n; y++) PhotoDitherLine(&inst, 0, y, n, 1, &image, row.data(), 0, bpp);
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_Dither)->Args({512, 0})->Args({1024, 0})->Args({512, 1})->Args({1024, 1});

/* ---- the Base64 sink over a stand-in dynamic string ---- */

std::string &TextOf(ZelDynString *ds) {
    if (ds->value == NULL) ds->value = (Arg) new std::string();
    return *(std::string *)ds->value;
}
void SetLength(ZelDynString *ds, int length) { TextOf(ds).resize((size_t)length); }
char *Value(ZelDynString *ds) { return TextOf(ds).data(); }
int Length(ZelDynString *ds) { return (int)TextOf(ds).size(); }

void BM_Base64Sink(benchmark::State &state) {
    static LangVtab lang;
    lang.V_Zel_DynStringSetLength = SetLength;
    lang.V_Zel_DynStringValue = Value;
    lang.V_Zel_DynStringLength = Length;
    LangVtabPtr = &lang;
    std::vector<char> bytes((size_t)state.range(0));
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (char)(i * 7);
    for (auto _ : state) {
        ZelDynString ds = {NULL};
        ImgIoHandle h;
        ImgSinkInit(&ds, &h);
        for (char c : bytes) ImgSinkPutByte((unsigned char)c, &h);
        ImgSinkPutByte(IMG_DONE, &h);
        delete (std::string *)ds.value;
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Base64Sink)->Arg(100000)->Arg(1000000);

} // namespace

int main(int argc, char **argv) {
    pm_init("photo_bench", 0);
    MakeFile();
    std::vector<unsigned char> image;
    double ours = Best([&] { ReadOurs(image); }), theirs = Best(ReadNetpbm);
    printf("PPM read of %d x %d: ours %.1f Mpixel/s, netpbm %.1f Mpixel/s, throughput ratio %.2f\n", side, side,
           side * side / ours / 1e6, side * side / theirs / 1e6, theirs / ours);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    remove(ppmFile);
    return 0;
}
