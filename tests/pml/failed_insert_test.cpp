#include "engine/pml/presentation.h"
#include "tests/support/deck_builder.h"
#include "tests/support/package_probe.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <map>

namespace hapchigi::testing {
namespace {

DeckPlan pictures(std::vector<std::string> texts, std::string accent, int seed) {
    DeckPlan deck_plan;
    for (auto& text : texts)
        deck_plan.slides.push_back({.text = text, .picture = picture_bytes(seed++)});
    deck_plan.accent = std::move(accent);
    return deck_plan;
}

// The bad slide fails part-way through its import: its master, layouts, theme and picture are
// already in when its own XML, which has to be rewritten to drop its jump to a slide that stays
// behind, turns out to be damaged. Whatever the failed insertion took in must be gone,
// including the names, ids and shared media it claimed, so that the next insertion writes
// exactly what it would have written without it.
TEST(FailedInsert, leaves_nothing_behind_for_the_next_insert) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", pictures({"A1", "A2"}, "4472C4", 1));
    write_deck(dir / "b.pptx", pictures({"B1"}, "FF0000", 2));
    auto deck_plan = pictures({"X1", "X2"}, "00AA00", 2);
    deck_plan.slides[0].jump_to = 2;
    auto entries = deck_entries(deck_plan);
    ASSERT_TRUE(entries.contains("ppt/slides/slide1.xml"));
    entries["ppt/slides/slide1.xml"] = "<p:sld";
    write_zip(dir / "bad.pptx", entries);

    auto expected = pml::Presentation::open(dir / "a.pptx");
    expected.insert_from_file(dir / "b.pptx", 1);
    expected.save_as(dir / "expected.pptx");

    for (auto index : {0u, 2u}) {
        auto presentation = pml::Presentation::open(dir / "a.pptx");
        EXPECT_THROW(presentation.insert_from_file(dir / "bad.pptx", index, {.slides = {{1, 1}}}),
                     pml::Error);
        EXPECT_EQ(presentation.slide_count(), 2u);
        presentation.insert_from_file(dir / "b.pptx", 1);
        presentation.save_as(dir / "out.pptx");
        auto got = package_contents(dir / "out.pptx");
        auto want = package_contents(dir / "expected.pptx");
        for (const auto& [name, bytes] : want)
            EXPECT_EQ(got[name], bytes) << name << " after a failed insert at " << index;
        EXPECT_EQ(got.size(), want.size()) << "after a failed insert at " << index;
    }
}

} // namespace
} // namespace hapchigi::testing
