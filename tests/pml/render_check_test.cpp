#include "engine/pml/presentation.h"
#include "tests/support/deck_builder.h"
#include "tests/support/libreoffice.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

namespace hapchigi::testing {
namespace {

// A deck whose one text box says nothing about its size: it takes it from the deck's default
// text style (or the built-in 18 pt), and wraps inside a box a quarter of the slide wide.
std::map<std::string, std::string> deck(long long width, long long height,
                                        const std::string& default_size) {
    DeckPlan deck{.slides = {{.text = "Every slide looks as it did, whatever deck it came from"}},
                  .width = width,
                  .height = height};
    if (!default_size.empty())
        deck.default_text_style = "<a:lvl1pPr><a:defRPr sz=\"" + default_size + "\"/></a:lvl1pPr>";
    auto entries = deck_entries(deck);
    auto& slide = entries["ppt/slides/slide1.xml"];
    auto at = slide.find("<p:spPr/>");
    slide.replace(at, 9,
                  "<p:spPr><a:xfrm><a:off x=\"" + std::to_string(width / 8) + "\" y=\"" +
                      std::to_string(height / 8) + "\"/><a:ext cx=\"" + std::to_string(width / 4) +
                      "\" cy=\"" + std::to_string(height / 2) + "\"/></a:xfrm></p:spPr>");
    return entries;
}

// LibreOffice renders the inputs and the output; each slide must look like its source. Slow
// (a LibreOffice start per file), so one merge shows both faults: a deck with other text
// defaults, and one of twice the size with yet others.
TEST(RenderCheck, inserted_text_looks_as_in_its_own_deck) {
    if (address_sanitizer)
        GTEST_SKIP() << "the normal build renders the same merge";
    auto tool = shared_dir() / "tools" / "render_compare.py";
    if (!std::filesystem::exists(tool) || !libreoffice_installed() ||
        run_command("command -v pdftoppm").status != 0 ||
        run_command("/usr/bin/python3 -c 'import numpy, PIL'").status != 0)
        GTEST_SKIP() << "needs LibreOffice, poppler-utils, python3-pil and python3-numpy";
    ScratchDir dir;
    std::vector<std::filesystem::path> inputs{dir / "ours.pptx", dir / "theirs.pptx",
                                              dir / "large.pptx"};
    write_zip(inputs[0], deck(12192000, 6858000, "1200"));
    write_zip(inputs[1], deck(12192000, 6858000, "2800"));
    write_zip(inputs[2], deck(24384000, 13716000, ""));
    auto presentation = pml::Presentation::open(inputs[0]);
    presentation.insert_from_file(inputs[1], 1);
    presentation.insert_from_file(inputs[2], 2);
    presentation.save_as(dir / "merged.pptx");
    std::string command = "/usr/bin/python3 " + quoted(tool.string()) + " -o " +
                          quoted((dir / "merged.pptx").string());
    for (const auto& input : inputs)
        command += " " + quoted(input.string());
    auto run = run_command(command);
    EXPECT_EQ(run.status, 0) << run.output;
}

} // namespace
} // namespace hapchigi::testing
