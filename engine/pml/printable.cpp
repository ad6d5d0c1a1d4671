/*
 * Reads text one code point at a time, passing printable UTF-8 through and writing the rest as
 * ASCII escapes.
 */
#include "engine/pml/printable.h"

#include <utf8.h>

#include <cstdint>
#include <cstdio>

namespace hapchigi::pml {
namespace {

bool is_control(std::uint32_t code_point) {
    return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

void escape(std::string& out, const char* format, unsigned value) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, format, value);
    out += escaped;
}

} // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto at = text.begin();
    while (at != text.end()) {
        auto start = at;
        std::uint32_t code_point = 0;
        try {
            code_point = utf8::next(at, text.end());
        } catch (const utf8::exception&) {
            escape(out, "\\x%02X", static_cast<unsigned char>(*start));
            // Only the first byte is given up after a failure, so a valid character right behind
            // it is still read.
            at = start + 1;
            continue;
        }
        if (code_point < 0x80 && is_control(code_point))
            escape(out, "\\x%02X", code_point);
        else if (is_control(code_point))
            escape(out, "\\u%04X", code_point);
        else
            out.append(start, at);
    }
    return out;
}

} // namespace hapchigi::pml
