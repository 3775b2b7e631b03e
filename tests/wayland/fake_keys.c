/* Types on a KWin session as a keyboard would, through KWin's fake-input protocol, for the
 * end-to-end test: each argument is a chord of keys pressed together and let go in reverse, such as
 * "ctrl+alt+space", "x" or "return". KWin offers the protocol only to a program whose desktop entry
 * asks for it (X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input). */
#include "fake-input-client.h"

#include <stdio.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static struct org_kde_kwin_fake_input *fake_input;

static void global_added(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                         uint32_t version)
{
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void global_removed(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global_added, global_removed};

/* Linux input key codes, as the compositor takes them whatever the layout. */
static int keycode(const char *name)
{
    static const char letters[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
    static const struct { const char *name; int code; } named[] = {
        {"esc", 1}, {"backspace", 14}, {"return", 28}, {"ctrl", 29}, {"shift", 42}, {"alt", 56}, {"space", 57}, {"meta", 125},
    };
    if (strlen(name) == 1 && name[0] >= 'a' && name[0] <= 'z') {
        for (size_t i = 0; i < sizeof letters; ++i) {
            if (letters[i] == name[0])
                return (int)i + 16;
        }
    }
    for (size_t i = 0; i < sizeof named / sizeof named[0]; ++i) {
        if (strcmp(named[i].name, name) == 0)
            return named[i].code;
    }
    return -1;
}

static void pause_ms(long ms)
{
    struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&wait, NULL);
}

int main(int argc, char *argv[])
{
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "fake_keys: no Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!fake_input) {
        fprintf(stderr, "fake_keys: the compositor offers no fake input to this program\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "Mevra test", "types the user's keys");
    for (int i = 1; i < argc; ++i) {
        int codes[8];
        int count = 0;
        char chord[64];
        snprintf(chord, sizeof chord, "%s", argv[i]);
        for (char *key = strtok(chord, "+"); key && count < 8; key = strtok(NULL, "+")) {
            codes[count] = keycode(key);
            if (codes[count++] < 0) {
                fprintf(stderr, "fake_keys: unknown key %s\n", key);
                return 2;
            }
        }
        for (int k = 0; k < count; ++k)
            org_kde_kwin_fake_input_keyboard_key(fake_input, (uint32_t)codes[k], WL_KEYBOARD_KEY_STATE_PRESSED);
        wl_display_roundtrip(display);
        pause_ms(30);
        for (int k = count - 1; k >= 0; --k)
            org_kde_kwin_fake_input_keyboard_key(fake_input, (uint32_t)codes[k], WL_KEYBOARD_KEY_STATE_RELEASED);
        wl_display_roundtrip(display);
        pause_ms(30);
    }
    wl_display_disconnect(display);
    return 0;
}
