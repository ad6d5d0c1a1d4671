#include "engine/pml/digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>
#include <new>

namespace hapchigi::pml {

void Digest::Free::operator()(evp_md_ctx_st* context) const noexcept {
    EVP_MD_CTX_free(context);
}

namespace {

// Fetched once: with EVP_sha256() every digest would look its implementation up again, which
// costs more than digesting a small part. The system's OpenSSL configuration is not read for
// it: it can choose providers and policies for keys and protocols, none of which a digest
// that tells identical parts apart uses, and reading it is a good part of every merge of a few
// small decks.
const EVP_MD* sha256() {
    static const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> fetched(
        [] {
            OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
            return EVP_MD_fetch(nullptr, "SHA256", nullptr);
        }(),
        &EVP_MD_free);
    return fetched.get();
}

} // namespace

Digest::Digest() : context_(EVP_MD_CTX_new()) {
    if (!context_ || !sha256() || EVP_DigestInit_ex(context_.get(), sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

Digest::Digest(Digest&&) noexcept = default;
Digest::~Digest() = default;

Digest& Digest::add(std::string_view bytes) {
    if (EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1)
        throw std::bad_alloc();
    return *this;
}

DigestValue Digest::value() {
    DigestValue value;
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context_.get(), value.data(), &size) != 1 || size != value.size())
        throw std::bad_alloc();
    return value;
}

std::string Digest::hex() {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (auto byte : value()) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

std::string digest_of(std::string_view bytes) {
    return Digest().add(bytes).hex();
}

std::size_t DigestValueHash::operator()(const DigestValue& value) const noexcept {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
}

} // namespace hapchigi::pml
