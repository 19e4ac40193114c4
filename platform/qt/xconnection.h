// Inside platform/ only: the X connection the toolkit draws through.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include <QCoreApplication>
#include <QGuiApplication>

namespace vesk::ui {

// Null without a toolkit application or on another platform than X (offscreen, say).
inline xcb_connection_t* QtXConnection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The atom of name on connection c; XCB_ATOM_NONE when the server does not answer or, with
// onlyIfExists, when no client has made the atom yet.
inline xcb_atom_t InternAtom(xcb_connection_t* c, const char* name, bool onlyIfExists = false) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

}  // namespace vesk::ui
