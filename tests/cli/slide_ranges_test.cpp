// Slides chosen with -s: those named, in the order named, with all they use and nothing that
// only the slides left out used.
#include "tests/support/deck_builder.h"
#include "tests/support/package_probe.h"
#include "tests/support/package_soundness.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

namespace hapchigi::testing {
namespace {

using Texts = std::vector<std::string>;

class SlideRanges : public ::testing::Test {
protected:
    // The texts give deck and place, so an expected list such as F3, F1, D5 shows where each slide
    // came from.
    SlideRanges() {
        write_deck(dir / "first.pptx",
                   {.slides = {{.text = "F1"}, {.text = "F2"}, {.text = "F3"}}});
        write_deck(
            dir / "deck.pptx",
            {.slides = {
                 {.text = "D1"}, {.text = "D2"}, {.text = "D3"}, {.text = "D4"}, {.text = "D5"}}});
    }
    // `arguments` name the decks by their names alone.
    ToolRun merge(const std::string& arguments) const {
        // The arguments go to the shell unquoted, which splits them at spaces, so a test can write
        // them as a user would. As the command changes folder first, a relative path to the
        // program would no longer lead to it. The output is out.pptx each time.
        return run_command("cd " + quoted(dir.path().string()) + " && " + quoted(HAPCHIGI_MERGE) +
                           " -o out.pptx " + arguments);
    }
    // GoogleTest makes a new fixture object for each test, so no test sees the files of another.
    ScratchDir dir;
};

TEST_F(SlideRanges, take_the_slides_named_in_the_order_named) {
    struct Case {
        std::string arguments;
        Texts texts;
    };
    // A choice holds for the next input alone: "--slides 1 deck.pptx deck.pptx" gives D1 and then
    // all five slides, after the three of first.pptx 3 + 1 + 5 = 9. "4-" runs to the last slide,
    // "5-3" counts down, and "2,2,1" takes slide 2 twice.
    const std::vector<Case> cases{
        {"first.pptx -s 2-3,5 deck.pptx", {"F1", "F2", "F3", "D2", "D3", "D5"}},
        {"first.pptx -s 4- deck.pptx", {"F1", "F2", "F3", "D4", "D5"}},
        {"first.pptx --slides=5-3 deck.pptx", {"F1", "F2", "F3", "D5", "D4", "D3"}},
        {"first.pptx -s2,2,1 deck.pptx", {"F1", "F2", "F3", "D2", "D2", "D1"}},
        {"first.pptx --slides 1 deck.pptx deck.pptx",
         {"F1", "F2", "F3", "D1", "D1", "D2", "D3", "D4", "D5"}},
        {"-s 3,1 first.pptx -s 5 deck.pptx", {"F3", "F1", "D5"}},
        {"-s 2- first.pptx -s 1 first.pptx", {"F2", "F3", "F1"}},
    };
    for (const auto& test : cases) {
        // Without this, a run that wrote nothing could be judged by the deck of the case before.
        std::filesystem::remove(dir / "out.pptx");
        auto run = merge(test.arguments);
        ASSERT_EQ(run.status, 0) << test.arguments << "\n" << run.output;
        EXPECT_EQ(PackageProbe(dir / "out.pptx").slide_texts, test.texts) << test.arguments;
        EXPECT_EQ(soundness_breaches(dir / "out.pptx"), std::vector<std::string>{})
            << test.arguments;
    }
}

TEST_F(SlideRanges, slides_a_deck_lacks_or_numbers_that_are_none_are_usage_errors) {
    struct Case {
        std::string arguments;
        std::string expected;
    };
    // The first five rows name slides beyond the end; one such number is enough, as in "2,4-6" for
    // a deck of 5, and "6-" is an error too, not an empty choice. The next five are not usable
    // numbers: "-3" is read as the value of -s and not as another option, and the twenty nines
    // exceed what 64 bits hold. The last three put the option where no single input follows it.
    const std::vector<Case> cases{
        {"first.pptx -s 6 deck.pptx", "deck.pptx: has 5 slides"},
        {"first.pptx -s 2,4-6 deck.pptx", "deck.pptx: has 5 slides"},
        {"first.pptx -s 6- deck.pptx", "deck.pptx: has 5 slides"},
        {"first.pptx -s 9-4 deck.pptx", "deck.pptx: has 5 slides"},
        {"-s 4 first.pptx deck.pptx", "first.pptx: has 3 slides"},
        {"first.pptx -s 0 deck.pptx", "slides are counted from 1"},
        {"first.pptx -s 2-x deck.pptx", "\"2-x\" is not one"},
        {"first.pptx -s 1,,2 deck.pptx", "\"1,,2\" is not one"},
        {"first.pptx -s -3 deck.pptx", "\"-3\" is not one"},
        {"first.pptx -s 99999999999999999999 deck.pptx", "too large"},
        {"first.pptx -s 1 -s 2 deck.pptx", "given twice for one input"},
        {"first.pptx deck.pptx -s 2", "-s (--slides) 2 is not followed by an input file"},
        {"first.pptx deck.pptx -s", "option -s needs slide numbers"},
    };
    for (const auto& test : cases) {
        // No case here succeeds, so the folder holds the two decks throughout and out.pptx must
        // not appear.
        auto before = dir.files();
        auto run = merge(test.arguments);
        // Usage errors end with status 2, whatever the choice of slides got wrong.
        EXPECT_EQ(run.status, 2) << test.arguments << "\n" << run.output;
        EXPECT_TRUE(run.output.starts_with("hapchigi-merge: ")) << run.output;
        EXPECT_NE(run.output.find(test.expected), std::string::npos) << test.arguments << "\n"
                                                                     << run.output;
        EXPECT_EQ(dir.files(), before) << test.arguments;
    }
}

TEST_F(SlideRanges, bring_what_the_slides_use_and_leave_what_only_the_others_used) {
    // Picture, notes with comment, and jump stand on separate slides, so a choice of slides
    // decides which parts belong in the output.
    write_deck(dir / "rich.pptx",
               {.slides = {{.text = "Plain"},
                           {.text = "Picture", .picture = picture_bytes(1)},
                           {.text = "Said", .notes = "notes", .comments = {{"Kim", "a comment"}}},
                           {.text = "Jump", .jump_to = 1}},
                .sections = true});
    // The accent colour sets its design apart from that of rich.pptx, so a merge of both has to
    // keep two masters.
    write_deck(dir / "other.pptx", {.slides = {{.text = "Other"}}, .accent = "C00000"});
    // Gives five slides, Other and then the four of rich.pptx. Slide 2 is therefore "Plain", and
    // choosing it must leave out the master that only "Other" used. The result is renamed because
    // merge() writes to out.pptx again.
    ASSERT_EQ(merge("other.pptx rich.pptx").status, 0);
    std::filesystem::rename(dir / "out.pptx", dir / "two-designs.pptx");
    struct Case {
        std::string arguments;
        Texts texts;
        // `notes` is compared with the notes pages and the notes masters, `comments` with the
        // comment parts and the author lists. One number serves for both because no row here has
        // more than one slide with notes or comments.
        std::size_t masters, pictures, notes, comments;
    };
    // The row "-s 4,3" must stay last: the strict check after the loop reads the out.pptx it
    // leaves. It drops slides 1 and 2 and so the target of the jump, while the notes and the
    // comment of slide 3 come along.
    const std::vector<Case> cases{
        {"-s 1 rich.pptx", {"Plain"}, 1, 0, 0, 0},
        {"-s 2 two-designs.pptx", {"Plain"}, 1, 0, 0, 0},
        {"-s 3,2 rich.pptx", {"Said", "Picture"}, 1, 1, 1, 1},
        {"-s 1 rich.pptx other.pptx", {"Plain", "Other"}, 2, 0, 0, 0},
        {"-s 1 other.pptx -s 2 rich.pptx", {"Other", "Picture"}, 2, 1, 0, 0},
        {"-s 4,3 rich.pptx", {"Jump", "Said"}, 1, 0, 1, 1},
    };
    for (const auto& test : cases) {
        std::filesystem::remove(dir / "out.pptx");
        auto run = merge(test.arguments);
        ASSERT_EQ(run.status, 0) << test.arguments << "\n" << run.output;
        PackageProbe out(dir / "out.pptx");
        EXPECT_EQ(out.slide_texts, test.texts) << test.arguments;
        EXPECT_EQ(out.masters, test.masters) << test.arguments;
        EXPECT_EQ(out.count_parts("/ppt/media/"), test.pictures) << test.arguments;
        EXPECT_EQ(out.count_parts("/ppt/notesSlides/notesSlide"), test.notes) << test.arguments;
        EXPECT_EQ(out.count_parts("/ppt/notesMasters/notesMaster"), test.notes) << test.arguments;
        EXPECT_EQ(out.count_parts("/ppt/comments/"), test.comments) << test.arguments;
        EXPECT_EQ(out.count_parts("/ppt/commentAuthors"), test.comments) << test.arguments;
        EXPECT_EQ(soundness_breaches(dir / "out.pptx"), std::vector<std::string>{})
            << test.arguments;
    }
    // The strict checker once, on a jump to a slide left out: it is slow to start.
    if (auto check = run_shared_tool("pkgcheck.py", {(dir / "out.pptx").string()})) {
        EXPECT_EQ(check->status, 0) << check->output;
    }
}

TEST_F(SlideRanges, take_slides_of_standard_input_read_once) {
    // Standard input and the named file are the same deck. Slides 3 and 1 come from "-" in an
    // order that goes backwards, so they cannot be taken while the input streams past; slide 2
    // then comes from the file.
    auto run = run_command("cd " + quoted(dir.path().string()) + " && " + quoted(HAPCHIGI_MERGE) +
                           " -o out.pptx -s 3,1 - -s 2 deck.pptx < deck.pptx");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PackageProbe(dir / "out.pptx").slide_texts, (Texts{"D3", "D1", "D2"}));
}

} // namespace
} // namespace hapchigi::testing
