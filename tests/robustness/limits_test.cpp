#include "engine/opc/error.h"
#include "engine/opc/package_writer.h"
#include "engine/opc/source_package.h"
#include "tests/robustness/raw_zip.h"
#include "tests/support/deck_builder.h"
#include "tests/support/package_probe.h"
#include "tests/support/thrown.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace hapchigi::testing {
namespace {

using opc::ErrorKind;
using opc::Limits;

// One cap's boundary: what stays at it opens, what goes one past it is refused.
struct CapCase {
    std::string name;
    Limits limits;
    std::vector<RawEntry> within;
    std::vector<RawEntry> beyond;
    std::string expected; // in the error of opening `beyond`
};

// At all three of these at once: each row's refused archive goes past one, and only one.
Limits tight_caps() {
    Limits limits;
    limits.max_entries = 2;
    limits.max_entry_size = 1000;
    limits.max_package_size = 1500;
    return limits;
}

// Every cap is checked against what the central directory claims, before anything is inflated.
TEST(ZipBombCaps, each_refuses_one_past_it_with_its_own_message_and_allows_what_stays_at_it) {
    const std::vector<CapCase> cases{
        {"entries",
         tight_caps(),
         {{"a", "1"}, {"b", "2"}},
         {{"a", "1"}, {"b", "2"}, {"c", "3"}},
         "too many entries"},
        {"entry size",
         tight_caps(),
         {{"big.xml", std::string(1000, 'x')}},
         {{"big.xml", std::string(1001, 'x')}},
         "\"big.xml\" unpacks too large"},
        {"package size",
         tight_caps(),
         {{"a.xml", std::string(1000, 'x')}, {"b.xml", std::string(500, 'y')}},
         {{"a.xml", std::string(1000, 'x')}, {"b.xml", std::string(1000, 'y')}},
         "the archive unpacks too large"},
        // Stored, so that the claim is exactly the ratio cap times the stored bytes.
        {"claimed ratio",
         {},
         {{"bomb.xml", std::string(2000, 'x'), false, 2000 * 1000}},
         {{"bomb.xml", "<tiny/>", true, 0xF0000000u}},
         "\"bomb.xml\" unpacks too large"},
    };
    for (const auto& test : cases) {
        ScratchDir dir;
        std::ofstream(dir / "fits.zip", std::ios::binary) << raw_zip(test.within);
        std::ofstream(dir / "bomb.zip", std::ios::binary) << raw_zip(test.beyond);
        EXPECT_EQ(opc::SourcePackage(dir / "fits.zip", test.limits).entries().size(),
                  test.within.size())
            << test.name;
        if (auto error = hapchigi::testing::thrown<opc::Error>(
                [&] { opc::SourcePackage package(dir / "bomb.zip", test.limits); }, test.name,
                ": opened")) {
            EXPECT_EQ(error->kind(), ErrorKind::too_large) << test.name;
            EXPECT_NE(error->detail().find(test.expected), std::string::npos)
                << test.name << ": " << error->what();
        }
    }
}

// Only parts read into memory meet the read cap: a picture far above it is copied as it is
// stored, never inflated, so decks of large media merge whatever their size.
TEST(ZipBombCaps, bound_parts_read_into_memory_but_not_parts_copied_raw) {
    ScratchDir dir;
    auto picture = picture_bytes(5, 50'000);
    write_zip(dir / "in.zip", {{"media/video.mp4", picture}});
    Limits limits;
    limits.max_read_size = 10'000;
    opc::SourcePackage source(dir / "in.zip", limits);
    const auto& entry = source.entries().front();
    if (auto error = hapchigi::testing::thrown<opc::Error>([&] { source.read(entry); },
                                                           "read above the cap")) {
        EXPECT_EQ(error->kind(), ErrorKind::too_large);
        EXPECT_NE(error->detail().find("/media/video.mp4 is too large"), std::string::npos)
            << error->what();
    }
    {
        opc::PackageWriter writer(files::SaveTarget{dir / "out.zip"});
        writer.add_copy(entry.name, source, entry);
        writer.commit();
    }
    opc::SourcePackage copied(dir / "out.zip");
    EXPECT_EQ(copied.read(copied.entries().front()), picture);
}

// A central directory that understates an entry cannot make a read run past what was allocated.
TEST(ZipBombCaps, an_entry_larger_than_claimed_is_refused_when_read) {
    ScratchDir dir;
    std::ofstream(dir / "liar.zip", std::ios::binary)
        << raw_zip({{"part.xml", std::string(100'000, 'x'), true, 100}});
    opc::SourcePackage source(dir / "liar.zip");
    if (auto error = hapchigi::testing::thrown<opc::Error>(
            [&] { source.read(source.entries().front()); }, "read")) {
        EXPECT_EQ(error->kind(), ErrorKind::damaged) << error->what();
    }
}

// Every input stays open until the save. A merge of more inputs than the soft limit on open
// files allows is run as its own process, since the limit is raised once per process.
TEST(OpenFileLimit, below_the_inputs_of_a_merge_is_raised_to_the_hard_one) {
    ScratchDir dir;
    write_deck(dir / "0.pptx", {.slides = {{.text = "deck"}}});
    std::string command =
        "ulimit -Sn 64 && " + quoted(HAPCHIGI_MERGE) + " -o " + quoted((dir / "out.pptx").string());
    for (int i = 0; i < 100; ++i) {
        auto input = dir / (std::to_string(i) + ".pptx");
        if (i > 0)
            std::filesystem::copy_file(dir / "0.pptx", input);
        command += " " + quoted(input.string());
    }
    auto run = run_command(command);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PackageProbe(dir / "out.pptx").slide_texts, std::vector<std::string>(100, "deck"));
}

// With the hard limit too low for the inputs, the merge fails on whichever open meets it
// (the first look at a file, libzip's, the engine's own), and each must say why.
TEST(OpenFileLimit, reached_fails_naming_the_input_and_the_systems_reason) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' own runtime needs file handles below these limits";
#endif
    ScratchDir dir;
    write_deck(dir / "in.pptx", {.slides = {{.text = "deck"}}});
    // More inputs than handles at every limit tried: each input holds one until the save.
    std::string inputs;
    for (int i = 0; i < 24; ++i)
        inputs += " " + quoted((dir / "in.pptx").string());
    for (int limit = 6; limit <= 20; ++limit) {
        // prlimit rather than the shell's ulimit: the shell would need spare handles for its
        // own redirections.
        auto run =
            run_command("prlimit --nofile=" + std::to_string(limit) + " " + quoted(HAPCHIGI_MERGE) +
                        " -o " + quoted((dir / "out.pptx").string()) + inputs);
        EXPECT_EQ(run.status, 1) << limit << ": " << run.output;
        EXPECT_TRUE(run.output.starts_with("hapchigi-merge: " + (dir / "in.pptx").string() + ": "))
            << limit << ": " << run.output;
        EXPECT_TRUE(run.output.ends_with(": Too many open files\n")) << limit << ": " << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_EQ(dir.files(), std::vector<std::string>{"in.pptx"}) << limit;
    }
}

} // namespace
} // namespace hapchigi::testing
