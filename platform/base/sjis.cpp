/*
 * Converts between CP932 and UTF-8 through iconv, with lenient forms that write '?' and strict
 * forms that report failure. All four share one helper that opens a descriptor per call, drains
 * output through a scratch buffer and closes the descriptor again.
 */
#include "platform/base/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace vesk {
namespace {

// Converts with iconv; on an invalid sequence either stops (strict) or writes '?' and skips a byte.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out, bool strict) {
    out.clear();
    iconv_t cd = iconv_open(to, from);
    // When iconv cannot open this pair, the input is returned byte for byte with false, even from
    // the lenient forms.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        out.assign(in.data(), in.size());
        return false;
    }
    bool ok = true;
    std::vector<char> buf(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Bytes converted before an error or a full buffer are kept; on E2BIG the loop simply
        // drains the buffer again.
        out.append(buf.data(), buf.size() - dstLeft);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            ok = false;
            if (strict) break;
            out.push_back('?');
            // Only one byte is skipped, so after a bad lead byte its second byte is tried again as
            // a character of its own. An incomplete sequence at the end is handled the same way.
            ++src;
            --srcLeft;
        }
    }
    iconv_close(cd);
    return ok;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
    std::string out;
    Convert("UTF-8", "CP932", sjis, out, false);
    return out;
}

std::string Utf8ToSjis(std::string_view utf8) {
    std::string out;
    Convert("CP932", "UTF-8", utf8, out, false);
    return out;
}

bool TrySjisToUtf8(std::string_view sjis, std::string& out) { return Convert("UTF-8", "CP932", sjis, out, true); }

bool TryUtf8ToSjis(std::string_view utf8, std::string& out) { return Convert("CP932", "UTF-8", utf8, out, true); }

}  // namespace vesk
