/*
 * Colour texts of the emulation: the X colour names (our copy of
 * the X11 colour database, os2ColorNames.inc), the names of the PM system
 * colours, read from PM once at the first lookup, and the hexadecimal "#"
 * forms.  Names match without regard to case; blanks count.  Every colour
 * produced here has 8-bit components times 256 and the pixel 0x00RRGGBB.
 */
#include <ctype.h>
#include <string.h>
#include "os2Color.h"

/* One named colour. */
typedef struct OS2ColorNameRow {
    unsigned char red, green, blue, zero;
    const char *name;
} OS2ColorNameRow;

static const OS2ColorNameRow OS2ColorNameTable[] = {
#include "os2ColorNames.inc"
    {0, 0, 0, 0, NULL},
};

/* The PM system colours by name, and the rows their values are read into. */
static const struct {
    const char *name;
    LONG index;
} OS2SystemColorTable[] = {
    {"SystemActiveBorder", SYSCLR_ACTIVEBORDER},
    {"SystemActiveCaption", SYSCLR_ACTIVETITLE},
    {"SystemAppWorkspace", SYSCLR_APPWORKSPACE},
    {"SystemBackground", SYSCLR_BACKGROUND},
    {"SystemButtonFace", SYSCLR_BUTTONMIDDLE},
    {"SystemButtonHighlight", SYSCLR_BUTTONLIGHT},
    {"SystemButtonShadow", SYSCLR_BUTTONDARK},
    {"SystemButtonText", SYSCLR_MENUTEXT},
    {"SystemCaptionText", SYSCLR_TITLETEXT},
    {"SystemDisabledText", SYSCLR_MENUDISABLEDTEXT},
    {"SystemHighlight", SYSCLR_HILITEBACKGROUND},
    {"SystemHighlightText", SYSCLR_HILITEFOREGROUND},
    {"SystemInactiveBorder", SYSCLR_INACTIVEBORDER},
    {"SystemInactiveCaption", SYSCLR_INACTIVETITLE},
    {"SystemInactiveCaptionText", SYSCLR_INACTIVETITLETEXTBGND},
    {"SystemMenu", SYSCLR_MENU},
    {"SystemMenuText", SYSCLR_MENUTEXT},
    {"SystemScrollbar", SYSCLR_SCROLLBAR},
    {"SystemWindow", SYSCLR_WINDOW},
    {"SystemWindowFrame", SYSCLR_WINDOWFRAME},
    {"SystemWindowText", SYSCLR_WINDOWTEXT},
};
#define SYSTEM_COLOR_COUNT (sizeof OS2SystemColorTable / sizeof OS2SystemColorTable[0])
static OS2ColorNameRow systemColorValues[SYSTEM_COLOR_COUNT];

#define NAME_KEY_LENGTH 32 /* names are told apart by their first 32 characters */

static Zel_HashTable nameIndex; /* lower-cased name -> row */
static int nameIndexReady = 0;

/* The index key of a name: its first 32 characters in lower case. */
static void NameKey(const char *name, char key[NAME_KEY_LENGTH + 1]) {
    int i = 0;
    for (; i < NAME_KEY_LENGTH && name[i] != '\0'; i++) key[i] = (char)tolower((unsigned char)name[i]);
    key[i] = '\0';
}

static void EnterName(const OS2ColorNameRow *row) {
    char key[NAME_KEY_LENGTH + 1];
    int isNew;
    NameKey(row->name, key);
    Zel_HashEntry *entry = Zel_CreateHashEntry(&nameIndex, key, &isNew);
    Zel_SetHashValue(entry, row);
}

/* Reads the current PM values of the system colours into their rows. */
static void OS2RefreshSystemColors(void) {
    for (size_t i = 0; i < SYSTEM_COLOR_COUNT; i++) {
        ULONG rgb = (ULONG)WinQuerySysColor(HWND_DESKTOP, OS2SystemColorTable[i].index, 0);
        systemColorValues[i].red = (unsigned char)(rgb >> 16);
        systemColorValues[i].green = (unsigned char)(rgb >> 8);
        systemColorValues[i].blue = (unsigned char)rgb;
        systemColorValues[i].zero = 0;
        systemColorValues[i].name = OS2SystemColorTable[i].name;
    }
}

/* Builds the name index once per process; the system colours keep the
 * values PM has now. */
static void OS2InitColorNames(void) {
    if (nameIndexReady) return;
    nameIndexReady = 1;
    Zel_InitHashTable(&nameIndex, ZEL_STRING_KEYS);
    for (const OS2ColorNameRow *row = OS2ColorNameTable; row->name != NULL; row++) EnterName(row);
    OS2RefreshSystemColors();
    for (size_t i = 0; i < SYSTEM_COLOR_COUNT; i++) EnterName(&systemColorValues[i]);
}

/* Sets pixel and components from 8-bit components. */
static void SetColor(XColor *colorPtr, unsigned int red, unsigned int green, unsigned int blue) {
    colorPtr->pixel = (red << 16) | (green << 8) | blue;
    colorPtr->red = (unsigned short)(red << 8);
    colorPtr->green = (unsigned short)(green << 8);
    colorPtr->blue = (unsigned short)(blue << 8);
}

/*
 * Looks a colour name up, case folded.  Returns 1 with the colour in
 * *colorPtr, or 0 (nothing stored) for an unknown name.
 */
int OS2LookupColorName(const char *name, XColor *colorPtr) {
    char key[NAME_KEY_LENGTH + 1];
    OS2InitColorNames();
    NameKey(name, key);
    Zel_HashEntry *entry = Zel_FindHashEntry(&nameIndex, key);
    if (entry == NULL) return 0;
    const OS2ColorNameRow *row = (const OS2ColorNameRow *)Zel_GetHashValue(entry);
    SetColor(colorPtr, row->red, row->green, row->blue);
    return 1;
}

/*
 * Reads the digits after "#": three components of k hexadecimal digits
 * each, k = 1 to 4, scaled to 8 bits.  Returns 1 with the colour, or 0
 * (nothing stored) for any other form.
 */
int OS2ParseHexColor(const char *digits, XColor *colorPtr) {
    size_t length = strlen(digits);
    if (length == 0 || length % 3 != 0 || length > 12) return 0;
    size_t k = length / 3;
    unsigned int parts[3];
    for (int c = 0; c < 3; c++) {
        unsigned int value = 0;
        for (size_t i = 0; i < k; i++) {
            unsigned char ch = (unsigned char)digits[c * k + i];
            if (!isxdigit(ch)) return 0;
            value = value * 16 + (unsigned int)(isdigit(ch) ? ch - '0' : tolower(ch) - 'a' + 10);
        }
        parts[c] = k == 1 ? value << 4 : value >> (4 * k - 8);
    }
    SetColor(colorPtr, parts[0], parts[1], parts[2]);
    return 1;
}

/* A colour text: "#" and hexadecimal digits, or a colour name.
 * Returns 1 with the colour's components and pixel, else 0. */
Status XParseColor(Display *, Colormap, const char *spec, XColor *colorPtr) {
    if (spec[0] == '#') return OS2ParseHexColor(spec + 1, colorPtr);
    return OS2LookupColorName(spec, colorPtr);
}
