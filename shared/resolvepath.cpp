/*
 * Decides whether a name is absolute (a leading '/', or a drive letter, colon and slash) and
 * otherwise puts the program folder in front of it; the buffer overload applies the same rule and
 * copies the path only when it fits whole.
 */
#include "shared/resolvepath.h"

#include <cstring>

#include "platform/base/asciicase.h"

namespace vesk {

bool IsAbsoluteName(std::string_view name) {
    if (!name.empty() && name[0] == '/') return true;
    return name.size() >= 3 && IsAsciiLetter(name[0]) &&
           name[1] == ':' && (name[2] == '\\' || name[2] == '/');
}

std::string ResolvePath(std::string_view name) {
    if (IsAbsoluteName(name)) return std::string(name);
    return ProgramFolder() + std::string(name);
}

bool ResolvePath(const char* name, char* out, size_t cap) {
    if (cap == 0) return false;
    std::string path = ResolvePath(std::string_view(name ? name : ""));
    // The terminating zero needs a byte too: a 9-byte path needs cap 10, and with cap 9 out is
    // emptied.
    if (path.size() + 1 > cap) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace vesk
