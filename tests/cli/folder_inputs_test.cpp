// A folder given as an input stands for the presentations directly in it, in name order.
#include "tests/support/deck_builder.h"
#include "tests/support/package_probe.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <fstream>

namespace hapchigi::testing {
namespace {

// Running inside the scratch folder lets the tests use bare names and puts out.pptx beside the
// inputs.
ToolRun merge_in(const ScratchDir& dir, const std::string& arguments) {
    return run_command("cd " + quoted(dir.path().string()) + " && " + quoted(HAPCHIGI_MERGE) +
                       " -o out.pptx " + arguments);
}

TEST(FolderInputs, a_folder_gives_its_presentations_in_name_order_and_skips_the_rest) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / "강의" / "inner");
    // By plain character order "10" would come before "2". The expected "two", "ten" requires the
    // numbers to be compared by value.
    write_deck(dir / "강의" / "10 끝.pptx", {.slides = {{.text = "ten"}}});
    write_deck(dir / "강의" / "2 시작.pptx", {.slides = {{.text = "two"}}});
    // This deck lies one level deeper and must be left out, as must the text file beside the
    // folder's own decks.
    write_deck(dir / "강의" / "inner" / "1 안.pptx", {.slides = {{.text = "inner"}}});
    std::ofstream(dir / "강의" / "notes.txt") << "not a deck";
    write_deck(dir / "intro.pptx", {.slides = {{.text = "intro"}}});
    // The -s 1 applies to the input after it and not to the folder before it. The same deck may
    // also be given twice.
    auto run = merge_in(dir, "intro.pptx 강의 -s 1 intro.pptx");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PackageProbe(dir / "out.pptx").slide_texts,
              (std::vector<std::string>{"intro", "two", "ten", "intro"}));
}

TEST(FolderInputs, a_folder_with_no_presentation_or_with_slides_chosen_is_refused) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / "empty");
    std::filesystem::create_directories(dir / "decks");
    std::ofstream(dir / "empty" / "notes.txt") << "not a deck";
    write_deck(dir / "decks" / "a.pptx", {.slides = {{.text = "A"}}});
    struct Case {
        std::string arguments;
        int status;
        std::string expected;
    };
    // A folder with a deck does not make up for an empty one. Choosing slides from a folder is a
    // usage error, hence status 2.
    const std::vector<Case> cases{
        {"decks empty", 1, "hapchigi-merge: empty: is a folder with no presentation in it\n"},
        {"-s 1 decks", 2, "decks is a folder"},
    };
    for (const auto& test : cases) {
        auto run = merge_in(dir, test.arguments);
        EXPECT_EQ(run.status, test.status) << test.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(test.expected), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.pptx"));
    }
}

} // namespace
} // namespace hapchigi::testing
