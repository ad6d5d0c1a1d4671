#pragma once

#include <cstdint>
#include <string>

namespace hapchigi::opc {

// The zip format's numbers: unsigned, little-endian, `width` bytes wide.
inline std::uint64_t read_little_endian(const unsigned char* bytes, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

inline void append_little_endian(std::string& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace hapchigi::opc
