#include "engine/pml/presentation.h"
#include "tests/robustness/hostile_packages.h"
#include "tests/robustness/raw_zip.h"
#include "tests/support/deck_builder.h"
#include "tests/support/file_snapshot.h"
#include "tests/support/package_probe.h"
#include "tests/support/package_soundness.h"
#include "tests/support/thrown.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace hapchigi::testing {
namespace {

void expect_clear_message(const std::string& message, const std::filesystem::path& file,
                          const std::string& expected) {
    EXPECT_TRUE(message.starts_with(file.string() + ": ")) << message;
    EXPECT_NE(message.find(expected), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

// A failing command prints exactly one line, "hapchigi-merge: <file>: <what is wrong>".
void expect_one_line_about(const ToolRun& run, const std::filesystem::path& file,
                           const std::string& expected) {
    EXPECT_EQ(run.status, 1) << run.output;
    ASSERT_TRUE(run.output.ends_with('\n')) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    const std::string prefix = "hapchigi-merge: ";
    ASSERT_TRUE(run.output.starts_with(prefix)) << run.output;
    expect_clear_message(run.output.substr(prefix.size(), run.output.size() - prefix.size() - 1),
                         file, expected);
}

ToolRun merge_command(const std::filesystem::path& output,
                      const std::vector<std::filesystem::path>& inputs) {
    std::string command = quoted(HAPCHIGI_MERGE) + " -o " + quoted(output.string());
    for (const auto& input : inputs)
        command += " " + quoted(input.string());
    return run_command(command);
}

// A good deck and the hostile file side by side in a fresh folder.
class HostileFile : public ::testing::TestWithParam<HostileInput> {
protected:
    HostileFile() {
        write_deck(good_, {.slides = {{.text = "good"}}});
        GetParam().make(bad_);
        listing_ = dir_.files();
        good_before_.emplace(good_);
        bad_before_.emplace(bad_);
    }

    // Neither input was touched, and no file was added or removed beside them.
    void expect_nothing_written() const {
        EXPECT_TRUE(FileSnapshot(good_) == *good_before_) << "the good input changed";
        EXPECT_TRUE(FileSnapshot(bad_) == *bad_before_) << "the bad input changed";
        EXPECT_EQ(dir_.files(), listing_);
    }

    ScratchDir dir_;
    std::filesystem::path good_ = dir_ / "good.pptx";
    std::filesystem::path bad_ = dir_ / (GetParam().name + ".pptx");
    std::vector<std::string> listing_;
    std::optional<FileSnapshot> good_before_, bad_before_;
};

TEST_P(HostileFile, is_refused_by_open_and_by_insert_with_a_message_naming_it) {
    if (auto error = hapchigi::testing::thrown<pml::Error>([&] { pml::Presentation::open(bad_); },
                                                           "opened")) {
        expect_clear_message(error->what(), bad_, GetParam().expected);
    }
    auto presentation = pml::Presentation::open(good_);
    if (auto error = hapchigi::testing::thrown<pml::Error>(
            [&] { presentation.insert_from_file(bad_, 1); }, "inserted")) {
        expect_clear_message(error->what(), bad_, GetParam().expected);
    }
    expect_nothing_written();
    // The failed insertion left the presentation as it was.
    EXPECT_EQ(presentation.slide_count(), 1u);
    presentation.save_as(dir_ / "after.pptx");
    EXPECT_EQ(PackageProbe(dir_ / "after.pptx").slide_texts, std::vector<std::string>{"good"});
}

TEST_P(HostileFile, is_refused_by_the_command_line_in_one_line_with_nothing_written) {
    for (const auto& inputs : {std::vector{bad_, good_}, std::vector{good_, bad_}}) {
        expect_one_line_about(merge_command(dir_ / "out.pptx", inputs), bad_, GetParam().expected);
        expect_nothing_written();
    }
}

std::string case_name(const ::testing::TestParamInfo<HostileInput>& info) {
    auto name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, HostileFile, ::testing::ValuesIn(hostile_inputs(Outcome::refused)),
                         case_name);

// Relationships parts are parsed once for each form they are stored in. One stored in the same
// bytes as a part read before, under a header those bytes do not match, is refused all the same.
TEST(StoredRelationships, like_a_part_read_before_are_still_checked_against_their_header) {
    ScratchDir dir;
    std::vector<RawEntry> entries;
    for (auto& [name, data] : deck_entries({.slides = {{.text = "one"}}}))
        entries.push_back({.name = name, .data = data});
    auto write = [&](const std::filesystem::path& file) {
        std::ofstream(file, std::ios::binary) << raw_zip(entries);
    };
    write(dir / "sound.pptx");
    const std::string rels = "ppt/slides/_rels/slide1.xml.rels";
    auto& entry = *std::find_if(entries.begin(), entries.end(),
                                [&](const auto& entry) { return entry.name == rels; });
    entry.claimed_crc = crc_of(entry.data) ^ 1;
    write(dir / "bad-crc.pptx");

    auto presentation = pml::Presentation::open(dir / "sound.pptx");
    presentation.insert_from_file(dir / "sound.pptx", 1);
    if (auto error = hapchigi::testing::thrown<pml::Error>(
            [&] { presentation.insert_from_file(dir / "bad-crc.pptx", 2); }, "inserted")) {
        expect_clear_message(error->what(), dir / "bad-crc.pptx",
                             "/" + rels + ": its CRC does not match");
    }
    EXPECT_EQ(presentation.slide_count(), 2u);
}

// A copied part is checked once for the same bytes, but only where it may name the same
// relationships: a layout written as a sound one was, whose relationships lack one it names, is
// still refused, after the sound one and before it.
TEST(CopiedParts, like_a_sound_one_are_checked_against_their_own_relationships) {
    ScratchDir dir;
    auto entries = deck_entries({.slides = {{.text = "one", .picture = picture_bytes(7)}}});
    auto& layout = entries["ppt/slideLayouts/slideLayout1.xml"];
    layout.insert(layout.find("</p:cSld>"),
                  "<p:custDataLst><p:tags r:id=\"rId2\"/></p:custDataLst>");
    auto& rels = entries["ppt/slideLayouts/_rels/slideLayout1.xml.rels"];
    const auto lacking = rels;
    rels.insert(rels.find("</Relationships>"),
                "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/"
                "officeDocument/2006/relationships/image\" Target=\"../media/image1.png\"/>");
    write_zip(dir / "sound.pptx", entries);
    rels = lacking;
    write_zip(dir / "lacking.pptx", entries);
    for (const auto& inputs : {std::vector{dir / "sound.pptx", dir / "lacking.pptx"},
                               std::vector{dir / "lacking.pptx", dir / "sound.pptx"}})
        expect_one_line_about(merge_command(dir / "out.pptx", inputs), dir / "lacking.pptx",
                              "/ppt/slideLayouts/slideLayout1.xml: its reference id=\"rId2\"");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.pptx"));
}

// Whatever it holds, a written file is sound: the project's own check, and the shared
// checker when it is there.
void expect_sound(const std::filesystem::path& file) {
    EXPECT_EQ(soundness_breaches(file), std::vector<std::string>{});
    if (auto run = run_shared_tool("pkgcheck.py", {"-q", file.string()})) {
        EXPECT_EQ(run->status, 0) << run->output;
    }
}

// A part copied as it is is only read as the merge is saved: the save fails naming the file
// and the part, and writes nothing.
class DamagedPartFile : public HostileFile {};

TEST_P(DamagedPartFile, fails_the_save_naming_the_file_and_the_part) {
    auto first = pml::Presentation::open(bad_);
    auto later = pml::Presentation::open(good_);
    later.insert_from_file(bad_, 1);
    for (auto* presentation : {&first, &later}) {
        if (auto error = hapchigi::testing::thrown<pml::Error>(
                [&] { presentation->save_as(dir_ / "out.pptx"); }, "saved")) {
            expect_clear_message(error->what(), bad_, GetParam().expected);
        }
        expect_nothing_written();
    }
    for (const auto& inputs : {std::vector{bad_, good_}, std::vector{good_, bad_}}) {
        expect_one_line_about(merge_command(dir_ / "out.pptx", inputs), bad_, GetParam().expected);
        expect_nothing_written();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedPartFile,
                         ::testing::ValuesIn(hostile_inputs(Outcome::refused_on_save)), case_name);

// Damage office suites mend as they open a file is mended by the merge too.
class MendableFile : public HostileFile {};

TEST_P(MendableFile, merges_into_a_sound_file_as_first_and_as_later_input) {
    for (const auto& inputs : {std::vector{bad_, good_}, std::vector{good_, bad_}}) {
        auto output = dir_ / "out.pptx";
        auto run = merge_command(output, inputs);
        ASSERT_EQ(run.status, 0) << run.output;
        expect_sound(output);
        EXPECT_EQ(PackageProbe(output).slide_texts.size(), 2u);
        std::filesystem::remove(output);
    }
    EXPECT_TRUE(FileSnapshot(bad_) == *bad_before_) << "the input changed";
}

INSTANTIATE_TEST_SUITE_P(Table, MendableFile, ::testing::ValuesIn(hostile_inputs(Outcome::mended)),
                         case_name);

TEST(CorpusDamagedDecks, are_refused_naming_the_file) {
    auto folder = shared_dir() / "corpus" / "bad" / "poi";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << folder << " is absent";
    ScratchDir dir;
    int seen = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        ++seen;
        const auto& file = item.path();
        SCOPED_TRACE(file.string());
        if (auto error = hapchigi::testing::thrown<pml::Error>(
                [&] { pml::Presentation::open(file); }, "opened")) {
            expect_clear_message(error->what(), file, "presentation package");
        }
        expect_one_line_about(merge_command(dir / "out.pptx", {file}), file,
                              "presentation package");
        EXPECT_TRUE(dir.files().empty());
    }
    EXPECT_GT(seen, 0);
}

} // namespace
} // namespace hapchigi::testing
