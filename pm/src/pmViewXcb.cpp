/*
** pmViewXcb.cpp: the live view on an X server, over XCB.  One window of the
** screen's size shows the composed desktop; its image stays in memory
** (shared with the server through MIT-SHM where it offers that), so only
** the rectangles that changed travel, and exposures are answered from it.
**
** What the person does at the window becomes driver input, so PM's own
** routing, capture and focus decide where it goes: pointer motion (only the
** latest of a burst), buttons (X's middle is PM's button 3), the wheel, keys
** through the server's keyboard map with the modifier state brought in line
** first, focus leaving and coming back to the view, and the window's close
** button, which asks the active frame to close.
*/
#include "pmViewXcb.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pmInput.h"
#include "pmView.h"
#include "pmWindow.h"

namespace qvpm::xview {

namespace {

constexpr char kTitle[] = "Qv screen";
constexpr char kClass[] = "qvpm\0Qvpm"; /* instance and class, each ended by a zero */

struct View {
    xcb_connection_t *c = nullptr;
    xcb_screen_t *screen = nullptr;
    xcb_window_t win = 0;
    xcb_gcontext_t gc = 0;
    int w = 0, h = 0;
    uint32_t *pixels = nullptr;  /* what the window shows, top row first */
    std::vector<uint32_t> plain; /* the image when there is no shared memory */
    xcb_shm_seg_t seg = 0;       /* 0: no shared memory */
    size_t maxRequest = 0;       /* bytes in one request */
    xcb_atom_t protocols = 0, deleteWindow = 0;
    xcb_keycode_t minKey = 0;
    int perKey = 0;
    std::vector<xcb_keysym_t> keysyms;
    bool motion = false; /* a motion is waiting to be passed on */
    int motionX = 0, motionY = 0;
    HWND focusBefore = 0; /* PM's focus when the view lost the X focus */
    bool queued = false;  /* input went to PM during this takeInput */
    bool exposed = false; /* exposures were answered: sync before writing the image */
    std::vector<ViewRect> rects;
    std::vector<uint32_t> packed; /* rows of a rectangle for a plain put */
};

View v;

/* Report on stderr why the view is not there. */
void say(const char *what, const char *display) { fprintf(stderr, "QV_PM_VIEW: %s %s\n", what, display); }

/* The atom of name, 0 when the server does not answer. */
xcb_atom_t atom(const char *name) {
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(v.c, xcb_intern_atom(v.c, 0, uint16_t(strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : 0;
    free(r);
    return a;
}

/* The image is written as 0x00RRGGBB words: the screen must take those. */
bool takesOurPixels(const xcb_setup_t *setup, const xcb_screen_t *s) {
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || s->root_depth != 24) return false;
    bool format = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24 && f.data->bits_per_pixel == 32) format = true;
    for (auto d = xcb_screen_allowed_depths_iterator(s); d.rem; xcb_depth_next(&d))
        for (auto vi = xcb_depth_visuals_iterator(d.data); vi.rem; xcb_visualtype_next(&vi))
            if (vi.data->visual_id == s->root_visual)
                return format && vi.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                       vi.data->red_mask == 0xff0000 && vi.data->green_mask == 0xff00 &&
                       vi.data->blue_mask == 0xff;
    return false;
}

/* Fetch the server's keyboard map (again after it changed). */
void readKeyboardMap() {
    const xcb_setup_t *setup = xcb_get_setup(v.c);
    v.minKey = setup->min_keycode;
    uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t *r =
        xcb_get_keyboard_mapping_reply(v.c, xcb_get_keyboard_mapping(v.c, v.minKey, count), nullptr);
    v.keysyms.clear();
    v.perKey = 0;
    if (!r) return;
    const xcb_keysym_t *k = xcb_get_keyboard_mapping_keysyms(r);
    v.keysyms.assign(k, k + xcb_get_keyboard_mapping_keysyms_length(r));
    v.perKey = r->keysyms_per_keycode;
    free(r);
}

/* A lower-case Latin-1 letter (its upper case is 0x20 below). */
bool isLowerLatin(uint32_t k) { return (k >= 'a' && k <= 'z') || (k >= 0xe0 && k <= 0xfe && k != 0xf7); }

/* The keysym a key gives with the modifier state: the shifted column with
** Shift (or Num Lock on the keypad), letters upper case with Caps Lock. */
uint32_t keysymOf(xcb_keycode_t key, uint16_t state) {
    size_t at = size_t(key - v.minKey) * size_t(v.perKey);
    if (key < v.minKey || v.perKey < 1 || at >= v.keysyms.size()) return 0;
    uint32_t plain = v.keysyms[at], shifted = v.perKey > 1 ? v.keysyms[at + 1] : 0;
    if (!shifted) shifted = isLowerLatin(plain) ? plain - 0x20 : plain;
    bool keypad = shifted >= 0xff80 && shifted <= 0xffbd;
    bool shift = (state & XCB_MOD_MASK_SHIFT) != 0;
    if (keypad && (state & XCB_MOD_MASK_2)) shift = !shift;
    uint32_t k = shift ? shifted : plain;
    if ((state & XCB_MOD_MASK_LOCK) && isLowerLatin(k)) k -= 0x20;
    return k;
}

/* Give the image back (shared segment or plain memory). */
void freeImage() {
    if (v.seg) {
        xcb_shm_detach(v.c, v.seg);
        shmdt(v.pixels);
        v.seg = 0;
    }
    v.plain.clear();
    v.plain.shrink_to_fit();
    v.pixels = nullptr;
}

/* The image in a shared segment the server attached; false to use plain memory. */
bool sharedImage(size_t bytes) {
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(v.c, &xcb_shm_id);
    if (!ext || !ext->present) return false;
    int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void *p = shmat(id, nullptr, 0);
    xcb_generic_error_t *err = nullptr;
    if (p != reinterpret_cast<void *>(-1)) {
        v.seg = xcb_generate_id(v.c);
        err = xcb_request_check(v.c, xcb_shm_attach_checked(v.c, v.seg, uint32_t(id), 0));
    }
    shmctl(id, IPC_RMID, nullptr); /* goes away once both sides detach */
    if (p == reinterpret_cast<void *>(-1)) return false;
    if (err) { /* a server on another machine cannot see our memory */
        free(err);
        shmdt(p);
        v.seg = 0;
        return false;
    }
    v.pixels = static_cast<uint32_t *>(p);
    return true;
}

/* A zeroed width x height image, matching the black the window starts with. */
bool makeImage(int w, int h) {
    v.w = w;
    v.h = h;
    size_t n = size_t(w) * size_t(h);
    if (sharedImage(n * 4)) return true;
    try {
        v.plain.assign(n, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    v.pixels = v.plain.data();
    return true;
}

/* The window keeps the screen's size: minimum and maximum both. */
void setSizeHints() {
    uint32_t hints[18] = {};
    hints[0] = 16 | 32; /* PMinSize | PMaxSize */
    hints[5] = hints[7] = uint32_t(v.w);
    hints[6] = hints[8] = uint32_t(v.h);
    xcb_change_property(v.c, XCB_PROP_MODE_REPLACE, v.win, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, 18, hints);
}

/* Create and map the view's window: titled, closable through
** WM_DELETE_WINDOW, of fixed size, selecting the input it passes on. */
void makeWindow() {
    v.win = xcb_generate_id(v.c);
    uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                      XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                      XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_FOCUS_CHANGE;
    uint32_t values[] = {v.screen->black_pixel, events};
    xcb_create_window(v.c, XCB_COPY_FROM_PARENT, v.win, v.screen->root, 0, 0, uint16_t(v.w), uint16_t(v.h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, v.screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(v.c, XCB_PROP_MODE_REPLACE, v.win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof kTitle - 1, kTitle);
    xcb_change_property(v.c, XCB_PROP_MODE_REPLACE, v.win, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof kClass, kClass);
    v.protocols = atom("WM_PROTOCOLS");
    v.deleteWindow = atom("WM_DELETE_WINDOW");
    xcb_change_property(v.c, XCB_PROP_MODE_REPLACE, v.win, v.protocols, XCB_ATOM_ATOM, 32, 1, &v.deleteWindow);
    setSizeHints();
    v.gc = xcb_generate_id(v.c);
    xcb_create_gc(v.c, v.gc, v.win, 0, nullptr);
    xcb_map_window(v.c, v.win);
}

/* The server went away: report it and stay headless from now on. */
void lose() {
    fprintf(stderr, "QV_PM_VIEW: the connection to the X display was lost\n");
    if (v.seg) shmdt(v.pixels); /* the server side went with the connection */
    v.seg = 0;
    v.pixels = nullptr;
    xcb_disconnect(v.c);
    v.c = nullptr;
}

/* Wait until the server has done everything sent so far. */
void sync() {
    free(xcb_get_input_focus_reply(v.c, xcb_get_input_focus(v.c), nullptr));
}

/* Send rectangle r of the image: one shared-memory put, or plain puts of
** as many rows as one request holds. */
void putRect(const ViewRect &r) {
    if (v.seg) {
        xcb_shm_put_image(v.c, v.win, v.gc, uint16_t(v.w), uint16_t(v.h), uint16_t(r.x), uint16_t(r.y),
                          uint16_t(r.w), uint16_t(r.h), int16_t(r.x), int16_t(r.y), 24,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, v.seg, 0);
        return;
    }
    size_t rowBytes = size_t(r.w) * 4;
    int rows = int(std::max<size_t>(1, (v.maxRequest - 64) / rowBytes));
    for (int y = r.y; y < r.y + r.h; y += rows) {
        int n = std::min(rows, r.y + r.h - y);
        const uint32_t *src = v.pixels + size_t(y) * size_t(v.w) + size_t(r.x);
        if (r.w != v.w) { /* a put takes whole rows of its own width */
            v.packed.resize(size_t(n) * size_t(r.w));
            for (int i = 0; i < n; i++)
                std::memcpy(v.packed.data() + size_t(i) * size_t(r.w), src + size_t(i) * size_t(v.w), rowBytes);
            src = v.packed.data();
        }
        xcb_put_image(v.c, XCB_IMAGE_FORMAT_Z_PIXMAP, v.win, v.gc, uint16_t(r.w), uint16_t(n), int16_t(r.x),
                      int16_t(y), 0, 24, uint32_t(size_t(n) * rowBytes), reinterpret_cast<const uint8_t *>(src));
    }
}

/* ---- input ---- */

struct Modifier {
    uint16_t mask;
    USHORT vk;
};
const Modifier kModifiers[] = {
    {XCB_MOD_MASK_SHIFT, VK_SHIFT}, {XCB_MOD_MASK_CONTROL, VK_CTRL}, {XCB_MOD_MASK_1, VK_ALT}};

/* The key or button is down as PM was last told. */
bool isDown(int vk) { return (inputState().phys[vk] & 0x8000) != 0; }

/* Shift, Ctrl and Alt as X says they are now, before the event is passed
** on: a modifier pressed while another window had the focus counts too. */
void syncModifiers(uint16_t state) {
    for (const Modifier &m : kModifiers) {
        bool down = (state & m.mask) != 0;
        if (down != isDown(m.vk)) {
            QvpmDrvKey(m.vk, 0, down, 1);
            v.queued = true;
        }
    }
}

/* Pass the waiting motion on, unless the pointer is already there. */
void passMotion() {
    if (!v.motion) return;
    v.motion = false;
    POINTL p = inputState().pointer;
    LONG x = v.motionX, y = v.h - 1 - v.motionY;
    if (p.x == x && p.y == y) return;
    QvpmDrvMovePointer(x, y);
    v.queued = true;
}

/* Bring PM's pointer to (x, y) of the view before a button acts. */
void pointerAt(int x, int y) {
    v.motion = true;
    v.motionX = x;
    v.motionY = y;
    passMotion();
}

/* A button or a wheel notch (X buttons 4 and 5). */
void button(const xcb_button_press_event_t *e, bool press) {
    syncModifiers(e->state);
    pointerAt(e->event_x, e->event_y);
    static const LONG pmButton[] = {0, 1, 3, 2}; /* X left, middle, right */
    if (e->detail >= 1 && e->detail <= 3) {
        QvpmDrvButton(pmButton[e->detail], press ? QVPM_BUTTON_PRESS : QVPM_BUTTON_RELEASE);
        v.queued = true;
    } else if (press && (e->detail == 4 || e->detail == 5)) {
        QvpmDrvWheel(e->detail == 4 ? 1 : -1);
        v.queued = true;
    }
}

/* A key, through the keyboard map; keys PM has no meaning for are dropped. */
void key(const xcb_key_press_event_t *e, bool press) {
    syncModifiers(e->state);
    USHORT vk, ch;
    if (!keysymToPm(keysymOf(e->detail, e->state), vk, ch)) return;
    QvpmDrvKey(vk, ch, press, 1);
    v.queued = true;
}

/* Leaving the view lets go of what was held and takes PM's focus away, as
** when a person turns to another screen; coming back gives it back. */
void focusOut() {
    for (const Modifier &m : kModifiers)
        if (isDown(m.vk)) QvpmDrvKey(m.vk, 0, FALSE, 1);
    for (LONG b = 1; b <= 3; b++)
        if (isDown(VK_BUTTON1 + int(b - 1))) QvpmDrvButton(b, QVPM_BUTTON_RELEASE);
    std::vector<USHORT> held = inputState().charsDown;
    for (USHORT ch : held) QvpmDrvKey(0, ch, FALSE, 1);
    HWND focus = inputState().focus;
    if (focus) {
        v.focusBefore = focus;
        WinSetFocus(HWND_DESKTOP, HWND_DESKTOP);
    }
    v.queued = true;
}

void focusIn() {
    HWND h = v.focusBefore;
    v.focusBefore = 0;
    if (h && findWindow(h) && !inputState().focus) WinSetFocus(HWND_DESKTOP, h);
}

/* The close button: the active frame is asked to close, else the topmost
** showing one. */
void closeRequest() {
    HWND f = inputState().active;
    for (Window *c = world().desktop->children.front(); !f && c; c = c->below)
        if (c->frame && isShowing(c)) f = c->hwnd();
    if (!f) return;
    QvpmDrvFrameClose(f);
    v.queued = true;
}

/* The server lost part of the window: send it again from the image. */
void expose(const xcb_expose_event_t *e) {
    ViewRect r{e->x, e->y, std::min<int>(e->width, v.w - e->x), std::min<int>(e->height, v.h - e->y)};
    if (r.w > 0 && r.h > 0 && v.pixels) putRect(r);
    v.exposed = true;
}

/* A focus change of the view itself, not one a grab or a child made. */
bool focusCounts(uint8_t mode, uint8_t detail) {
    return mode != XCB_NOTIFY_MODE_GRAB && mode != XCB_NOTIFY_MODE_UNGRAB && detail != XCB_NOTIFY_DETAIL_INFERIOR;
}

/* One event; a waiting motion goes first when anything else comes. */
void handle(const xcb_generic_event_t *e) {
    uint8_t type = e->response_type & 0x7f;
    if (type != XCB_MOTION_NOTIFY) passMotion();
    switch (type) {
    case XCB_EXPOSE: expose(reinterpret_cast<const xcb_expose_event_t *>(e)); break;
    case XCB_MOTION_NOTIFY: {
        auto m = reinterpret_cast<const xcb_motion_notify_event_t *>(e);
        v.motion = true;
        v.motionX = m->event_x;
        v.motionY = m->event_y;
        break;
    }
    case XCB_BUTTON_PRESS: button(reinterpret_cast<const xcb_button_press_event_t *>(e), true); break;
    case XCB_BUTTON_RELEASE: button(reinterpret_cast<const xcb_button_press_event_t *>(e), false); break;
    case XCB_KEY_PRESS: key(reinterpret_cast<const xcb_key_press_event_t *>(e), true); break;
    case XCB_KEY_RELEASE: key(reinterpret_cast<const xcb_key_press_event_t *>(e), false); break;
    case XCB_FOCUS_IN: {
        auto f = reinterpret_cast<const xcb_focus_in_event_t *>(e);
        if (focusCounts(f->mode, f->detail)) focusIn();
        break;
    }
    case XCB_FOCUS_OUT: {
        auto f = reinterpret_cast<const xcb_focus_out_event_t *>(e);
        if (focusCounts(f->mode, f->detail)) focusOut();
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        auto m = reinterpret_cast<const xcb_client_message_event_t *>(e);
        if (m->type == v.protocols && m->format == 32 && m->data.data32[0] == v.deleteWindow) closeRequest();
        break;
    }
    case XCB_MAPPING_NOTIFY:
        if (reinterpret_cast<const xcb_mapping_notify_event_t *>(e)->request == XCB_MAPPING_KEYBOARD)
            readKeyboardMap();
        break;
    default: break;
    }
}

} // namespace

bool open(const char *display, int width, int height) {
    int which = 0;
    v.c = xcb_connect(display, &which);
    if (xcb_connection_has_error(v.c)) {
        say("cannot connect to the X display", display);
        xcb_disconnect(v.c);
        v.c = nullptr;
        return false;
    }
    const xcb_setup_t *setup = xcb_get_setup(v.c);
    auto roots = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < which && roots.rem; i++) xcb_screen_next(&roots);
    v.screen = roots.data;
    if (!v.screen || !takesOurPixels(setup, v.screen) || width > 32767 || height > 32767) {
        say("needs a 24-bit TrueColor screen with 32-bit pixels, which is not what offers", display);
        xcb_disconnect(v.c);
        v.c = nullptr;
        return false;
    }
    v.maxRequest = size_t(xcb_get_maximum_request_length(v.c)) * 4;
    if (!makeImage(width, height)) {
        say("has no memory for the screen's image on", display);
        xcb_disconnect(v.c);
        v.c = nullptr;
        return false;
    }
    readKeyboardMap();
    makeWindow();
    xcb_flush(v.c);
    return true;
}

int fd() {
    if (v.c && xcb_connection_has_error(v.c)) lose();
    return v.c ? xcb_get_file_descriptor(v.c) : -1;
}

bool fitScreen(int width, int height) {
    if (!v.c) return false;
    if (width == v.w && height == v.h) return true;
    freeImage();
    if (!makeImage(width, height)) {
        lose();
        return false;
    }
    uint32_t size[] = {uint32_t(width), uint32_t(height)};
    xcb_configure_window(v.c, v.win, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    setSizeHints();
    xcb_clear_area(v.c, 0, v.win, 0, 0, 0, 0);
    return true;
}

void push(const Surface &desktop, const RECTL &area) {
    if (!v.c || desktop.width() != v.w || desktop.height() != v.h) return;
    if (v.exposed) { /* the server may still read the image for an exposure */
        sync();
        v.exposed = false;
    }
    v.rects.clear();
    diffIntoView(desktop, area, v.pixels, v.rects);
    if (v.rects.empty()) return;
    for (const ViewRect &r : v.rects) putRect(r);
    sync();
}

bool takeInput() {
    if (!v.c) return false;
    v.queued = false;
    while (xcb_generic_event_t *e = xcb_poll_for_event(v.c)) {
        handle(e);
        free(e);
    }
    passMotion();
    if (v.exposed) xcb_flush(v.c);
    if (xcb_connection_has_error(v.c)) lose();
    return v.queued;
}

} // namespace qvpm::xview
