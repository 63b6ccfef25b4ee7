/*
 * The keyboard over PM with the core's keysym of a key event: which keysym
 * a key code and state stand for under each lock usage and Mode_switch
 * assignment, the modifier information scanned from the port's map, and the
 * key codes of keysyms that only the event generator asks for.
 */
#include <gtest/gtest.h>
#include <string.h>
#include "os2Int.h"
#include "qvKeysym.h"

namespace {

/* A display record as the core keeps it, on a display of its own. */
struct KeyboardFixture : ::testing::Test {
    Display display;
    QvDisplay disp;
    void SetUp() override {
        memset(&display, 0, sizeof display);
        memset(&disp, 0, sizeof disp);
        disp.display = &display;
        // Marked stale so that the first lookup has to scan the modifier map, which
        // AStaleDisplayIsScannedFirst relies on.
        disp.bindInfoStale = 1;
    }
    // The scan fills modKeyCodes with memory the record owns, so each test's record gives it back
    // here.
    void TearDown() override { Zel_MemFree(disp.modKeyCodes); }
    KeySym Keysym(unsigned int keycode, unsigned int state) {
        XEvent e;
        memset(&e, 0, sizeof e);
        e.type = KeyPress;
        e.xkey.display = &display;
        e.xkey.keycode = keycode;
        e.xkey.state = state;
        return KeysymOfEvent(&disp, &e);
    }
};

TEST_F(KeyboardFixture, ScanReadsThePortsModifierMap) {
    ScanKeyboardModifiers(&disp);
    EXPECT_EQ(disp.bindInfoStale, 0);
    EXPECT_EQ(disp.lockUsage, QV_LOCK_CAPS) << "Lock is VK_CAPSLOCK, Caps_Lock";
    EXPECT_EQ(disp.altModMask, (unsigned)Mod4Mask) << "VK_ALT is Alt_L in Mod4";
    EXPECT_EQ(disp.metaModMask, 0u);
    EXPECT_EQ(disp.modeModMask, 0u);
    // The list is compared by index, so the order in which the scan meets the keys counts as well
    // as the set.
    const KeyCode want[] = {VK_SHIFT, VK_CAPSLOCK, VK_CTRL, VK_NUMLOCK, VK_F10, VK_SCRLLOCK, VK_ALT};
    ASSERT_EQ(disp.numModKeyCodes, 7);
    for (int i = 0; i < 7; i++) EXPECT_EQ(disp.modKeyCodes[i], want[i]) << i;
    // A scan that appended to the earlier list would report 14 key codes here instead of 7.
    ScanKeyboardModifiers(&disp);
    EXPECT_EQ(disp.numModKeyCodes, 7) << "a rescan starts afresh";
}

TEST_F(KeyboardFixture, KeysymOfKeyEvents) {
    // Character key codes are 0x100 plus the character, so 0x161 is a and 0x141 is A. The two
    // cases are separate key codes: Lock leaves 0x161 at 0x61 under every lock usage tried, and a
    // capital comes only from 0x141.
    const struct {
        unsigned int keycode, state;
        int lockUsage; /* -1: as scanned */
        unsigned int modeMask;
        KeySym keysym;
        const char *name;
    } cases[] = {
        {0x161, 0, -1, 0, 0x61, "a"},
        {0x141, ShiftMask, -1, 0, 0x41, "PM's A with Shift"},
        {0x131, LockMask, QV_LOCK_CAPS, 0, 0x31, "Caps Lock leaves 1 alone"},
        {0x141, LockMask, QV_LOCK_CAPS, 0, 0x41, "Caps Lock and the key A"},
        {0x161, LockMask, QV_LOCK_CAPS, 0, 0x61, "every column of a key is the same here"},
        {0x161, LockMask, QV_LOCK_SHIFT, 0, 0x61, "Shift Lock"},
        {0x161, LockMask, QV_LOCK_IGNORE, 0, 0x61, "Lock ignored"},
        {VK_F1 + 11, ShiftMask, -1, 0, 0xffc9, "F12 with Shift: its unshifted keysym"},
        {VK_SPACE, Mod1Mask, -1, Mod1Mask, 0x20, "Mode_switch picks the third column"},
        {0x120, 0, -1, 0, 0, "a key code without keysym"},
    };
    for (const auto &c : cases) {
        // Scanning for each case discards the lock usage and Mode_switch mask the previous case
        // forced. It also clears the stale flag, so the lookup does not scan again and overwrite
        // the values set below.
        ScanKeyboardModifiers(&disp);
        // Only a negative entry keeps the scanned usage. The Mode_switch mask has no such marker:
        // 0 is written as it is, which equals what the scan finds with this map.
        if (c.lockUsage >= 0) disp.lockUsage = c.lockUsage;
        disp.modeModMask = c.modeMask;
        EXPECT_EQ(Keysym(c.keycode, c.state), c.keysym) << c.name;
    }
}

TEST_F(KeyboardFixture, AStaleDisplayIsScannedFirst) {
    // No scan is called first, so the right keysym and mask can only come from the lookup noticing
    // the flag set in SetUp.
    EXPECT_EQ(Keysym(0x161, 0), 0x61u);
    EXPECT_EQ(disp.bindInfoStale, 0);
    EXPECT_EQ(disp.altModMask, (unsigned)Mod4Mask);
}

TEST(Keyboard, KeycodesOfKeysyms) {
    const struct {
        KeySym keysym;
        KeyCode keycode;
        const char *name;
    } cases[] = {
        {0x20, 0x120, "space: a character key"}, {0x61, 0x161, "a"},     {0xff, 0x1ff, "ydiaeresis"},
        {0xff0d, VK_NEWLINE, "Return maps back to VK_NEWLINE"},           {0xffc9, VK_F1 + 11, "F12"},
        {0xffff, VK_DELETE, "Delete"},           {0xff69, VK_BREAK, "Cancel"}, {0x1f, 0, "below the characters"},
        {0xffe7, 0, "Meta_L: no key here"},      {0x12345, 0, "no keysym"},
    };
    // Character keysyms gain 0x100, as 0xff becomes 0x1ff, while function keys go to their VK
    // codes. A keysym without a key gives 0. The display is NULL because the mapping needs none.
    for (const auto &c : cases) EXPECT_EQ(XKeysymToKeycode(NULL, c.keysym), c.keycode) << c.name;
    // The round trip is deliberately not symmetric: 0x20 becomes 0x120, and 0x120 has no keysym,
    // as the last case of KeysymOfKeyEvents also shows.
    EXPECT_EQ(XKeycodeToKeysym(NULL, XKeysymToKeycode(NULL, 0x20), 0), 0u)
        << "space's character key code is below the Latin-1 range";
}

TEST(Keyboard, TheEmulationHasNoKeysymNames) {
    EXPECT_EQ(XStringToKeysym("Return"), 0u);
    EXPECT_EQ(XKeysymToString(0xff0d), nullptr);
    // The same keysym has a key code but no name in the emulation, so callers that need names must
    // go through the core's table.
    EXPECT_EQ(QvStringToKeysym("Return"), 0xff0du) << "the core's own table answers";
}

} // namespace
