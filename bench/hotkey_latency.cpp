// The global key to the picker shown with the keyboard focus, timed from outside the program as a
// user meets it: from the key pressed through XTest to the window manager's _NET_ACTIVE_WINDOW
// naming the picker's window. Escape closes it again between runs. Prints the times in ms, sorted.
//   hotkey_latency [RUNS]     (DISPLAY: an X server with the program running and a window manager)
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned ControlL = 0xffe3, AltL = 0xffe9, Space = 0x20, Escape = 0xff1b;
const std::string PickerTitle = "查找短语";

xcb_connection_t *connection;
xcb_window_t root;
xcb_atom_t activeAtom, nameAtom;

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return result;
}

xcb_window_t activeWindow()
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, activeAtom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t window = 0;
    if (reply && xcb_get_property_value_length(reply) == 4)
        std::memcpy(&window, xcb_get_property_value(reply), 4);
    std::free(reply);
    return window;
}

std::string titleOf(xcb_window_t window)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, nameAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    std::string title;
    if (reply)
        title.assign(static_cast<const char *>(xcb_get_property_value(reply)), size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return title;
}

xcb_keycode_t keycode(xcb_key_symbols_t *symbols, unsigned keysym)
{
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    return code;
}

void key(xcb_keycode_t code, bool press)
{
    xcb_test_fake_input(connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

// Waits up to five seconds for the active window to be (or no longer be) the picker.
bool waitForPicker(bool shown)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
            std::free(event);
        const xcb_window_t active = activeWindow();
        if ((active != 0 && titleOf(active) == PickerTitle) == shown)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "hotkey_latency: no X server\n");
        return 2;
    }
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    activeAtom = atom("_NET_ACTIVE_WINDOW");
    nameAtom = atom("_NET_WM_NAME");
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    const xcb_keycode_t control = keycode(symbols, ControlL), alt = keycode(symbols, AltL),
                        space = keycode(symbols, Space), escape = keycode(symbols, Escape);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        if (!waitForPicker(false))
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto start = std::chrono::steady_clock::now();
        key(control, true);
        key(alt, true);
        key(space, true);
        key(space, false);
        key(alt, false);
        key(control, false);
        xcb_flush(connection);
        if (!waitForPicker(true)) {
            std::fprintf(stderr, "hotkey_latency: the picker did not get the focus\n");
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        key(escape, true);
        key(escape, false);
        xcb_flush(connection);
    }
    std::sort(times.begin(), times.end());
    for (const double time : times)
        std::printf("%.1f\n", time);
    xcb_key_symbols_free(symbols);
    xcb_disconnect(connection);
    return 0;
}
