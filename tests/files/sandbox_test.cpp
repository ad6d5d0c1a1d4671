/*
 * Runs small shell commands inside Sandbox to see which files and devices they reach, and checks
 * what it answers when it cannot be used. What to show is stated first; wrap() then turns a
 * command into a longer argument list, which command_line quotes for run_command. Only the first
 * test needs a working sandbox, and it is skipped where there is none.
 */
#include "engine/files/sandbox.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace hapchigi::files {
namespace {

using testing::run_command;
using testing::ScratchDir;

// Quotes each argument by itself, so that a probe's whole script reaches the inner shell as one
// argument.
std::string command_line(const std::vector<std::string>& arguments) {
    std::string line;
    for (const auto& argument : arguments)
        line += testing::quoted(argument) + " ";
    return line;
}

TEST(Sandbox, shows_the_system_and_what_it_is_shown_and_nothing_else) {
    if (auto reason = Sandbox::unavailable())
        GTEST_SKIP() << "no sandbox here: " << *reason;
    ScratchDir dir;
    std::ofstream(dir / "deck.ppt") << "the deck";
    std::ofstream(dir / "beside.png") << "a picture beside it";
    std::filesystem::create_directory(dir / "private");
    ScratchDir elsewhere; // another folder of the system's temporary folder
    std::ofstream(elsewhere / "other.txt") << "another program's file";
    // The parent folder is never made on disk; it should exist only in the view from inside.
    auto seen = dir / "seen" / "0.ppt";
    auto home = std::getenv("HOME") ? std::string(std::getenv("HOME")) : "/root";
    Sandbox sandbox;
    sandbox.show_writable(dir / "private");
    sandbox.show_file_as(dir / "deck.ppt", seen);
    // Each probe prints one word: what the program inside found.
    struct Probe {
        std::string what, shell, expected;
    };
    const std::vector<Probe> probes{
        {"the file shown", "cat " + testing::quoted(seen.string()), "the deck"},
        {"the file where it is", "cat " + testing::quoted((dir / "deck.ppt").string()), "absent"},
        {"a file beside it", "cat " + testing::quoted((dir / "beside.png").string()), "absent"},
        {"a file beside where it is seen",
         "ls " + testing::quoted(seen.parent_path().string()) + " | tr -d '\\n'", "0.ppt"},
        {"another temporary file", "cat " + testing::quoted((elsewhere / "other.txt").string()),
         "absent"},
        {"the home folder", "test -e " + testing::quoted(home) + " && echo present", "absent"},
        {"the system", "test -x /bin/sh && echo present", "present"},
        {"writing where allowed",
         "echo x > " + testing::quoted((dir / "private" / "new").string()) + " && echo written",
         "written"},
        {"writing over the file shown",
         "echo x > " + testing::quoted(seen.string()) + " && echo written", "absent"},
        {"network devices", "grep -c : /proc/net/dev", "1"},
    };
    for (const auto& probe : probes) {
        // A failing command prints "absent" and its own error text is dropped, so a refusal and a
        // missing file read alike. The probe that pipes ls into tr takes its status from tr.
        auto script = "(" + probe.shell + ") 2>/dev/null || echo absent";
        auto run = run_command(command_line(sandbox.wrap({"/bin/sh", "-c", script})));
        // Cuts trailing newlines. For empty output the search gives npos, and npos + 1 wraps to 0,
        // which leaves an empty string.
        auto said = run.output.substr(0, run.output.find_last_not_of('\n') + 1);
        EXPECT_EQ(said, probe.expected) << probe.what << "\n" << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "seen")) << "nothing made outside for the view";
    EXPECT_TRUE(std::filesystem::exists(dir / "private" / "new"));
}

TEST(Sandbox, unavailable_says_why) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "refusing");
    std::ofstream(dir / "refusing" / "bwrap")
        << "#!/bin/sh\necho 'bwrap: No permissions to create new namespace' >&2\nexit 1\n";
    // Without the execute bit the search of PATH would pass over this script and could find a real
    // bwrap further on.
    std::filesystem::permissions(dir / "refusing" / "bwrap", std::filesystem::perms::owner_all);
    const char* saved = std::getenv("PATH");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string path = saved ? saved : "/usr/bin:/bin";
    struct Case {
        std::string search_path, reason;
    };
    // The first search path holds no bwrap at all; the second puts the refusing script ahead of
    // the usual folders, so it is found first.
    for (const auto& test :
         std::vector<Case>{{(dir / "nowhere").string(), "bwrap is not installed"},
                           {(dir / "refusing").string() + ":" + path,
                            "bwrap: No permissions to create new namespace"}}) {
        ::setenv("PATH", test.search_path.c_str(), 1);
        auto reason = Sandbox::unavailable();
        ::setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(reason.value_or("available"), test.reason) << test.search_path;
    }
}

TEST(Sandbox, shows_no_file_inside_a_folder_shown_already) {
    Sandbox sandbox;
    sandbox.show_writable("/tmp/private");
    // Whole path components count, not leading characters: /tmp/private2 is not inside
    // /tmp/private, nor /usr2 inside /usr. Folders above a shown one, such as /tmp, are still
    // accepted, while /etc and /usr are refused without being shown here.
    const std::vector<std::pair<std::string, bool>> cases{
        {"/usr/share/decks", false},
        {"/etc", false},
        {"/tmp/private/in", false},
        {"/var", true},
        {"/", true},
        {"/home/user", true},
        {"/tmp", true},
        {"/usr2/decks", true},
        {"/tmp/private2", true},
    };
    for (const auto& [folder, expected] : cases)
        EXPECT_EQ(sandbox.can_show_in(folder), expected) << folder;
}

} // namespace
} // namespace hapchigi::files
