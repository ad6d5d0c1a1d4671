#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace hapchigi::pml {

// SHA-256, for content identities: parts are reused on equal digests.
class Digest {
public:
    Digest();
    Digest& add(std::string_view bytes);
    // The digest as 64 hex digits; the object is spent afterwards.
    std::string hex();

private:
    void block(const unsigned char* data);

    std::array<std::uint32_t, 8> state_;
    std::array<unsigned char, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

std::string digest_of(std::string_view bytes);

}  // namespace hapchigi::pml
