// The one QApplication of every test program, on the offscreen platform, made on first use and
// never destroyed (a static one would be torn down after Qt's own globals).
#pragma once

#include <QApplication>
#include <cstdlib>

#include "platform/picture/fonts.h"

inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "vesk_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        new QApplication(argc, argv);
        vesk::fonts::RegisterFontSubstitutions();
    }
    return *static_cast<QApplication*>(QApplication::instance());
}
