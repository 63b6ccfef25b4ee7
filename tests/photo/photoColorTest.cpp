/*
 * Photo colour tables over a stand-in colormap: filling a palette, shrinking
 * it until the colormap can give its colours, black and white when nothing
 * is left, taking back the colours of a table no instance uses, and the
 * disposal at idle time that gives colours and colormap references back.
 * The unit (ext/Photo/photoColor.cpp) reaches the core through the tables;
 * here they hold the Perl-free runtime and a colormap of a given number of
 * free cells.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <set>
#include "panicThrows.h"
#include "photoInt.h"
#include "qvVtab.h"

// Acquires and releases colour tables against a fake colormap whose whole state is one global
// array of cells, so that a test can count exactly which cells a table took and gave back. The
// fixture routes the unit's calls to the fakes and to the runtime's own memory, hash and idle
// functions. A test may first occupy some cells, then builds instances, acquires their tables and
// checks them. Releasing the last use leaves a disposal pending, so cells and colormap references
// are checked for return only after the idle queue has been run.
#define QV_DEFINE_POINTER(T, ...) const T *T##Ptr;
// Expands to one global pointer for each table in the list; they are null until SetUp points four
// of them at the fixture's members.
QV_VTABS(QV_DEFINE_POINTER)
#undef QV_DEFINE_POINTER

namespace {

/* The stand-in colormap: 256 cells, the first `taken` of them in use. */
struct Cells {
    bool used[256];
    int preserved; // colormap references held
} cells;

// Hands out the lowest free cell and ignores the colour asked for, so equal requests get separate
// cells and the number of used cells equals the number of successful calls. With no cell free it
// returns 0 and leaves the pixel as it was.
Status FakeAllocColor(Display *, Colormap, XColor *c) {
    for (int i = 0; i < 256; i++)
        if (!cells.used[i]) {
            cells.used[i] = true;
            c->pixel = (unsigned long)i;
            return 1;
        }
    return 0;
}
// Pixels index the array directly, so they must be values that FakeAllocColor gave out (0 to 255).
int FakeFreeColors(Display *, Colormap, unsigned long *pixels, int count, unsigned long) {
    for (int i = 0; i < count; i++) cells.used[pixels[i]] = false;
    return 0;
}
void FakePreserve(Display *, Colormap) { cells.preserved++; }
void FakeFree(Display *, Colormap) { cells.preserved--; }
int FakePutImage(unsigned long *, int, Display *, Drawable, GC, XImage *, int, int, int, int, unsigned, unsigned) {
    return 1;
}

int FreeCells() {
    int n = 0;
    for (bool u : cells.used) n += !u;
    return n;
}

class ColorTable : public ::testing::Test {
  protected:
    LangVtab lang{};
    QvVtab qv{};
    XlibVtab xlib{};
    QvintVtab qvint{};
    // Entries not set here stay null because the tables are value-initialised, so a further core
    // function called by the unit needs its entry added here.
    void SetUp() override {
        lang.V_Zel_MemAlloc = Zel_MemAlloc;
        lang.V_Zel_MemFree = Zel_MemFree;
        lang.V_Zel_InitHashTable = Zel_InitHashTable;
        lang.V_Zel_DeleteHashEntry = Zel_DeleteHashEntry;
        lang.V_Zel_FirstHashEntry = Zel_FirstHashEntry;
        lang.V_Zel_NextHashEntry = Zel_NextHashEntry;
        lang.V_Zel_DoWhenIdle = Zel_DoWhenIdle;
        lang.V_Zel_CancelIdleCall = Zel_CancelIdleCall;
        lang.V_Zel_Panic = Zel_Panic;
        qv.V_Qv_PreserveColormap = FakePreserve;
        qv.V_Qv_FreeColormap = FakeFree;
        xlib.V_XAllocColor = FakeAllocColor;
        xlib.V_XFreeColors = FakeFreeColors;
        qvint.V_QvPutImage = FakePutImage;
        LangVtabPtr = &lang, QvVtabPtr = &qv, XlibVtabPtr = &xlib, QvintVtabPtr = &qvint;
        memset(&cells, 0, sizeof cells);
    }
    // Pending disposals call through tables that are members of this fixture, so they must run
    // before it is destroyed; left queued, they would also fire in a later test and upset its cell
    // counts.
    void TearDown() override { Idle(); }
    // ZEL_DONT_WAIT makes the call return 0 once nothing is queued, which ends the loop instead of
    // blocking.
    static void Idle() { while (Zel_DoOneEvent(ZEL_IDLE_EVENTS | ZEL_DONT_WAIT)) {} }
    static void Take(int n) {
        for (int i = 0; i < n; i++) cells.used[i] = true;
    }

    /* An instance of a depth-8 pseudo-colour visual with a palette. */
    static PhotoImageInstance Instance(const char *palette, Colormap colormap = 1) {
        PhotoImageInstance inst;
        memset(&inst, 0, sizeof inst);
        // Only a non-null marker: the fakes ignore the display, and it must not be dereferenced.
        inst.display = (Display *)8;
        inst.colormap = colormap;
        inst.gamma = 1.0;
        inst.palette = palette;
        inst.visualInfo.c_class = PseudoColor;
        inst.visualInfo.depth = 8;
        return inst;
    }
};

TEST_F(ColorTable, AnEmptyColormapGivesThePaletteItsColours) {
    PhotoImageInstance inst = Instance("7/7/4");
    PhotoColorTableAcquire(&inst);
    PhotoColorTable *t = inst.colorTablePtr;
    EXPECT_EQ(t->numColors, 196);
    EXPECT_EQ(t->flags, PHOTO_CT_COLOR | PHOTO_CT_INDEXED);
    // 7 * 7 * 4 = 196 cells are taken, and 256 - 196 = 60 remain.
    EXPECT_EQ(FreeCells(), 60);
    std::set<unsigned long> pixels(t->pixelMap, t->pixelMap + t->numColors);
    EXPECT_EQ(pixels.size(), 196u) << "one cell a colour";
    // Red is the most significant digit of the index, so shade 6 of 0 to 6 counts 6 * (7 * 4) =
    // 168.
    EXPECT_EQ(t->redValues[255], 6u * 7 * 4) << "the top red shade, as an index";
    // Four blue shades lie at 0, 85, 170 and 255; 200 is 30 away from 170 but 55 from 255.
    EXPECT_EQ(t->colorQuant[2][200], 170) << "blue 200 quantised to the shade 170";
    PhotoColorTableRelease(t);
}

TEST_F(ColorTable, APartlyFullColormapShrinksThePalette) {
    Take(150);
    PhotoImageInstance inst = Instance("7/7/4");
    PhotoColorTableAcquire(&inst);
    // With 106 cells free, 196 colours do not fit; 7 becomes 23 / 4 = 5 and 4 becomes 14 / 4 = 3,
    // and the resulting 75 do.
    EXPECT_EQ(inst.colorTablePtr->numColors, 5 * 5 * 3) << "7/7/4 takes (3n + 2) / 4 of each count";
    EXPECT_EQ(FreeCells(), 256 - 150 - 75) << "the colours of the failed palette were given back";
    PhotoColorTableRelease(inst.colorTablePtr);
}

TEST_F(ColorTable, AFullColormapIsShownInBlackAndWhite) {
    Take(256);
    int before = cells.preserved;
    PhotoImageInstance inst = Instance("7/7/4");
    PhotoColorTableAcquire(&inst);
    EXPECT_EQ(inst.colorTablePtr->flags, PHOTO_CT_MONO);
    EXPECT_EQ(inst.colorTablePtr->numColors, 0);
    PhotoColorTableRelease(inst.colorTablePtr);
    Idle();
    EXPECT_EQ(cells.preserved, before) << "the disposal gives the colormap reference back, colours or not";
}

TEST_F(ColorTable, TablesNoInstanceUsesGiveTheirColoursToOthers) {
    PhotoImageInstance unused = Instance("7/7/4");
    PhotoColorTableAcquire(&unused);
    // Only the live count drops; the table has not been released, so it stays allocated and the
    // checks below may still read it.
    unused.colorTablePtr->liveRefCount--; // its instance is no longer in use
    PhotoImageInstance other = Instance("6/6/6");
    PhotoColorTableAcquire(&other);
    // Only 60 cells are free at this point, so 216 colours fit only once the 196 of the unused
    // table are back.
    EXPECT_EQ(other.colorTablePtr->numColors, 216) << "216 colours, more than were free";
    EXPECT_EQ(unused.colorTablePtr->numColors, 0) << "taken from the unused table";
    EXPECT_EQ(unused.colorTablePtr->pixelMap, nullptr);
    PhotoImageInstance again = Instance("7/7/4");
    PhotoColorTableAcquire(&again);
    EXPECT_EQ(again.colorTablePtr, unused.colorTablePtr) << "the emptied table stays registered";
    EXPECT_GT(again.colorTablePtr->numColors, 0) << "and is filled again when next acquired";
    // The other table is live and keeps its 216 cells, which leaves 40 for this one.
    EXPECT_LT(again.colorTablePtr->numColors, 196) << "with what is left";
    // Both instances point to the same table, which is released twice to match its two
    // acquisitions.
    PhotoColorTableRelease(unused.colorTablePtr);
    PhotoColorTableRelease(again.colorTablePtr);
    PhotoColorTableRelease(other.colorTablePtr);
    Idle();
    EXPECT_EQ(FreeCells(), 256) << "at idle time every colour goes back";
    EXPECT_EQ(cells.preserved, 0) << "and every colormap reference";
}

TEST_F(ColorTable, ATableReleasedAndAcquiredBeforeIdleIsKept) {
    PhotoImageInstance inst = Instance("2/2/2");
    PhotoColorTableAcquire(&inst);
    PhotoColorTable *t = inst.colorTablePtr;
    PhotoColorTableRelease(t);
    EXPECT_TRUE(t->flags & PHOTO_CT_DISPOSING);
    PhotoColorTableAcquire(&inst);
    EXPECT_EQ(inst.colorTablePtr, t);
    EXPECT_FALSE(t->flags & PHOTO_CT_DISPOSING);
    Idle();
    // The 2/2/2 palette holds 8 cells, and 256 - 8 = 248 shows that they are still allocated after
    // the idle queue ran.
    EXPECT_EQ(FreeCells(), 248) << "the pending disposal was cancelled";
    PhotoColorTableRelease(t);
}

TEST_F(ColorTable, KeysDifferInEveryWord) {
    // Instance a differs from b only in its colormap and from c only in its gamma, so each check
    // isolates one part of the key.
    PhotoImageInstance a = Instance("2/2/2", 1), b = Instance("2/2/2", 2), c = Instance("2/2/2", 1);
    c.gamma = 2.0;
    for (PhotoImageInstance *i : {&a, &b, &c}) PhotoColorTableAcquire(i);
    EXPECT_NE(a.colorTablePtr, b.colorTablePtr) << "colormaps";
    EXPECT_NE(a.colorTablePtr, c.colorTablePtr) << "gammas";
    for (PhotoImageInstance *i : {&a, &b, &c}) PhotoColorTableRelease(i->colorTablePtr);
}

// A depth of 3 gives 8 colours, enough for 2 * 2 * 2 or 8 greys but not for 4 * 4 * 4 = 64. On the
// true-colour visual each 8-bit mask allows 256 shades a channel. A single grey shade, colour
// counts on a grey visual, two or four counts, a non-number and an empty palette are all refused.
TEST_F(ColorTable, PalettesThatFitAVisual) {
    XVisualInfo pseudo3{}, grey8{}, trueColor{};
    pseudo3.c_class = PseudoColor, pseudo3.depth = 3;
    grey8.c_class = GrayScale, grey8.depth = 8;
    trueColor.c_class = TrueColor, trueColor.depth = 24;
    trueColor.red_mask = 0xff0000, trueColor.green_mask = 0xff00, trueColor.blue_mask = 0xff;
    const struct {
        const XVisualInfo *v;
        const char *palette;
        int fits;
    } cases[] = {
        {&pseudo3, "2/2/2", 1}, {&pseudo3, "4/4/4", 0}, {&pseudo3, "8", 1},      {&pseudo3, "1", 0},
        {&grey8, "256", 1},     {&grey8, "2/2/2", 0},   {&trueColor, "300", 0},  {&trueColor, "256/256/256", 1},
        {&trueColor, "2/2", 0}, {&trueColor, "2/2/2/2", 0}, {&trueColor, "2/x/2", 0}, {&trueColor, "", 0},
    };
    for (const auto &c : cases) EXPECT_EQ(PhotoPaletteFits(c.v, c.palette), c.fits) << c.palette;
}

} // namespace
