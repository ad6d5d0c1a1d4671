/*
 * Checks the BSTR functions and the converters between UTF-8 and UTF-16. A parameterised test
 * allocates, measures, reads back and frees each sample text, and a separate test covers null.
 * Well-formed text must convert in both directions, while malformed UTF-8 and lone surrogates are
 * checked in one direction only, because a replacement character cannot lead back to the input.
 */
#include <gtest/gtest.h>

#include "com/bstr.h"

namespace hapchigi::com {
namespace {

class BstrRoundTrip : public testing::TestWithParam<std::u16string> {};

TEST_P(BstrRoundTrip, keeps_every_character_and_the_length_prefix) {
    const std::u16string text = GetParam();
    BSTR b = alloc_bstr(text);
    // Length counts UTF-16 units, not characters: U+1F600 is a surrogate pair, so it gives 2 units
    // and 4 bytes.
    EXPECT_EQ(SysStringLen(b), text.size());
    EXPECT_EQ(SysStringByteLen(b), text.size() * 2);
    EXPECT_EQ(bstr_view(b), text);
    EXPECT_EQ(b[text.size()], u'\0');
    SysFreeString(b);
}

// The text with an embedded NUL passes its length of 3 explicitly; built from the bare literal it
// would end at the NUL and hold only the first letter.
INSTANTIATE_TEST_SUITE_P(Texts, BstrRoundTrip,
                         testing::Values(u"", u"Open", u"합친파일.pptx", std::u16string(u"a\0b", 3),
                                         u"\U0001F600"));

TEST(Bstr, null_is_the_empty_string) {
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);
    BSTR b = SysAllocString(u"abc");
    EXPECT_EQ(SysStringLen(b), 3u);
    SysFreeString(b);
}

struct Utf8Case {
    std::string utf8;
    std::u16string utf16;
};

class Utf8Conversion : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Conversion, converts_both_ways) {
    EXPECT_EQ(to_utf16(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(to_utf8(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf8Conversion,
                         testing::Values(Utf8Case{"", u""}, Utf8Case{"deck.pptx", u"deck.pptx"},
                                         Utf8Case{"\xC3\xA9", u"é"},
                                         Utf8Case{"합치기 완료~~", u"합치기 완료~~"},
                                         Utf8Case{"\xF0\x9F\x98\x80", u"\U0001F600"}));

class MalformedUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(MalformedUtf8, becomes_the_replacement_character_never_another_one) {
    EXPECT_EQ(to_utf16(GetParam().utf8), GetParam().utf16);
}

// An ill-formed sequence here gives a single U+FFFD, not one per byte: F4 90 80 80 would decode to
// 0x110000 and becomes one character. Some literals are split because a \x escape takes in every
// hex digit after it, so the following a or b would join the byte.
INSTANTIATE_TEST_SUITE_P(Sequences, MalformedUtf8,
                         testing::Values(Utf8Case{"a\xFF"
                                                  "b",
                                                  u"a\uFFFDb"}, // no lead byte is 0xFF
                                         Utf8Case{"a\x80"
                                                  "b",
                                                  u"a\uFFFDb"},               // a lone continuation
                                         Utf8Case{"\xC0\x80", u"\uFFFD"},     // overlong U+0000
                                         Utf8Case{"\xE0\x80\xAF", u"\uFFFD"}, // overlong '/'
                                         Utf8Case{"\xED\xA0\x80", u"\uFFFD"}, // a surrogate
                                         Utf8Case{"\xF4\x90\x80\x80", u"\uFFFD"}, // past U+10FFFF
                                         Utf8Case{"\xE3\x81", u"\uFFFD"}, // cut off at the end
                                         Utf8Case{"\xE3\x81"
                                                  "a",
                                                  u"\uFFFDa"})); // cut off before more

TEST(Utf8Conversion, a_lone_surrogate_becomes_the_replacement_character) {
    // EF BF BD is U+FFFD in UTF-8. The first text ends after a high surrogate; the second starts
    // with a low one, and the letter after it must survive.
    EXPECT_EQ(to_utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(to_utf8(std::u16string{char16_t(0xDC00), u'a'}), "\xEF\xBF\xBD"
                                                               "a");
}

} // namespace
} // namespace hapchigi::com
