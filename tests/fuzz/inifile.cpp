// The profile-syntax reader and writer over any bytes: never crash, reads stay within the value
// limit, a written value reads back, and a deleted key is gone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/base/inifile.h"

namespace {
const char* const kSections[] = {"MAIN", "main", "POS", "SYSTEM", "", "A"};
const char* const kKeys[] = {"SCENARIO", "top", "DEBUG", "", "K", "x"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const char* section = kSections[data[0] % 6];
    const char* key = kKeys[(data[0] / 6) % 6];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string value;
    if (vesk::ini::ReadValue(bytes, section, key, value)) {
        if (value.size() > vesk::ini::kMaxValueBytes) abort();
        (void)vesk::ini::ParseNumber(value, 7);
    }
    if (*section == 0 || *key == 0) return 0;

    std::string written = vesk::ini::WriteValue(bytes, section, key, "v a l");
    std::string back;
    if (!vesk::ini::ReadValue(written, section, key, back) || back != "v a l") abort();

    std::string removed = vesk::ini::DeleteKey(written, section, key);
    if (vesk::ini::ReadValue(removed, section, key, back)) abort();
    return 0;
}
