#pragma once

#include <algorithm>
#include <string_view>

namespace hapchigi::com {

// Programmatic ids and member names match regardless of case, as they do on Windows;
// the names this system serves are ASCII, so folding ASCII is enough.
inline bool equal_ignoring_case(std::u16string_view a, std::u16string_view b) {
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; };
    return std::ranges::equal(a, b, [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

} // namespace hapchigi::com
