// The one Qt application of the test program (offscreen), made on first use and never destroyed.
#pragma once

#include <QApplication>

#include "platform/fonts.h"

namespace veskconf::test {

inline void EnsureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_veskconf";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    vesk::fonts::RegisterFontSubstitutions();
}

}  // namespace veskconf::test
