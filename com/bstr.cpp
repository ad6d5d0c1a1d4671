/*
 * Implements the BSTR functions on top of malloc, and conversions between UTF-16 and UTF-8. A BSTR
 * points past its length prefix, so it must be released with SysFreeString, never with free.
 * Lengths come from the prefix rather than a search for zero, so text with embedded zeros
 * survives.
 */
#include "com/bstr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include <utf8.h>

namespace {

using Prefix = std::uint32_t;

Prefix* prefix_of(BSTR text) {
    return reinterpret_cast<Prefix*>(text) - 1;
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // Room for prefix, characters and terminator: two characters take 4 + 3 * 2 = 10 bytes, and
    // the prefix holds 4, leaving the terminator out.
    auto* block = static_cast<Prefix*>(
        std::malloc(sizeof(Prefix) + (std::size_t{length} + 1) * sizeof(OLECHAR)));
    if (block == nullptr)
        return nullptr;
    *block = static_cast<Prefix>(length * sizeof(OLECHAR));
    auto* chars = reinterpret_cast<OLECHAR*>(block + 1);
    if (text != nullptr)
        std::memcpy(chars, text, length * sizeof(OLECHAR));
    else
        std::memset(chars, 0, length * sizeof(OLECHAR));
    chars[length] = u'\0';
    return chars;
}

BSTR SysAllocString(LPCOLESTR text) {
    if (text == nullptr)
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<OLECHAR>::length(text)));
}

void SysFreeString(BSTR text) {
    if (text != nullptr)
        std::free(prefix_of(text));
}

UINT SysStringByteLen(BSTR text) {
    return text == nullptr ? 0 : *prefix_of(text);
}

UINT SysStringLen(BSTR text) {
    // The prefix counts bytes; an odd count is rounded down to whole characters.
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

namespace hapchigi::com {

BSTR alloc_bstr(std::u16string_view text) {
    BSTR result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (result == nullptr)
        throw std::bad_alloc();
    return result;
}

std::u16string_view bstr_view(BSTR text) {
    return {text, SysStringLen(text)};
}

std::string to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        const bool high = c >= 0xD800 && c < 0xDC00;
        // Joins a surrogate pair and steps over its second half: D83D DE00 gives 10000 + (3D <<
        // 10) + 200 = 1F600, all in hex.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD; // a lone surrogate has no UTF-8 form
        utf8::append(c, std::back_inserter(out));
    }
    return out;
}

std::u16string to_utf16(std::string_view utf8) {
    // Malformed input (overlong forms, surrogates, code points past U+10FFFF, cut-off
    // sequences) becomes U+FFFD rather than some other character.
    std::string valid;
    // Must come before utf8to16, which throws on malformed input.
    utf8::replace_invalid(utf8.begin(), utf8.end(), std::back_inserter(valid));
    std::u16string out;
    out.reserve(valid.size());
    utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

} // namespace hapchigi::com
