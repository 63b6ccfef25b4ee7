/*
 * The reader of X bitmap text and XReadBitmapFile: sizes, hot spots and
 * bytes in every number base, the word rules, the obsolete X10 form, the
 * format errors with their messages, the size checks, and files that
 * cannot be read; then the shared bitmap cache over it, with the bits it
 * keeps of a bitmap read from a file.  The few Lang procedures and the
 * Xlib calls the units use are stood in for here: channels are C streams,
 * the result a string, and a pixmap the copy of its bits.
 */
#include <gtest/gtest.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "panicThrows.h"
#include "qvBorder.h"
#include "qvDraw.h"
#include "qvWindow.h"

namespace {
// Shared by all tests and by the Lang functions below, so a test that checks a message must clear
// or set it first.
std::string result;               // the stand-in interpreter result
std::vector<std::string> pixmaps; // the bits of every pixmap made
// Only an opaque non-null handle: the functions below ignore it and write to result directly.
// Nothing may read it as a real interpreter.
LangInterp *const interp = (LangInterp *)&result;
} // namespace

// A failed fopen gives NULL and leaves the reason in errno, where Zel_ErrnoMessage picks it up.
extern "C" Zel_Channel Zel_ChannelOpen(LangInterp *, const char *path, const char *mode, int) {
    return fopen(path, mode);
}
extern "C" int Zel_ChannelRead(Zel_Channel channel, char *buffer, int count) {
    return (int)fread(buffer, 1, (size_t)count, channel);
}
extern "C" int Zel_ChannelClose(LangInterp *, Zel_Channel channel) { return fclose(channel); }
extern "C" int Zel_InterpIsSafe(LangInterp *) { return 0; }
// Returns the argument itself without filling the dynamic string, which is why freeing that string
// does nothing here.
extern "C" char *LangTranslateFileName(LangInterp *, const char *name, ZelDynString *) { return (char *)name; }
extern "C" void Zel_DynStringFree(ZelDynString *) {}
extern "C" const char *Zel_ErrnoMessage(LangInterp *) { return strerror(errno); }
extern "C" void Zel_ResetResult(LangInterp *) { result.clear(); }
// The arguments must be C strings ended by a NULL pointer; without it va_arg would run past the
// list.
extern "C" int Zel_AppendToResult(LangInterp *in, ...) {
    va_list ap;
    va_start(ap, in);
    const char *text;
    while ((text = va_arg(ap, const char *)) != NULL) result += text;
    va_end(ap);
    return 0;
}
std::vector<Pixmap> freedPixmaps; // every pixmap given back, in order
extern "C" void Qv_FreePixmap(Display *, Pixmap pixmap) { freedPixmaps.push_back(pixmap); }
// Rows are padded to whole bytes: 9 by 2 pixels take (9 + 7) / 8 * 2 = 4 bytes. The handle is the
// new count, so it starts at 1, differs from None, and finds its bits at index handle - 1. Entries
// are never removed, so no handle is given out twice.
extern "C" Pixmap XCreateBitmapFromData(Display *, Drawable, const char *data, unsigned int width,
                                        unsigned int height) {
    pixmaps.emplace_back(data, (width + 7) / 8 * height);
    return (Pixmap)pixmaps.size();
}

namespace {

// The sizes start at -2 so that a value left alone differs from -1, which the reader gives for a
// hot spot that is not there.
struct Read {
    std::string bits; // empty when the read failed
    int width = -2, height = -2, hotX = -2, hotY = -2;
};

// Clears the old message, reads from text rather than a file, and copies the bits before freeing
// the caller-owned buffer. The copy takes its length from the sizes, as bitmap data may hold zero
// bytes.
Read FromText(const char *text, LangInterp *in = interp) {
    Read r;
    result.clear();
    char *bits = QvGetBitmapData(in, text, NULL, &r.width, &r.height, &r.hotX, &r.hotY);
    if (bits != NULL) {
        r.bits.assign(bits, (size_t)(r.width + 7) / 8 * (size_t)r.height);
        Zel_MemFree(bits);
    }
    return r;
}

TEST(BitmapData, SizesHotSpotAndBytes) {
    Read r = FromText("#define a_width 8\n#define a_height 1\nstatic char a_bits[] = { 0x0f };\n");
    EXPECT_EQ(r.bits, "\x0f");
    EXPECT_EQ(r.width, 8);
    EXPECT_EQ(r.height, 1);
    EXPECT_EQ(r.hotX, -1) << "no hot spot";
    EXPECT_EQ(r.hotY, -1);
    // 012 is octal for 10, so each row takes 2 bytes and the two rows need exactly the four
    // numbers given. 0377 is 255, and 0x104 keeps only its low byte, 4.
    r = FromText("#define b_width 012 #define b_height 0x2 #define b_x_hot 3 #define b_y_hot 1\n"
                 "char b[] = { 0x01,2, 0377 , 0x104 };");
    EXPECT_EQ(r.width, 10) << "octal";
    EXPECT_EQ(r.height, 2) << "hexadecimal";
    EXPECT_EQ(r.hotX, 3);
    EXPECT_EQ(r.hotY, 1);
    EXPECT_EQ(r.bits, std::string("\x01\x02\xff\x04", 4)) << "commas separate; bytes are truncated";
    // The #define words are not required; the reader goes by the endings _width and _height and by
    // the word char.
    r = FromText("_width 3 _height 1 char { 5 }");
    EXPECT_EQ(r.width, 3) << "a word that is the ending alone";
    EXPECT_EQ(r.bits, "\x05");
    r = FromText("#define c_width 8\n#define c_height 1\nchar c[] = { 0x0fgarbage };");
    EXPECT_EQ(r.bits, "\x0f") << "a byte needs only to start with a number";
}

TEST(BitmapData, FormatErrors) {
    // Each text breaks one rule, and all give the same message. 16 by 2 needs 4 bytes but has 3;
    // 32767 by 32767 has sides within the limit but would need 4096 * 32767 bytes, about 134
    // million.
    static const char *const bad[] = {
        "#define a_width 8\n#define a_height 1\nstatic char",      // ends before the brace
        "#define a_width 8\n#define a_height 1\nchar a[] = {0x0f};", // the brace must stand alone
        "#define a_width 8x\n#define a_height 1\nchar a[] = { 1 };", // trailing characters
        "#define a_width\n",                                        // no value
        "#define a_height 1\nchar a[] = { 1 };",                    // no width
        "#define a_width -8\n#define a_height 1\nchar a[] = { 1 };",
        "#define a_width 16\n#define a_height 2\nchar a[] = { 1, 2, 3 };", // too few bytes
        "#define a_width 8\n#define a_height 1\nchar a[] = { zz };",
        "#define a_width 40000\n#define a_height 1\nchar a[] = { 1 };",  // wider than X allows
        "#define a_width 32767\n#define a_height 32767\nchar a[] = { 1 };", // more bytes than is sane
        "#define a_width 99999999999\n#define a_height 1\nchar a[] = { 1 };",
        "",
    };
    for (const char *text : bad) {
        Read r = FromText(text);
        EXPECT_TRUE(r.bits.empty()) << text;
        EXPECT_EQ(result, "format error in bitmap data") << text;
    }
    // Tests both sides of the word limit: 101 characters fail, 100 pass.
    std::string longWord = "#define a_width 8\n#define a_height 1\nchar " + std::string(101, 'x') + " = { 1 };";
    FromText(longWord.c_str());
    EXPECT_EQ(result, "format error in bitmap data") << "a word of 101 characters";
    longWord = "#define a_width 8\n#define a_height 1\nchar " + std::string(100, 'x') + " = { 1 };";
    EXPECT_EQ(FromText(longWord.c_str()).bits, "\x01") << "100 characters are allowed";
}

TEST(BitmapData, ObsoleteX10Form) {
    Read r = FromText("#define a_width 16\n#define a_height 1\nstatic short a_bits[] = { 0x0f0f };");
    EXPECT_TRUE(r.bits.empty());
    EXPECT_EQ(result, "format error in bitmap data; looks like it's an obsolete X10 bitmap file");
}

TEST(BitmapData, NoInterpreterNoMessage) {
    // Zel_ResetResult here ignores its interpreter, so even a call with NULL would wipe this text
    // and show up. The output pointers may be NULL as well.
    result = "untouched";
    char *bits = QvGetBitmapData(NULL, "nothing here", NULL, NULL, NULL, NULL, NULL);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(result, "untouched");
}

TEST(BitmapData, Files) {
    char path[] = "/tmp/qvBitmapTestXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char text[] = "#define f_width 9\n#define f_height 2\n#define f_x_hot 2\n#define f_y_hot 0\n"
                        "static char f_bits[] = {\n 0xff, 0x01, 0x00, 0x01 };\n";
    // The terminating NUL is left out of the file, so the reader must end the text by the count it
    // read.
    ASSERT_EQ(write(fd, text, sizeof text - 1), (ssize_t)(sizeof text - 1));
    close(fd);
    int w = 0, h = 0, hx = 0, hy = 0;
    char *bits = QvGetBitmapData(interp, NULL, path, &w, &h, &hx, &hy);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(std::string(bits, 4), std::string("\xff\x01\x00\x01", 4));
    Zel_MemFree(bits);

    // The 99s show which outputs were written. The NULL display works because
    // XCreateBitmapFromData above does not use it.
    unsigned int uw = 99, uh = 99;
    Pixmap bitmap = None;
    int x = 99, y = 99;
    ASSERT_EQ(XReadBitmapFile(NULL, None, path, &uw, &uh, &bitmap, &x, &y), BitmapSuccess);
    EXPECT_EQ(uw, 9u);
    EXPECT_EQ(uh, 2u);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(pixmaps.at(bitmap - 1), std::string("\xff\x01\x00\x01", 4)) << "the pixmap of the bits";
    unlink(path);

    // With the file gone, fopen sets ENOENT and its text ends the message. XReadBitmapFile reports
    // the same failure as BitmapFileInvalid, not BitmapOpenFailed.
    result.clear();
    EXPECT_EQ(QvGetBitmapData(interp, NULL, path, &w, &h, &hx, &hy), nullptr);
    EXPECT_EQ(result, std::string("couldn't read bitmap file \"") + path + "\": " + strerror(ENOENT));
    uw = 99;
    EXPECT_EQ(XReadBitmapFile(NULL, None, path, &uw, &uh, &bitmap, &x, &y), BitmapFileInvalid);
    EXPECT_EQ(uw, 99u) << "outputs untouched";
}

// A window of a one-screen display for the cache.
struct CacheWindow {
    // The display points at this object's own screen and the window at its display, so a copy
    // would still point into the original; use it in place.
    Screen screen{};
    Display display{};
    QvWindow win{};
    CacheWindow() {
        display.nscreens = 1;
        display.screens = &screen;
        win.display = &display;
        win.screenNum = 0;
    }
};

// Writes an X bitmap file of one row of 8 pixels holding the byte.
void WriteOneByteFile(const char *path, const char *byte) {
    // Mode "w" replaces the old contents, which lets a test change the file between uses. A failed
    // ASSERT returns from this helper only, and the calling test runs on.
    FILE *f = fopen(path, "w");
    ASSERT_NE(f, nullptr);
    fprintf(f, "#define b_width 8\n#define b_height 1\nstatic char b_bits[] = { %s };\n", byte);
    fclose(f);
}

TEST(BitmapCache, FileBitsLiveAsLongAsTheBitmap) {
    CacheWindow w;
    char path[] = "/tmp/qvBitmapCacheXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    WriteOneByteFile(path, "0x0f");
    // The leading @ makes the name a file path. Interning gives equal strings one pointer, so the
    // name can serve as a key.
    Qv_Uid name = Qv_InternString((std::string("@") + path).c_str());
    Pixmap first = Qv_GetBitmap(interp, &w.win, name);
    ASSERT_NE(first, None);
    EXPECT_EQ(Qv_GetBitmap(interp, &w.win, name), first) << "one pixmap for one name";
    int width = 0, height = 0;
    const char *bits = Qv_BitmapBits(&w.display, first, &width, &height);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(std::string(bits, 1), "\x0f");
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 1);
    // The list is shared by all tests, so the frees are counted from here. Two gets above need two
    // frees.
    size_t freed = freedPixmaps.size();
    Qv_FreeBitmap(&w.display, first);
    EXPECT_EQ(freedPixmaps.size(), freed) << "the other reference keeps it";
    EXPECT_EQ(Qv_BitmapBits(&w.display, first, &width, &height)[0], '\x0f') << "... with its bits";
    Qv_FreeBitmap(&w.display, first);
    ASSERT_EQ(freedPixmaps.size(), freed + 1);
    EXPECT_EQ(freedPixmaps.back(), first) << "the last reference frees pixmap and bits (the leak check sees the bits)";

    // The file changes only after the last reference is gone; while one was held, the same name
    // would have returned the cached pixmap with the old bits.
    WriteOneByteFile(path, "0xf0");
    Pixmap again = Qv_GetBitmap(interp, &w.win, name);
    ASSERT_NE(again, None);
    EXPECT_EQ(Qv_BitmapBits(&w.display, again, &width, &height)[0], '\xf0') << "a new use reads the file again";
    Qv_FreeBitmap(&w.display, again);
    unlink(path);
    // No cached entry is left and the file is deleted, so the lookup has to read and fails.
    result.clear();
    EXPECT_EQ(Qv_GetBitmap(interp, &w.win, name), None);
    EXPECT_EQ(result, std::string("error reading bitmap file \"") + path + "\"");
}

TEST(BitmapCache, DefinedBitsAreThePatternItself) {
    CacheWindow w;
    // Static, because the cache keeps the pointer and not a copy. Two pixels wide and two high
    // take one byte per row.
    static const char pattern[] = {0x01, 0x02};
    ASSERT_EQ(Qv_DefineBitmap(interp, Qv_InternString("cacheTestPattern"), pattern, 2, 2), ZEL_OK);
    Pixmap bitmap = Qv_GetBitmap(interp, &w.win, Qv_InternString("cacheTestPattern"));
    ASSERT_NE(bitmap, None);
    int width = 0, height = 0;
    // Both sides are char pointers, so this compares addresses and not contents.
    EXPECT_EQ(Qv_BitmapBits(&w.display, bitmap, &width, &height), pattern);
    EXPECT_EQ(width * 10 + height, 22);
    Qv_FreeBitmap(&w.display, bitmap);
    // The only reference was just freed, so the handle is unknown and the lookup panics, which
    // arrives here as a PanicError.
    EXPECT_THROW(Qv_BitmapBits(&w.display, bitmap, &width, &height), PanicError) << "an unknown bitmap";
}

} // namespace
