// The one Qt application of the test program (offscreen), made on first use and never destroyed.
#pragma once

#include "qt_app.h"

namespace veskconf::test {

inline void EnsureApplication() { TestApplication(); }

}  // namespace veskconf::test
