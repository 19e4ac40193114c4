// TMemoryStream: bytes held in memory with a read and write position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

    const uint8_t* Memory() const { return reinterpret_cast<const uint8_t*>(bytes_.data()); }
    size_t Size() const { return bytes_.size(); }
    const std::string& Bytes() const { return bytes_; }

    size_t Position() const { return position_; }
    // Positions past the end are allowed, as a seek is; reads there give nothing.
    void SetPosition(size_t position) { position_ = position; }

    // Copies at most count bytes from the position and moves it on; returns the count copied.
    size_t Read(void* dst, size_t count);
    // Writes at the position, growing the stream as needed.
    void Write(const void* src, size_t count);
    void Clear();

private:
    std::string bytes_;
    size_t position_ = 0;
};
