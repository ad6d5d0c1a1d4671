/*
 * Merges two decks with different accent colours, without and with --destination-theme, and
 * compares the number of slide masters in the output.
 */
#include "tests/support/deck_builder.h"
#include "tests/support/package_probe.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

namespace hapchigi::testing {
namespace {

TEST(Cli, destination_theme_option_gives_inserted_slides_the_first_design) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", {.slides = {{.text = "A"}}});
    write_deck(dir / "b.pptx", {.slides = {{.text = "B"}}, .accent = "FF0000"});
    auto inputs = quoted((dir / "a.pptx").string()) + " " + quoted((dir / "b.pptx").string());
    // Without the option both designs stay, giving 2 masters; with it the second deck takes the
    // first design and 1 is left. Both runs write to the same file.
    for (auto [option, masters] : {std::pair{"", 2u}, std::pair{"--destination-theme ", 1u}}) {
        auto output = dir / "out.pptx";
        auto run = run_command(quoted(HAPCHIGI_MERGE) + " " + option + "-o " +
                               quoted(output.string()) + " " + inputs);
        ASSERT_EQ(run.status, 0) << run.output;
        PackageProbe probe(output);
        EXPECT_EQ(probe.slide_texts, (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(probe.masters, masters) << option;
    }
}

} // namespace
} // namespace hapchigi::testing
