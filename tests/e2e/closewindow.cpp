// e2e_closewindow <window id>: asks an X window to close as a window manager's close
// button does (a WM_DELETE_WINDOW client message), so a test can close the engine
// window on a bare X server where no window manager is running.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Looks up the atom by name and creates it if the server has none yet (only_if_exists is 0). It
// gives XCB_ATOM_NONE when no reply comes back. The reply is malloc'ed by xcb and must be released
// with free.
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e_closewindow <window id>\n");
        return 2;
    }
    char* end = nullptr;
    // Base 0 takes hex, decimal or octal, so an id as xwininfo or xdotool prints it works:
    // "0x400007" gives 4194311.
    unsigned long id = std::strtoul(argv[1], &end, 0);
    // The id is rejected when anything follows the number (end not at the terminator) or when it
    // is zero, which is no window.
    if (!end || *end || id == 0) {
        std::fprintf(stderr, "e2e_closewindow: not a window id: %s\n", argv[1]);
        return 2;
    }
    // A null display name makes xcb use the DISPLAY environment variable.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "e2e_closewindow: cannot open the display\n");
        return 1;
    }
    xcb_atom_t protocols = InternAtom(c, "WM_PROTOCOLS");
    xcb_atom_t deleteWindow = InternAtom(c, "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE) {
        std::fprintf(stderr, "e2e_closewindow: the display knows no WM_DELETE_WINDOW\n");
        xcb_disconnect(c);
        return 1;
    }
    // The event goes over the wire as 32 raw bytes, so the memset zeroes the fields left unset,
    // such as the unused data words and the sequence.
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    // A WM_PROTOCOLS client message with WM_DELETE_WINDOW in the first 32-bit data word is the
    // close request that X clients handle.
    event.format = 32;
    event.window = static_cast<xcb_window_t>(id);
    event.type = protocols;
    event.data.data32[0] = deleteWindow;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With no propagation and an empty event mask, the X protocol delivers the event to the client
    // that created the window. The checked form lets the check below report a bad id.
    xcb_void_cookie_t cookie = xcb_send_event_checked(c, 0, static_cast<xcb_window_t>(id), XCB_EVENT_MASK_NO_EVENT,
                                                      reinterpret_cast<const char*>(&event));
    // Flushes the connection and blocks until the server has handled the request. A BadWindow for
    // an unknown id comes back here, and the error must be freed by the caller.
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    int rc = 0;
    if (error) {
        std::fprintf(stderr, "e2e_closewindow: sending to window 0x%lx failed (X error %d)\n", id, error->error_code);
        std::free(error);
        rc = 1;
    }
    xcb_disconnect(c);
    return rc;
}
