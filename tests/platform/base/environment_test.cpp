// The environment that tests/CMakeLists.txt declares for the unit tests reaches each of them
// whole, not only its first variable: fixtures are found through the folder variables, sound
// opens the dummy driver, and a sanitizer build reads its leak suppressions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "(unset)";
}

TEST(TestEnvironment, EveryDeclaredVariableArrives) {
    struct Case {
        const char* name;
        std::string want;
    };
    const Case cases[] = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"VESK_SOURCE_DIR", VESK_SOURCE_DIR},
        {"VESK_BINARY_DIR", VESK_BINARY_DIR},
    };
    for (const Case& c : cases) EXPECT_EQ(Env(c.name), c.want) << c.name;
    const std::string suppressions = std::string("suppressions=") + VESK_SOURCE_DIR + "/tests/lsan.supp";
    EXPECT_EQ(Env("LSAN_OPTIONS").rfind(suppressions, 0), 0u) << Env("LSAN_OPTIONS");
}

}  // namespace
