// e2e_colourwindow RRGGBB WIDTHxHEIGHT+LEFT+TOP: a plain window of one colour standing in for
// what a desktop shows under the windows a test opens. No window manager handles it (it is
// placed exactly, unframed, at once) and it lies below every other window. It stays until it
// is ended.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    unsigned rgb = 0, w = 0, h = 0;
    int x = 0, y = 0;
    if (argc != 3 || std::sscanf(argv[1], "%6x", &rgb) != 1 || std::strlen(argv[1]) != 6 ||
        std::sscanf(argv[2], "%ux%u+%d+%d", &w, &h, &x, &y) != 4 || w == 0 || h == 0 || w > 65535 || h > 65535) {
        std::fprintf(stderr, "usage: e2e_colourwindow RRGGBB WIDTHxHEIGHT+LEFT+TOP\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "e2e_colourwindow: cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // A 24-bit TrueColor screen takes the pixel value as 0xRRGGBB.
    const uint32_t values[] = {rgb, 1, XCB_EVENT_MASK_EXPOSURE};
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, window);
    // Below the window manager's frames too, which it stacks among themselves only.
    const uint32_t below[] = {XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, below);
    xcb_flush(c);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) std::free(e);
    xcb_disconnect(c);
    return 0;
}
