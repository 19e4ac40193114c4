// The engine's version, as the "%v" escape of texts and the version box show it.
#pragma once

namespace vesk {

constexpr const char kEngineVersionText[] = "1.18";

}  // namespace vesk
