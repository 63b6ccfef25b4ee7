/*
** pmViewKeys.cpp: what an X keysym means as PM keyboard input.  Keys PM
** names get their virtual key (with the character PM gives them, as for
** Return or Tab); the Latin-1 keysyms are their own characters; the keypad
** gives its characters.  Anything else has no PM meaning and is dropped.
*/
#include "pmView.h"

#include "qvpm.h"

namespace qvpm {

namespace {

struct KeyRow {
    uint32_t keysym;
    unsigned short vk, ch;
};

const KeyRow kKeys[] = {
    {0xff08, VK_BACKSPACE, 0x08}, {0xff09, VK_TAB, 0x09},      {0xfe20, VK_BACKTAB, 0},
    {0xff0b, VK_CLEAR, 0},        {0xff0d, VK_NEWLINE, 0x0d},  {0xff8d, VK_ENTER, 0x0d},
    {0xff13, VK_PAUSE, 0},        {0xff14, VK_SCRLLOCK, 0},    {0xff15, VK_SYSRQ, 0},
    {0xff1b, VK_ESC, 0x1b},       {0xff50, VK_HOME, 0},        {0xff51, VK_LEFT, 0},
    {0xff52, VK_UP, 0},           {0xff53, VK_RIGHT, 0},       {0xff54, VK_DOWN, 0},
    {0xff55, VK_PAGEUP, 0},       {0xff56, VK_PAGEDOWN, 0},    {0xff57, VK_END, 0},
    {0xff61, VK_PRINTSCRN, 0},    {0xff63, VK_INSERT, 0},      {0xff69, VK_BREAK, 0},
    {0xff7f, VK_NUMLOCK, 0},      {0xffff, VK_DELETE, 0},      {0xffe1, VK_SHIFT, 0},
    {0xffe2, VK_SHIFT, 0},        {0xffe3, VK_CTRL, 0},        {0xffe4, VK_CTRL, 0},
    {0xffe5, VK_CAPSLOCK, 0},     {0xffe9, VK_ALT, 0},         {0xffe7, VK_ALT, 0},
    {0xffea, VK_ALTGRAF, 0},      {0xfe03, VK_ALTGRAF, 0},     {0x0020, VK_SPACE, 0x20},
    {0xff80, VK_SPACE, 0x20},     {0xff95, VK_HOME, 0},        {0xff96, VK_LEFT, 0},
    {0xff97, VK_UP, 0},           {0xff98, VK_RIGHT, 0},       {0xff99, VK_DOWN, 0},
    {0xff9a, VK_PAGEUP, 0},       {0xff9b, VK_PAGEDOWN, 0},    {0xff9c, VK_END, 0},
    {0xff9e, VK_INSERT, 0},       {0xff9f, VK_DELETE, 0},
};

} // namespace

bool keysymToPm(uint32_t keysym, unsigned short &vk, unsigned short &ch) {
    vk = ch = 0;
    for (const KeyRow &k : kKeys)
        if (k.keysym == keysym) {
            vk = k.vk;
            ch = k.ch;
            return true;
        }
    if (keysym >= 0xffbe && keysym <= 0xffd5) { /* F1 to F24 */
        vk = (unsigned short)(VK_F1 + (keysym - 0xffbe));
        return true;
    }
    if ((keysym >= 0x21 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) {
        ch = (unsigned short)keysym;
        return true;
    }
    if (keysym >= 0xffaa && keysym <= 0xffb9) { /* keypad * + , - . / 0-9 */
        ch = (unsigned short)(keysym - 0xff80);
        return true;
    }
    if (keysym == 0xffbd) { /* keypad = */
        ch = '=';
        return true;
    }
    return false;
}

} // namespace qvpm
