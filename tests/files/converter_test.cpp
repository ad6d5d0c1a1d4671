/*
 * Tests convert, which runs LibreOffice on a list of files inside a TemporaryFolder and returns
 * one path per input. Most tests put a shell script named soffice first on the PATH; it logs how
 * it was started, and the FAKE_SOFFICE_MODE variable makes it hang, crash or fail to save. The
 * tests then read those logs, the returned paths or the error text, and search /proc for processes
 * left over. PATH and the mode are state of the whole process, so the fixture sets them up and
 * restores them around each test.
 */
#include "engine/files/cancellation.h"
#include "engine/files/converter.h"
#include "engine/files/error.h"
#include "engine/files/sandbox.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stop_token>
#include <thread>

namespace hapchigi::files {
namespace {

using testing::ScratchDir;

// Gives an empty string for a file that cannot be opened. Callers depend on that: they poll for
// logs not yet written and read entries of /proc that are not processes or have just ended.
std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the content is on file before the
// next line changes permissions or runs it.
void write_text(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

// Stands in for LibreOffice: notes what it was started with and where, in the private folder
// (all it may write to), then "converts" each input by copying it, except those that say they
// are unreadable; in hang mode it starts a helper and waits, as a stuck LibreOffice would; in
// crash mode it dies of a signal once done, and in store mode it fails to save each file as on
// a full disk.
constexpr const char* fake_soffice = R"sh(#!/bin/sh
PATH=/usr/bin:/bin
log=${TMPDIR%/*/*}/log
mkdir -p "$log"
echo start >> "$log/starts"
printf '%s\n' "$@" > "$log/arguments"
echo "$TMPDIR" > "$log/tmpdir"
env | grep -E '^(LANG|LANGUAGE|LC_[A-Z]+)=' | sort > "$log/locale"
cat /proc/net/dev > "$log/network"
if [ "$FAKE_SOFFICE_MODE" = hang ]; then
    sh -c 'sleep 60' helper "$TMPDIR" &
    echo started > "$log/helper"
    sleep 60
fi
skip=; out=
for a; do
    case $skip in
    outdir) out=$a; skip=; continue;;
    yes) skip=; continue;;
    esac
    case $a in
    --outdir) skip=outdir;;
    --convert-to) skip=yes;;
    -*) ;;
    *) name=$(basename "$a"); converted=$out/${name%.*}.pptx
       if [ "$FAKE_SOFFICE_MODE" = store ]; then
           head -c 2 "$a" > "$converted"
           echo "Error: (SfxBaseModel::impl_store <file://$converted> failed: 0x11b)"
       elif [ "$(cat "$a")" != unreadable ]; then
           cp "$a" "$converted"
       fi;;
    esac
done
[ "$FAKE_SOFFICE_MODE" = crash ] && kill -SEGV $$
exit 0
)sh";

class Converter : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir_ / "bin");
        write_text(dir_ / "bin" / "soffice", fake_soffice);
        // A file written through a stream is not executable, and the script has to be found and
        // started as a program.
        std::filesystem::permissions(dir_ / "bin" / "soffice", std::filesystem::perms::owner_all);
        saved_path_ = std::getenv("PATH");
        ::setenv("PATH", ((dir_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", saved_path_.c_str(), 1);
        ::unsetenv("FAKE_SOFFICE_MODE");
    }
    // The script strips the last two parts of its TMPDIR to find where to log. This works because
    // convert places that directory two levels below the private folder: for folder/x/y the logs
    // go to folder/log.
    static std::string log(const TemporaryFolder& folder, const std::string& name) {
        return read_text(folder.path() / "log" / name);
    }
    // Whether a process of the run of `folder` is running: every process of it names its
    // private folder. A zombie, waiting for whoever adopted it, names nothing.
    static bool running(const TemporaryFolder& folder, const std::string& program = "") {
        // The arguments in cmdline are separated by NUL bytes, which std::string keeps, so the
        // search covers the whole command line. The default empty program name is found in any
        // string and therefore sets no further condition.
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            auto command = read_text(entry.path() / "cmdline");
            if (command.find(folder.path().string()) != std::string::npos &&
                command.find(program) != std::string::npos)
                return true;
        }
        return false;
    }
    // Killed processes may take a moment to vanish from /proc, so this polls for up to about 2 s
    // (100 times 20 ms) before it judges.
    static void expect_run_gone(const TemporaryFolder& folder) {
        for (int i = 0; i < 100 && running(folder); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(running(folder));
    }

    ScratchDir dir_;
    std::string saved_path_;
    // Every test gets a fresh fixture, so a test may change the filter or time limit here without
    // affecting the others.
    Conversion conversion_{.input_filter = "MS PowerPoint 97",
                           .output_filter = "pptx:Impress MS PowerPoint 2007 XML"};
};

TEST_F(Converter, converts_every_input_in_one_start_inside_its_private_folder) {
    for (auto folder : {"a", "b"})
        std::filesystem::create_directory(dir_ / folder);
    write_text(dir_ / "a" / "deck.ppt", "first");
    // Both decks would become deck.pptx in one output directory. They are handed over as 0.ppt and
    // 1.ppt instead, so neither result overwrites the other.
    write_text(dir_ / "b" / "deck.ppt", "second"); // same name, another folder
    write_text(dir_ / "b" / "bad.ppt", "unreadable");
    std::filesystem::path kept;
    {
        TemporaryFolder folder;
        kept = folder.path();
        EXPECT_EQ(std::filesystem::status(kept).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
        auto converted =
            convert({dir_ / "a" / "deck.ppt", dir_ / "b" / "deck.ppt", dir_ / "b" / "bad.ppt"},
                    conversion_, folder);
        // Results keep the order of the inputs, and an unreadable file leaves an empty path in its
        // place, so the indexes below still match the list.
        ASSERT_EQ(converted.size(), 3u);
        EXPECT_EQ(read_text(converted[0]), "first");
        EXPECT_EQ(read_text(converted[1]), "second");
        EXPECT_TRUE(converted[2].empty());
        // The script adds a line per start, so exactly one line means that a single run handled
        // all three files.
        EXPECT_EQ(log(folder, "starts"), "start\n");
        auto arguments = log(folder, "arguments");
        auto inside = [&](const std::string& path) {
            // The slash at the end keeps out siblings that merely share the prefix: with a folder
            // /tmp/a, the path /tmp/ab/f is not inside.
            return path.starts_with(kept.string() + "/");
        };
        EXPECT_NE(arguments.find("-env:UserInstallation=file://" + kept.string() + "/"),
                  std::string::npos)
            << arguments;
        EXPECT_NE(arguments.find("--headless\n"), std::string::npos);
        EXPECT_NE(arguments.find("--infilter=MS PowerPoint 97\n"), std::string::npos);
        // Each input is seen in its own folder, so that its relative links name what they did.
        for (auto seen : {dir_ / "a" / "0.ppt", dir_ / "b" / "1.ppt"})
            EXPECT_NE(arguments.find(seen.string() + "\n"), std::string::npos) << arguments;
        EXPECT_TRUE(inside(log(folder, "tmpdir"))) << log(folder, "tmpdir");
        EXPECT_TRUE(inside(converted[0].string()));
        // Only the loopback device where the system lets a process take a network of its own.
        if (::geteuid() == 0 || testing::run_command("unshare -rn true").status == 0) {
            auto network = log(folder, "network");
            EXPECT_NE(network.find("lo:"), std::string::npos) << network;
            // Each device line in /proc/net/dev has a colon after the name, so a further colon
            // behind that of lo would mean another device.
            EXPECT_EQ(network.find(":", network.find("lo:") + 3), std::string::npos) << network;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

// The script would sleep for 60 s and the limit is 1 s. An end within 10 s therefore shows that
// the run was killed, not that it finished by itself.
TEST_F(Converter, a_run_past_its_time_limit_is_killed_with_all_it_started) {
    write_text(dir_ / "deck.ppt", "first");
    ::setenv("FAKE_SOFFICE_MODE", "hang", 1);
    conversion_.time_limit = std::chrono::seconds(1);
    TemporaryFolder folder;
    auto started = std::chrono::steady_clock::now();
    try {
        convert({dir_ / "deck.ppt"}, conversion_, folder);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("took longer than 1 s"), std::string::npos)
            << error.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    expect_run_gone(folder);
}

TEST_F(Converter, a_cancelled_run_is_killed_at_once_with_all_it_started) {
    write_text(dir_ / "deck.ppt", "first");
    ::setenv("FAKE_SOFFICE_MODE", "hang", 1);
    TemporaryFolder folder;
    std::stop_source stop;
    bool told = false;
    // Declared after stop and folder, so it is destroyed before them: its destructor joins the
    // thread while both are still valid.
    std::jthread canceller;
    const CancellationScope scope(stop.get_token(), [&] {
        told = true;
        // Once the helper is there, so that its end shows the whole run was stopped.
        canceller = std::jthread([&] {
            for (int i = 0; i < 500 && log(folder, "helper").empty(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            stop.request_stop();
        });
    });
    auto started = std::chrono::steady_clock::now();
    try {
        convert({dir_ / "deck.ppt"}, conversion_, folder);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("cancelled"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(told) << "the caller heard that LibreOffice started";
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10))
        << "not the time limit of 120 s";
    expect_run_gone(folder);
}

// The real LibreOffice, cancelled once soffice.bin runs inside its sandbox, goes at once too.
TEST_F(Converter, a_cancelled_libreoffice_is_killed_with_its_sandbox) {
    ::setenv("PATH", saved_path_.c_str(), 1);
    // The fixture's PATH would find the script, so the saved one is restored first; without a real
    // installation there is nothing to test.
    if (!find_program("soffice"))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    write_text(dir_ / "deck.fodp",
               "<?xml version=\"1.0\"?><office:document "
               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>");
    // The filter names the old binary PowerPoint format, while this input is a flat XML document.
    conversion_.input_filter.clear();
    TemporaryFolder folder;
    std::stop_source stop;
    bool started = false;
    std::jthread canceller;
    const CancellationScope scope(stop.get_token(), [&] {
        canceller = std::jthread([&] {
            // Gives the program about 30 s (3000 times 10 ms) to appear. If it does not, the stop
            // is requested all the same, so that convert ends and the check on started can report
            // the reason.
            for (int i = 0; i < 3000 && !started; ++i) {
                started = running(folder, "soffice.bin");
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            stop.request_stop();
        });
    });
    EXPECT_THROW(convert({dir_ / "deck.fodp"}, conversion_, folder), Error);
    EXPECT_TRUE(started) << "soffice.bin did not start";
    expect_run_gone(folder);
}

// The user's locale may not be installed, and then LibreOffice could not name a converted file
// outside ASCII.
TEST_F(Converter, runs_libreoffice_under_a_utf8_locale_whatever_the_users_is) {
    write_text(dir_ / "발표.ppt", "first");
    // Sets each kind of locale variable the script logs, with values that must not get through to
    // LibreOffice.
    const testing::ScopedEnvironment locale({{"LANG", "ko_ZZ.UTF-8"},
                                             {"LC_ALL", "ko_ZZ.UTF-8"},
                                             {"LC_CTYPE", "C"},
                                             {"LANGUAGE", "ko"}});
    TemporaryFolder folder;
    auto converted = convert({dir_ / "발표.ppt"}, conversion_, folder);
    EXPECT_EQ(read_text(converted.at(0)), "first");
    // The script logs LANG, LANGUAGE and every LC_ variable it sees. A single line therefore
    // proves that the user's four were removed or replaced, not just outranked by LC_ALL.
    EXPECT_EQ(log(folder, "locale"), "LC_ALL=C.UTF-8\n");
}

// Failures that are not the file's are told as what they are, and no input is returned as
// converted or as unreadable.
TEST_F(Converter, a_run_that_fails_for_another_reason_than_the_file_says_why) {
    // In crash mode the script dies after it has written the output, so a complete file must not
    // count as success. In store mode it exits with 0 and leaves the first two bytes of the input,
    // so neither the exit status nor an existing file is enough. The signal's text comes from
    // strsignal because its wording depends on the system.
    const struct {
        const char* mode;
        std::string expected;
    } cases[] = {
        {"crash", "LibreOffice stopped: " + std::string(::strsignal(SIGSEGV))},
        {"store", "LibreOffice failed: Error: (SfxBaseModel::impl_store <file://"},
    };
    write_text(dir_ / "deck.ppt", "first");
    for (const auto& test : cases) {
        ::setenv("FAKE_SOFFICE_MODE", test.mode, 1);
        TemporaryFolder folder;
        try {
            auto converted = convert({dir_ / "deck.ppt"}, conversion_, folder);
            // Records the failure without leaving the test, unlike FAIL, so the other mode is
            // still tried.
            ADD_FAILURE() << test.mode << ": no error, " << converted.at(0);
        } catch (const Error& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(test.expected))
                << test.mode << ": " << error.what();
        }
    }
}

TEST_F(Converter, without_libreoffice_says_which_package_to_install) {
    ::setenv("PATH", (dir_ / "bin" / "empty").c_str(), 1);
    write_text(dir_ / "deck.ppt", "first");
    TemporaryFolder folder;
    try {
        convert({dir_ / "deck.ppt"}, conversion_, folder);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("install the package libreoffice-impress"),
                  std::string::npos)
            << error.what();
    }
    // The script creates the log directory as soon as it runs, so its absence shows that nothing
    // was started.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "log"));
}

TEST_F(Converter, runs_without_a_sandbox_where_none_can_be_made_and_says_so) {
    write_text(dir_ / "deck.ppt", "first");
    std::filesystem::create_directory(dir_ / "refusing");
    write_text(dir_ / "refusing" / "bwrap",
               "#!/bin/sh\necho 'bwrap: No permissions to create new namespace' >&2\nexit 1\n");
    std::filesystem::permissions(dir_ / "refusing" / "bwrap", std::filesystem::perms::owner_all);
    struct Case {
        std::string search_path, reason;
    };
    // The first search path holds only soffice, so no bwrap can be found. The second puts the
    // refusing one in front. The script still works with either, because it sets a PATH of its own
    // for the tools it needs.
    for (const auto& test :
         std::vector<Case>{{(dir_ / "bin").string(), "bwrap is not installed"},
                           {(dir_ / "refusing").string() + ":" + (dir_ / "bin").string(),
                            "bwrap: No permissions to create new namespace"}}) {
        ::setenv("PATH", test.search_path.c_str(), 1);
        TemporaryFolder folder;
        ::testing::internal::CaptureStderr();
        auto converted = convert({dir_ / "deck.ppt"}, conversion_, folder);
        auto said = ::testing::internal::GetCapturedStderr();
        // The missing sandbox must cost no more than a warning: the conversion itself still has to
        // succeed.
        EXPECT_EQ(read_text(converted.front()), "first") << test.reason;
        EXPECT_NE(said.find(": LibreOffice runs without a sandbox (" + test.reason + "): "),
                  std::string::npos)
            << said;
        // Then at least without network, where the system lets a process give up its own.
        if (::geteuid() == 0 || testing::run_command("unshare -rn true").status == 0) {
            auto network = log(folder, "network");
            EXPECT_EQ(network.find(":", network.find("lo:") + 3), std::string::npos) << network;
        }
    }
}

} // namespace
} // namespace hapchigi::files
