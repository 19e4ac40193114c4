/*
 * Reads and writes share the single position, so a read of what was just written needs SetPosition
 * first.
 */
#include "platform/base/streams.h"

#include <algorithm>
#include <cstring>

size_t TMemoryStream::Read(void* dst, size_t count) {
    if (position_ >= bytes_.size()) return 0;
    size_t n = std::min(count, bytes_.size() - position_);
    std::memcpy(dst, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

void TMemoryStream::Write(const void* src, size_t count) {
    if (count == 0) return;
    // Writing after a seek past the end grows the string, and the gap is filled with zero bytes.
    if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
    std::memcpy(bytes_.data() + position_, src, count);
    position_ += count;
}

void TMemoryStream::Clear() {
    bytes_.clear();
    position_ = 0;
}
