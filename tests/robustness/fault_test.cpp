#include "engine/files/kept_output.h"
#include "engine/files/signal_cleanup.h"
#include "engine/pml/presentation.h"
#include "tests/robustness/child_process.h"
#include "tests/support/deck_builder.h"
#include "tests/support/file_snapshot.h"
#include "tests/support/package_probe.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hapchigi::testing {
namespace {

constexpr std::string_view temporary_prefix = ".~hapchigi.";

DeckPlan deck_of_pictures(int slides, std::size_t picture_size) {
    DeckPlan deck_plan;
    for (int i = 0; i < slides; ++i)
        deck_plan.slides.push_back(
            {.text = "big " + std::to_string(i), .picture = picture_bytes(i, picture_size)});
    return deck_plan;
}

// The size of the largest temporary file of a save now beside `target`; none when there is none.
std::optional<std::uintmax_t> temporary_size(const std::filesystem::path& target) {
    std::optional<std::uintmax_t> largest;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(target.parent_path(), error)) {
        if (!item.path().filename().string().starts_with(temporary_prefix))
            continue;
        auto size = std::filesystem::file_size(item.path(), error);
        if (!error)
            largest = std::max(largest.value_or(0), size);
    }
    return largest;
}

// A save killed while its temporary file holds this share of the finished output.
class KilledSave : public ::testing::TestWithParam<double> {};

TEST_P(KilledSave, leaves_the_previous_output_or_the_new_one_whole_and_the_next_save_cleans_up) {
    ScratchDir dir;
    auto big = dir / "big.pptx";
    auto out = dir / "out.pptx";
    write_deck(big, deck_of_pictures(12, 1 << 20));
    write_deck(dir / "old.pptx", {.slides = {{.text = "old"}}});
    pml::Presentation::open(dir / "old.pptx").save_as(out);
    FileSnapshot big_before(big), old_output(out);
    pml::Presentation::open(big).save_as(dir / "measure.pptx");
    auto full_size = std::filesystem::file_size(dir / "measure.pptx");
    std::filesystem::remove(dir / "measure.pptx");

    // Saves over and over, so that the kill lands in the middle of a save whenever it comes.
    // A kill can still fall between one save's rename and the next one's start; then it is
    // tried again, since only a kill inside a save leaves something to clean up.
    for (int attempt = 0; attempt < 5 && !temporary_size(out); ++attempt) {
        RunningChild saver([&] {
            auto presentation = pml::Presentation::open(big);
            while (true)
                presentation.save_as(out);
        });
        auto threshold = static_cast<std::uintmax_t>(GetParam() * static_cast<double>(full_size));
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (temporary_size(out).value_or(0) < std::max<std::uintmax_t>(threshold, 1)) {
            ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "no save was ever seen writing";
        }
        saver.kill();
    }

    FileSnapshot after_kill(out);
    ASSERT_TRUE(after_kill.exists);
    if (after_kill.bytes != old_output.bytes) {
        EXPECT_EQ(PackageProbe(out).slide_texts.size(), 12u) << "a truncated output";
    }
    EXPECT_TRUE(temporary_size(out)) << "the kill left no temporary behind to clean";

    pml::Presentation::open(dir / "old.pptx").save_as(out);
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"big.pptx", "old.pptx", "out.pptx"}));
    EXPECT_EQ(PackageProbe(out).slide_texts, std::vector<std::string>{"old"});
    EXPECT_TRUE(FileSnapshot(big) == big_before);
}

INSTANTIATE_TEST_SUITE_P(AtShareWritten, KilledSave, ::testing::Values(0.0, 0.3, 0.6, 0.95));

// The command line stopped by Ctrl-C (SIGINT), a polite kill (SIGTERM) or a closed terminal
// (SIGHUP) while it writes a large output.
class InterruptedMerge : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedMerge,
       removes_its_temporary_file_keeps_the_previous_output_and_ends_by_the_signal) {
    ScratchDir dir;
    auto big = dir / "big.pptx";
    auto out = dir / "out.pptx";
    write_deck(big, deck_of_pictures(12, 1 << 20));
    write_deck(out, {.slides = {{.text = "old"}}});
    FileSnapshot previous(out);
    std::vector<std::string> arguments{"hapchigi-merge", "-o", out.string()};
    for (int i = 0; i < 8; ++i)
        arguments.push_back(big.string());

    // Stopped as soon as its temporary file is there; a merge that ends before the poll sees
    // it is tried again.
    int status = 0;
    for (int attempt = 0; attempt < 5 && !WIFSIGNALED(status); ++attempt) {
        write_deck(out, {.slides = {{.text = "old"}}});
        previous = FileSnapshot(out);
        RunningChild merge([&] {
            std::vector<char*> argv;
            for (auto& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(HAPCHIGI_MERGE, argv.data());
        });
        while (merge.running() && !temporary_size(out)) {
        }
        status = merge.stop(GetParam());
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "the merge always ended before it could be stopped";
    EXPECT_EQ(WTERMSIG(status), GetParam());
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"big.pptx", "out.pptx"}));
    EXPECT_TRUE(FileSnapshot(out) == previous);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedMerge, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(strsignal(info.param)); });

// The window's merger on a.pptx and b.pptx into out.pptx, over an earlier output or none.
std::filesystem::path window_merge_inputs(const ScratchDir& dir, bool had_output) {
    write_deck(dir / "a.pptx", {.slides = {{.text = "a"}}});
    write_deck(dir / "b.pptx", {.slides = {{.text = "b"}}});
    if (had_output)
        write_deck(dir / "out.pptx", {.slides = {{.text = "old"}}});
    return dir / "out.pptx";
}

// The merger's saves: SaveAs of the first deck (saves == 0: named for a save to come, written
// by none), then (saves == 2) Save of the whole merge.
void save_as_the_window_does(const ScratchDir& dir, files::KeptOutput& kept, int saves) {
    auto presentation = pml::Presentation::open(dir / "a.pptx");
    if (saves == 0) {
        presentation.save_as_later(presentation.save_target(dir / "out.pptx"));
        return;
    }
    presentation.save_as(dir / "out.pptx");
    kept.saved();
    if (saves == 2) {
        presentation.insert_from_file(dir / "b.pptx", 1);
        presentation.save();
        kept.saved();
    }
}

// The window's merger saves over the output before the merge is done (SaveAs), and again over
// its own first save (Save); a signal after either must put the previous output back, or
// remove the new one where there was none.
TEST(InterruptedMerge, in_the_window_puts_back_what_stood_at_the_output) {
    for (bool had_output : {true, false}) {
        for (int saves : {0, 1, 2}) {
            ScratchDir dir;
            auto out = window_merge_inputs(dir, had_output);
            FileSnapshot previous(out);
            auto report = run_in_child([&]() -> std::string {
                files::clean_up_on_signals();
                files::KeptOutput kept(files::SaveTarget{out});
                save_as_the_window_does(dir, kept, saves);
                ::raise(SIGTERM);
                return "not stopped";
            });
            const auto label = std::to_string(had_output) + " " + std::to_string(saves);
            EXPECT_EQ(report, "child ended abnormally (status " + std::to_string(SIGTERM) + ")");
            EXPECT_TRUE(FileSnapshot(out) == previous) << label;
            auto expected_files = had_output
                                      ? std::vector<std::string>{"a.pptx", "b.pptx", "out.pptx"}
                                      : std::vector<std::string>{"a.pptx", "b.pptx"};
            EXPECT_EQ(dir.files(), expected_files) << label;
        }
    }
}

// Once the work ends well, only the last save stands at the output, whatever stood there.
TEST(InterruptedMerge, a_finished_window_merge_leaves_only_its_output) {
    for (bool had_output : {true, false}) {
        ScratchDir dir;
        auto out = window_merge_inputs(dir, had_output);
        {
            files::KeptOutput kept(files::SaveTarget{out});
            save_as_the_window_does(dir, kept, 2);
            kept.finish();
        }
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"a.pptx", "b.pptx", "out.pptx"}))
            << had_output;
        EXPECT_EQ(pml::Presentation::open(out).slide_count(), 2u) << had_output;
    }
}

struct DiskFault {
    std::string name;
    std::string mount_options;   // of the small disk the output lives on
    unsigned long remount_flags; // applied once the first output is there
    std::string expected;        // in the error of the second save
};

void PrintTo(const DiskFault& fault, std::ostream* out) {
    *out << fault.name;
}

class FaultyDisk : public ::testing::TestWithParam<DiskFault> {};

// On a disk of its own (a small tmpfs in a private mount namespace): the first save fits, the
// second meets the fault and must leave the first output as it was.
TEST_P(FaultyDisk, makes_save_fail_clearly_and_keeps_the_previous_output) {
    ScratchDir dir;
    write_deck(dir / "small.pptx", {.slides = {{.text = "small"}}});
    write_deck(dir / "big.pptx", deck_of_pictures(4, 1 << 20));
    auto disk = dir / "disk";
    std::filesystem::create_directory(disk);
    auto out = disk / "out.pptx";
    auto report = run_in_child([&]() -> std::string {
        if (!private_mounts() ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, GetParam().mount_options.c_str()) != 0)
            return "skip";
        pml::Presentation::open(dir / "small.pptx").save_as(out);
        FileSnapshot before(out);
        if (GetParam().remount_flags &&
            ::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | GetParam().remount_flags,
                    nullptr) != 0)
            return "skip";
        auto presentation = pml::Presentation::open(dir / "big.pptx");
        std::string message = "saved";
        try {
            presentation.save_as(out);
        } catch (const pml::Error& error) {
            message = error.what();
        }
        std::string listing;
        for (const auto& item : std::filesystem::directory_iterator(disk))
            listing += item.path().filename().string() + " ";
        return message + "\n" + listing + "\n" + (FileSnapshot(out) == before ? "kept" : "changed");
    });
    if (report == "skip")
        GTEST_SKIP() << "cannot mount a small disk here";
    auto message = report.substr(0, report.find('\n'));
    EXPECT_TRUE(message.starts_with(out.string() + ": ")) << report;
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with("\nout.pptx \nkept")) << report;
}

INSTANTIATE_TEST_SUITE_P(Table, FaultyDisk,
                         ::testing::Values(DiskFault{"full", "size=1m", 0, "No space left"},
                                           DiskFault{"read_only", "size=16m", MS_RDONLY,
                                                     "Read-only"}),
                         [](const auto& info) { return info.param.name; });

// A file the user may not read, directly or because its folder is closed. The super-user reads
// anyway, so the attempt is made as "nobody".
TEST(UnreadableInput, is_refused_by_open_and_by_the_command_line_naming_it) {
    ScratchDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    std::filesystem::create_directory(dir / "closed");
    write_deck(dir / "locked.pptx", {.slides = {{.text = "x"}}});
    write_deck(dir / "closed/inside.pptx", {.slides = {{.text = "x"}}});
    std::filesystem::permissions(dir / "locked.pptx", std::filesystem::perms::none);
    std::filesystem::permissions(dir / "closed", std::filesystem::perms::none);
    for (auto file : {dir / "locked.pptx", dir / "closed/inside.pptx"}) {
        auto report = run_in_child([&]() -> std::string {
            if (::geteuid() == 0 && !drop_to_nobody())
                return "cannot become nobody";
            std::string message = "opened";
            try {
                pml::Presentation::open(file);
            } catch (const pml::Error& error) {
                message = error.what();
            }
            auto run =
                run_command(quoted(HAPCHIGI_MERGE) + " -o " + quoted((dir / "out.pptx").string()) +
                            " " + quoted(file.string()));
            return message + "\n" + std::to_string(run.status) + " " + run.output;
        });
        EXPECT_EQ(report, file.string() +
                              ": cannot be read: Permission denied\n1 hapchigi-merge: " +
                              file.string() + ": cannot be read: Permission denied\n");
    }
}

} // namespace
} // namespace hapchigi::testing
