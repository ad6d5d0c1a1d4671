/*
 * Pins down the string type, the file name and casing helpers, the string list and component
 * ownership. The string tests fix the conversions and the counting from 1, on which callers' index
 * arithmetic depends, while list indexes count from 0. The list tests compare whole contents
 * through entries(), so a misplaced or lost entry shows up as well as a wrong count. The ownership
 * test counts destructor runs.
 */
#include <QString>
#include <gtest/gtest.h>

#include "tests/support/thrown.h"
#include "vcl/Classes.h"
#include "vcl/SysUtils.h"

namespace {

TEST(UnicodeString, round_trips_korean_through_qstring_and_utf16) {
    const UnicodeString text(u"합친파일.pptx");
    // Length counts UTF-16 units: four Hangul syllables and the five characters of .pptx make 9,
    // although the UTF-8 form takes more bytes.
    EXPECT_EQ(text.Length(), 9);
    EXPECT_EQ(UnicodeString(static_cast<QString>(text)), text);
    EXPECT_EQ(static_cast<std::u16string>(text), u"합친파일.pptx");
    EXPECT_EQ(UnicodeString("합친파일.pptx"), text); // narrow text is UTF-8
    EXPECT_EQ(text.utf8(), "합친파일.pptx");
}

TEST(UnicodeString, one_based_substring_and_search) {
    const UnicodeString text(u".PPTX");
    EXPECT_EQ(text.SubString(2, 3), u"PPT");
    // T is the fourth character, and a count running past the end is cut to what is left. A start
    // beyond the end gives an empty string instead of an error.
    EXPECT_EQ(text.SubString(4, 10), u"TX");
    EXPECT_EQ(text.SubString(6, 1), u"");
    EXPECT_EQ(UnicodeString(u".").SubString(2, 3), u"");
    // The match starts at the second P, position 3. The search minds case, so a small x is not
    // found and gives 0, which is never a valid position.
    EXPECT_EQ(text.Pos(u"PT"), 3);
    EXPECT_EQ(text.Pos(u"x"), 0);
    EXPECT_EQ(UnicodeString(u"/a/b.c").LastDelimiter(u"/."), 5);
}

// A full stop in a directory name does not count, a trailing one is an extension by itself, and a
// name that begins with its only full stop is all extension.
TEST(SysUtils, extension_starts_at_the_last_full_stop_after_the_last_delimiter) {
    const struct {
        const char16_t* name;
        const char16_t* extension;
    } cases[] = {
        {u"/home/u/deck.pptx", u".pptx"}, {u"/home/u/deck.tar.pptx", u".pptx"},
        {u"/home/u/deck", u""},           {u"/home/u.d/deck", u""},
        {u"/home/u/deck.", u"."},         {u"/home/u/.ppt", u".ppt"},
        {u"발표.PpT", u".PpT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractFileExt(c.name), c.extension) << UnicodeString(c.name);
}

TEST(SysUtils, upper_casing_covers_more_than_ascii) {
    EXPECT_EQ(AnsiUpperCase(u".pptx"), u".PPTX");
    EXPECT_EQ(AnsiUpperCase(u"äöü é"), u"ÄÖÜ É");
    EXPECT_EQ(AnsiUpperCase(u"합치기"), u"합치기");
}

// Reads through the public Count and Strings, so the tests also cover those properties.
std::vector<UnicodeString> entries(const TStrings& list) {
    std::vector<UnicodeString> out;
    for (int i = 0; i < list.Count; ++i)
        out.push_back(list.Strings[i]);
    return out;
}

TEST(TStringList, adds_in_order_keeps_duplicates_and_clears) {
    TStringList list;
    EXPECT_EQ(list.Add(u"b"), 0);
    EXPECT_EQ(list.Add(u"a"), 1);
    EXPECT_EQ(list.Add(u"b"), 2);
    EXPECT_EQ(entries(list), (std::vector<UnicodeString>{u"b", u"a", u"b"}));
    list.Clear();
    EXPECT_EQ(list.Count, 0);
}

// For 1 to 3, taking B out leaves A, C, D, E, and inserting at 3 gives A, C, D, B, E: the new
// index is where the entry ends up.
TEST(TStringList, move_counts_the_new_index_before_taking_the_entry_out) {
    const struct {
        int from, to;
        std::vector<UnicodeString> expected;
    } cases[] = {
        {1, 3, {u"A", u"C", u"D", u"B", u"E"}},
        {3, 1, {u"A", u"D", u"B", u"C", u"E"}},
        {2, 2, {u"A", u"B", u"C", u"D", u"E"}},
        {0, 4, {u"B", u"C", u"D", u"E", u"A"}},
    };
    for (const auto& c : cases) {
        TStringList list;
        for (const char16_t* entry : {u"A", u"B", u"C", u"D", u"E"})
            list.Add(entry);
        list.Move(c.from, c.to);
        EXPECT_EQ(entries(list), c.expected) << c.from << " -> " << c.to;
    }
}

TEST(TStringList, a_bad_index_raises_the_list_error_and_changes_nothing) {
    TStringList list;
    list.Add(u"A");
    const struct {
        std::function<void()> action;
        const char16_t* message;
    } cases[] = {
        {[&] { (void)list.Strings[1]; }, u"List index out of bounds (1)"},
        {[&] { list.Move(-1, 0); }, u"List index out of bounds (-1)"},
        {[&] { list.Delete(3); }, u"List index out of bounds (3)"},
        {[&] { list.Insert(-1, u"x"); }, u"List index out of bounds (-1)"},
    };
    // The list holds one entry, so 1 is already out of range for reading. The message must carry
    // the offending index.
    for (const auto& c : cases) {
        if (auto error = hapchigi::testing::thrown<EListError>([&] { c.action(); }, "no error for ",
                                                               UnicodeString(c.message))) {
            EXPECT_EQ(error->Message, c.message);
        }
    }
    EXPECT_EQ(entries(list), std::vector<UnicodeString>{u"A"});
}

// Deleting early by hand counts 1. The owner's end then frees first, which frees the component it
// owns, making 3. Had the owner kept its pointer to early, that object would be deleted twice.
TEST(TComponent, frees_what_it_owns_and_forgets_what_died_first) {
    int freed = 0;
    struct Counted : TComponent {
        Counted(TComponent* owner, int& freed) : TComponent(owner), freed_(freed) {}
        ~Counted() override { ++freed_; }
        int& freed_;
    };
    {
        TComponent owner(nullptr);
        auto* first = new Counted(&owner, freed);
        new Counted(first, freed);
        auto* early = new Counted(&owner, freed);
        delete early;
        EXPECT_EQ(freed, 1);
    }
    EXPECT_EQ(freed, 3);
}

} // namespace
