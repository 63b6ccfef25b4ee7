/*
** qvxtest: acts as the person in front of an X server, for t/xview.t and
** the view benchmark.  It finds a top-level window by its title and then
** clicks into it, types into it or closes it as a window manager would:
**
**   qvxtest DISPLAY TITLE find             print the window's id
**   qvxtest DISPLAY TITLE click X Y        button 1 at (X, Y) in the window
**   qvxtest DISPLAY TITLE clicks X Y N     N clicks 50 ms apart, each one's
**                                          CLOCK_MONOTONIC seconds printed
**   qvxtest DISPLAY TITLE type TEXT        the keys of TEXT (printable ASCII)
**   qvxtest DISPLAY TITLE close            WM_DELETE_WINDOW to the window
**   qvxtest DISPLAY TITLE focus            the keyboard focus to the window
**   qvxtest DISPLAY TITLE unfocus          the keyboard focus to no window
**
** Clicks and keys go through XTEST, so the server makes them real input.
** The window is waited for up to five seconds; the exit status is 0 on
** success.
*/
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

xcb_connection_t *c;
xcb_screen_t *screen;

xcb_atom_t atom(const char *name) {
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : 0;
    free(r);
    return a;
}

std::string title(xcb_window_t w) {
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 256), nullptr);
    std::string t = r ? std::string(static_cast<const char *>(xcb_get_property_value(r)),
                                     size_t(xcb_get_property_value_length(r)))
                      : std::string();
    free(r);
    return t;
}

bool viewable(xcb_window_t w) {
    xcb_get_window_attributes_reply_t *r =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    bool on = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    free(r);
    return on;
}

xcb_window_t findOnce(const char *name) {
    xcb_query_tree_reply_t *r = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    xcb_window_t found = 0;
    if (!r) return 0;
    xcb_window_t *kids = xcb_query_tree_children(r);
    for (int i = 0; i < xcb_query_tree_children_length(r) && !found; i++)
        if (title(kids[i]) == name && viewable(kids[i])) found = kids[i];
    free(r);
    return found;
}

xcb_window_t find(const char *name) {
    for (int tries = 0; tries < 250; tries++) {
        if (xcb_window_t w = findOnce(name)) return w;
        timespec pause{0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return 0;
}

void fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0) {
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, screen->root, x, y, 0);
}

void click(xcb_window_t w, int x, int y) {
    xcb_translate_coordinates_reply_t *r = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, w, screen->root, int16_t(x), int16_t(y)), nullptr);
    if (!r) return;
    fake(XCB_MOTION_NOTIFY, 0, r->dst_x, r->dst_y);
    fake(XCB_BUTTON_PRESS, 1);
    fake(XCB_BUTTON_RELEASE, 1);
    free(r);
}

/* Clicks at (x, y) in w, printing the monotonic time of each press. */
void clicks(xcb_window_t w, int x, int y, int n) {
    for (int i = 0; i < n; i++) {
        timespec t, pause{0, 50 * 1000 * 1000};
        clock_gettime(CLOCK_MONOTONIC, &t);
        click(w, x, y);
        xcb_flush(c);
        printf("%.6f\n", double(t.tv_sec) + double(t.tv_nsec) / 1e9);
        fflush(stdout);
        nanosleep(&pause, nullptr);
    }
}

/* The key giving keysym, in column 0 (plain) or 1 (with Shift). */
bool keyOf(xcb_keysym_t keysym, xcb_keycode_t &key, bool &shift) {
    const xcb_setup_t *setup = xcb_get_setup(c);
    uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t *r = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr);
    if (!r) return false;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(r);
    int per = r->keysyms_per_keycode;
    bool found = false;
    for (int k = 0; k < count && !found; k++)
        for (int col = 0; col < 2 && col < per && !found; col++)
            if (syms[k * per + col] == keysym) {
                key = xcb_keycode_t(setup->min_keycode + k);
                shift = col == 1;
                found = true;
            }
    free(r);
    return found;
}

bool type(const char *text) {
    xcb_keycode_t shiftKey = 0;
    bool unused;
    bool haveShift = keyOf(0xffe1, shiftKey, unused); /* Shift_L */
    for (const char *p = text; *p; p++) {
        xcb_keycode_t key;
        bool shift;
        if (!keyOf(xcb_keysym_t(uint8_t(*p)), key, shift) || (shift && !haveShift)) return false;
        if (shift) fake(XCB_KEY_PRESS, shiftKey);
        fake(XCB_KEY_PRESS, key);
        fake(XCB_KEY_RELEASE, key);
        if (shift) fake(XCB_KEY_RELEASE, shiftKey);
    }
    return true;
}

void close(xcb_window_t w) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = atom("WM_PROTOCOLS");
    m.data.data32[0] = atom("WM_DELETE_WINDOW");
    m.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&m));
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: qvxtest DISPLAY TITLE find|click X Y|type TEXT|close|focus|unfocus\n");
        return 2;
    }
    c = xcb_connect(argv[1], nullptr);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "qvxtest: cannot connect to %s\n", argv[1]);
        return 1;
    }
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t w = find(argv[2]);
    if (!w) {
        fprintf(stderr, "qvxtest: no window \"%s\"\n", argv[2]);
        return 1;
    }
    std::string cmd = argv[3];
    bool ok = true;
    if (cmd == "find")
        printf("0x%x\n", w);
    else if (cmd == "click" && argc == 6)
        click(w, atoi(argv[4]), atoi(argv[5]));
    else if (cmd == "clicks" && argc == 7)
        clicks(w, atoi(argv[4]), atoi(argv[5]), atoi(argv[6]));
    else if (cmd == "type" && argc == 5)
        ok = type(argv[4]);
    else if (cmd == "close")
        close(w);
    else if (cmd == "focus" || cmd == "unfocus")
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, cmd == "focus" ? w : XCB_NONE, XCB_CURRENT_TIME);
    else
        ok = false;
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); /* all of it reached the server */
    xcb_disconnect(c);
    return ok ? 0 : 1;
}
