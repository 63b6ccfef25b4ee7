/*
 * Library initialisation of the PM port: what runs when qvcore is loaded
 * into the Perl process and when it is freed.  Loading fills the process-wide
 * screen information (system values, a memory device context and
 * presentation space with a screen-size bitmap, the device capabilities and
 * the colour table size), registers the window class "QvChild" and reads the
 * font resolution from QV_PM_PIXRES.  The registration of the interpreter
 * thread's message queue, which also hands the notifier's wait to PM, happens
 * later, before each PM window is made.
 */
#include <stdlib.h>
#include <string.h>
#include "os2Int.h"

OS2ScreenInfo OS2Screen;
LONG OS2PixelResolution = 72;

static int childClassRegistered = 0;

/* The nine system values kept in OS2Screen, with where each goes. */
static const struct {
    LONG index;
    size_t offset;
} systemValues[] = {
    {SV_CXSCREEN, offsetof(OS2ScreenInfo, width)},
    {SV_CYSCREEN, offsetof(OS2ScreenInfo, height)},
    {SV_CYTITLEBAR, offsetof(OS2ScreenInfo, titleBarHeight)},
    {SV_CXBORDER, offsetof(OS2ScreenInfo, borderWidth)},
    {SV_CYBORDER, offsetof(OS2ScreenInfo, borderHeight)},
    {SV_CXSIZEBORDER, offsetof(OS2ScreenInfo, sizeBorderWidth)},
    {SV_CYSIZEBORDER, offsetof(OS2ScreenInfo, sizeBorderHeight)},
    {SV_CXDLGFRAME, offsetof(OS2ScreenInfo, dlgFrameWidth)},
    {SV_CYDLGFRAME, offsetof(OS2ScreenInfo, dlgFrameHeight)},
};

/* The logical colour table size of the memory presentation space: 0 with
 * the palette manager or without colour table support. */
static LONG ColorTableSize(void) {
    if ((OS2Screen.caps[CAPS_ADDITIONAL_GRAPHICS] & CAPS_PALETTE_MANAGER) ||
        OS2Screen.caps[CAPS_COLOR_TABLE_SUPPORT] == 0)
        return 0;
    LONG data[4] = {0, 0, 0, 0};
    if (!GpiQueryColorData(OS2Screen.hps, 4, data)) return 0;
    return data[QCD_LCT_HIINDEX] + 1;
}

/*
 * Fills OS2Screen: anchor block, system values, the memory device context
 * and its capabilities, and (when the presentation space can be made) the
 * screen bitmap and colour table size.  A presentation space that cannot be
 * made leaves the rest of the set-up undone, silently.
 */
void OS2InitScreen(void) {
    OS2Screen.hab = QvpmGetAnchorBlock();
    for (size_t i = 0; i < sizeof systemValues / sizeof systemValues[0]; i++)
        *(LONG *)((char *)&OS2Screen + systemValues[i].offset) =
            WinQuerySysValue(HWND_DESKTOP, systemValues[i].index);

    char driver[] = "DISPLAY";
    DEVOPENSTRUC open;
    memset(&open, 0, sizeof open);
    open.pszDriverName = driver;
    OS2Screen.hdc = DevOpenDC(OS2Screen.hab, OD_MEMORY, "*", 0, (PDEVOPENDATA)&open, NULLHANDLE);
    DevQueryCaps(OS2Screen.hdc, CAPS_FAMILY, CAPS_COUNT, OS2Screen.caps);

    SIZEL size = {0, 0};
    OS2Screen.hps = GpiCreatePS(OS2Screen.hab, OS2Screen.hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    if (OS2Screen.hps == NULLHANDLE) return;
    GpiSetCharMode(OS2Screen.hps, CM_MODE2);

    BITMAPINFOHEADER2 header;
    memset(&header, 0, sizeof header);
    header.cbFix = 16;
    header.cx = (ULONG)OS2Screen.width;
    header.cy = (ULONG)OS2Screen.height;
    header.cPlanes = 1;
    header.cBitCount = (USHORT)OS2Screen.caps[CAPS_COLOR_BITCOUNT];
    OS2Screen.bitmap = GpiCreateBitmap(OS2Screen.hps, &header, 0, NULL, NULL);
    GpiSetBitmap(OS2Screen.hps, OS2Screen.bitmap);
    OS2Screen.colorTableSize = ColorTableSize();
}

/* Registers "QvChild" once per process, with one pointer-sized window word
 * for the drawable.  A failure is fatal. */
void OS2RegisterChildClass(HAB hab) {
    if (childClassRegistered) return;
    childClassRegistered = 1;
    if (!WinRegisterClass(hab, "QvChild", OS2ChildWindowProc, 0, sizeof(void *)))
        Zel_Panic("Unable to register QvChild class");
}

HAB OS2GetAnchorBlock(void) { return OS2Screen.hab; }

HMODULE OS2GetModuleHandle(void) { return OS2Screen.module; }

/*
 * Registers the calling thread's message queue (repeating it is harmless),
 * keeps the handle for the selecter, and from now on lets every wait of the
 * notifier go through PM.  Called before every PM window is made.
 */
HMQ OS2RegisterMessageQueue(void) {
    OS2Screen.hmq = QvpmRegisterQueue(1);
    ZelWaitHook = OS2PMSelect;
    return OS2Screen.hmq;
}

/*
 * The library's initialisation (flag 0) and termination (flag 1).  Returns 1.
 * Loading is done once however often it is asked for; termination undoes
 * nothing of the screen set-up, the display or the queue registration.
 */
int OS2DllInitTerm(HMODULE module, ULONG flag) {
    if (flag == 0) {
        if (OS2Screen.initialised) return 1;
        OS2Screen.module = module;
        OS2Screen.initialised = 1;
        OS2InitScreen();
        OS2RegisterChildClass(OS2Screen.hab);
        OS2ReadPixelResolution(getenv("QV_PM_PIXRES"), &OS2PixelResolution);
        return 1;
    }
    if (!OS2Screen.initialised) {
        fputs("error: Open32 DLL Term called before Init.\n       Is it called from PM program?\n", stderr);
        fflush(stderr);
    }
    return 1;
}

/* The loader's entry points: the library initialises itself when it is
 * loaded, before Perl calls its boot. */
__attribute__((constructor)) static void OS2LibraryLoaded(void) { OS2DllInitTerm(NULLHANDLE, 0); }
__attribute__((destructor)) static void OS2LibraryFreed(void) { OS2DllInitTerm(NULLHANDLE, 1); }
