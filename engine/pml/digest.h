#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace hapchigi::pml {

using DigestValue = std::array<unsigned char, 32>;

// SHA-256, for content identities: parts are reused on equal digests. A cryptographic digest,
// as the inputs may be crafted: two different masters must not pass for one.
class Digest {
public:
    Digest();
    Digest(Digest&&) noexcept;
    ~Digest();
    Digest& add(std::string_view bytes);
    // The digest's own bytes; the object is spent afterwards.
    DigestValue value();
    // The digest as 64 hex digits; the object is spent afterwards.
    std::string hex();

private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const noexcept;
    };
    std::unique_ptr<evp_md_ctx_st, Free> context_;
};

std::string digest_of(std::string_view bytes);

struct DigestValueHash {
    std::size_t operator()(const DigestValue& value) const noexcept;
};

} // namespace hapchigi::pml
