// Fixed-size Shift-JIS text fields: every copy into them is bounded and is cut at a character
// boundary, so a long text never overflows a field and never leaves half a double-byte character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/base/sjis.h"

namespace vesk {

// Length of the longest prefix of src[0..n) that ends on a character boundary (a lead byte in the
// last place is left out with its missing second byte).
inline size_t WholeCharacterPrefix(const char* src, size_t n) {
    size_t i = 0;
    while (i < n) {
        size_t step = IsScriptLeadByte(static_cast<uint8_t>(src[i])) ? 2 : 1;
        if (i + step > n) break;
        i += step;
    }
    return i;
}

// Number of bytes of src[0..len) that fit in limit bytes without splitting a double-byte character.
inline size_t SjisFitLength(const char* src, size_t len, size_t limit) {
    return len <= limit ? len : WholeCharacterPrefix(src, limit);
}

// Copies at most cap - 1 bytes of the first len bytes of src into dst and terminates it.
inline void CopyTextN(char* dst, size_t cap, const char* src, size_t len) {
    if (cap == 0) return;
    if (!src) {
        dst[0] = 0;
        return;
    }
    size_t n = SjisFitLength(src, len, cap - 1);
    std::memmove(dst, src, n);
    dst[n] = 0;
}

inline void CopyText(char* dst, size_t cap, const char* src) { CopyTextN(dst, cap, src, src ? std::strlen(src) : 0); }

template <size_t N>
inline void StoreText(char (&dst)[N], const char* src) {
    CopyText(dst, N, src);
}

template <size_t N>
inline void StoreText(char (&dst)[N], const char* src, size_t len) {
    CopyTextN(dst, N, src, len);
}

// Appends src to the text in dst, bounded the same way.
template <size_t N>
inline void AppendText(char (&dst)[N], const char* src) {
    size_t used = std::strlen(dst);
    if (used + 1 >= N) return;
    CopyText(dst + used, N - used, src);
}

}  // namespace vesk
