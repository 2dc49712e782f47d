// Little-endian reading and writing of record bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vh {

// Reads a borrowed span from front to back, moving pos_ on by what each call took. It does not
// check for the end: the caller must know that enough bytes remain.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::int16_t Int16Le() {
        // Bytes 0x34 0x12 give 0x1234; 0xFF 0xFF becomes -1 through the cast to signed.
        const auto v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return static_cast<std::int16_t>(v);
    }
    void Bytes(std::span<std::uint8_t> out) {
        const auto from = bytes_.subspan(pos_, out.size());
        std::copy(from.begin(), from.end(), out.begin());
        pos_ += out.size();
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// The mirror of ByteReader: fills a borrowed span in order, and the caller must provide room for
// every write.
class ByteWriter {
public:
    explicit ByteWriter(std::span<std::uint8_t> bytes) : bytes_(bytes) {}
    void Int16Le(std::int16_t value) {
        const auto v = static_cast<std::uint16_t>(value);
        bytes_[pos_++] = static_cast<std::uint8_t>(v & 0xFF);
        bytes_[pos_++] = static_cast<std::uint8_t>(v >> 8);
    }
    void Bytes(std::span<const std::uint8_t> in) {
        for (auto b : in) bytes_[pos_++] = b;
    }

private:
    std::span<std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

}  // namespace vh
