// Inside platform/ only: the X connection the toolkit draws through.
#pragma once

#include <xcb/xcb.h>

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

}  // namespace vesk::ui
