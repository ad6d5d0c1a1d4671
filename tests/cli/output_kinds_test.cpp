/*
 * Runs hapchigi-merge with different kinds of thing standing at its output path, and with pipes as
 * input and output, then checks the deck and what is left around it. Each row of `kinds` makes its
 * kind in a fresh folder; OutputPath then runs the same merge of two decks and either calls the
 * row's check or compares the error and a Node taken beforehand. TMPDIR points into the test's own
 * folder, so a temporary file that stays is seen. The Cli tests write out whole shell pipelines
 * instead, for "-" and /dev/stdin.
 */
#include "tests/support/deck_builder.h"
#include "tests/support/package_probe.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace hapchigi::testing {
namespace {

using Texts = std::vector<std::string>;
// Serves as user and as group id. chown() takes plain numbers, so no account with this id needs to
// exist.
constexpr uid_t nobody = 65534;

// What stands at a path, as far as a save may change it.
struct Node {
    // Uses lstat(), which does not follow a symbolic link, so for a link this describes the link
    // itself. When nothing is there the defaults stay, and two such Nodes are equal: a refusal
    // where nothing stood must leave nothing.
    explicit Node(const std::filesystem::path& path) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0)
            return;
        exists = true;
        // Holds the type of the file as well as its permissions, so checks compare it with S_IFREG
        // | 0600 and the like.
        mode = status.st_mode;
        owner = status.st_uid;
        group = status.st_gid;
        // Tells a file replaced by a new one of the same name from the one that stood there, even
        // if size and mode agree.
        inode = status.st_ino;
        links = status.st_nlink;
        size = status.st_size;
    }
    bool exists = false;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    ino_t inode = 0;
    nlink_t links = 0;
    off_t size = 0;
    // Compares member by member, so a field added above joins the comparison by itself.
    bool operator==(const Node&) const = default;
};

struct OutputKind {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from row to row.
    std::string name;
    // Makes the kind at dir/out.pptx and returns the -o argument; empty when not possible here.
    std::function<std::string(const ScratchDir&)> make;
    // Compared as the beginning of what follows the path, so a row may give just the first words
    // of the message.
    std::string refusal; // in the error; empty when the merge must succeed
    // Where the merged deck must be, and what the merge must have kept of what stood there.
    std::function<void(const ScratchDir&)> check = [](const ScratchDir&) {};
};

// GoogleTest finds this by the argument's type and prints the row's name where it would otherwise
// print the bytes of the object.
void PrintTo(const OutputKind& kind, std::ostream* out) {
    *out << kind.name;
}

// The text differs from those of the merged decks, so a file that was never replaced cannot pass
// expect_merged().
void write_old(const std::filesystem::path& file) {
    write_deck(file, {.slides = {{.text = "old"}}});
}

void expect_merged(const std::filesystem::path& file) {
    EXPECT_EQ(PackageProbe(file).slide_texts, (Texts{"A", "B"})) << file;
}

// The mode is set after writing, so the umask has no part in it.
std::string existing_with_mode(const ScratchDir& dir, std::filesystem::perms mode) {
    write_old(dir / "out.pptx");
    std::filesystem::permissions(dir / "out.pptx", mode);
    return (dir / "out.pptx").string();
}

// A row gives the name, the maker, the refusal and the check, in that order. Rows that are refused
// leave out the check, since it is called for successful merges only.
const std::vector<OutputKind> kinds{
    {"regular_file_0600_of_another_user",
     [](const ScratchDir& dir) {
         auto out = existing_with_mode(dir, std::filesystem::perms(0600));
         // Giving a file away takes root's rights. Other users keep the file as their own and test
         // the mode alone; root without the right to do it returns an empty string, which skips
         // the row.
         if (::geteuid() == 0 && ::chown(out.c_str(), nobody, nobody) != 0)
             return std::string();
         return out;
     },
     "",
     [](const ScratchDir& dir) {
         expect_merged(dir / "out.pptx");
         Node node(dir / "out.pptx");
         EXPECT_EQ(node.mode, S_IFREG | 0600);
         // The same condition as in the maker, as only then does the file belong to someone else.
         if (::geteuid() == 0) {
             EXPECT_EQ(node.owner, nobody);
             EXPECT_EQ(node.group, nobody);
         }
     }},
    {"regular_file_0751",
     [](const ScratchDir& dir) { return existing_with_mode(dir, std::filesystem::perms(0751)); },
     "",
     [](const ScratchDir& dir) {
         expect_merged(dir / "out.pptx");
         // A file newly made with the usual 0666 has no execute bits whatever the umask, so 0751
         // shows that the mode was carried over from the old file.
         EXPECT_EQ(Node(dir / "out.pptx").mode, S_IFREG | 0751);
     }},
    {"symbolic_link",
     [](const ScratchDir& dir) {
         write_old(dir / "real.pptx");
         std::filesystem::permissions(dir / "real.pptx", std::filesystem::perms(0640));
         // The target is relative and so counts from the folder of the link, not from the one the
         // command runs in.
         std::filesystem::create_symlink("real.pptx", dir / "out.pptx");
         return (dir / "out.pptx").string();
     },
     "",
     [](const ScratchDir& dir) {
         // The link must still be a link with the same text; the new deck and the old mode are
         // looked for in the file it leads to.
         EXPECT_EQ(std::filesystem::read_symlink(dir / "out.pptx"), "real.pptx");
         expect_merged(dir / "real.pptx");
         EXPECT_EQ(Node(dir / "real.pptx").mode, S_IFREG | 0640);
     }},
    // As the shell's ">" does: the file the link names is made, and the link then leads to it.
    {"dangling_link",
     [](const ScratchDir& dir) {
         // The folder is made but the file is not, so the file is the one thing the merge has to
         // create.
         std::filesystem::create_directory(dir / "sub");
         std::filesystem::create_symlink("sub/new.pptx", dir / "out.pptx");
         return (dir / "out.pptx").string();
     },
     "",
     [](const ScratchDir& dir) {
         EXPECT_EQ(std::filesystem::read_symlink(dir / "out.pptx"), "sub/new.pptx");
         expect_merged(dir / "sub/new.pptx");
     }},
    {"hard_link",
     [](const ScratchDir& dir) {
         // The file then has two names, a link count of 2, and the message counts the others: 2 -
         // 1 = 1. The link count and inode in Node would show if out.pptx had been parted from
         // other.pptx.
         write_old(dir / "out.pptx");
         std::filesystem::create_hard_link(dir / "out.pptx", dir / "other.pptx");
         return (dir / "out.pptx").string();
     },
     "has 1 other name(s) (hard links)"},
    {"fifo",
     [](const ScratchDir& dir) {
         // Opening a FIFO to write waits for a reader, and here there is none, so a merge that
         // opened it in the ordinary way would hang instead of refusing.
         return ::mkfifo((dir / "out.pptx").c_str(), 0644) == 0 ? (dir / "out.pptx").string() : "";
     },
     "is a FIFO (named pipe); the output must be a regular file"},
    {"character_device",
     [](const ScratchDir& dir) {
         // The same device as /dev/null; making one needs the right to, which a container may lack.
         return ::mknod((dir / "out.pptx").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0
                    ? (dir / "out.pptx").string()
                    : "";
     },
     "is a character device; the output must be a regular file"},
    {"folder",
     [](const ScratchDir& dir) {
         std::filesystem::create_directory(dir / "out.pptx");
         return (dir / "out.pptx").string();
     },
     "is a folder"},
    // The command's standard output, as the test collects it, is a pipe.
    {"dev_stdout", [](const ScratchDir&) { return std::string("/dev/stdout"); },
     "is a FIFO (named pipe); the output must be a regular file"},
    {"standard_output",
     [](const ScratchDir& dir) { return "- > " + quoted((dir / "sent.pptx").string()); }, "",
     [](const ScratchDir& dir) { expect_merged(dir / "sent.pptx"); }},
    // The temporary file beside the output must fit wherever the output's name fits.
    {"name_of_255_bytes",
     [](const ScratchDir& dir) { return (dir / (std::string(250, 'n') + ".pptx")).string(); }, "",
     [](const ScratchDir& dir) { expect_merged(dir / (std::string(250, 'n') + ".pptx")); }},
};

class OutputPath : public ::testing::TestWithParam<OutputKind> {};

TEST_P(OutputPath, gets_the_merge_or_a_clear_refusal_and_nothing_else_changes) {
    const auto& kind = GetParam();
    ScratchDir dir;
    std::filesystem::create_directory(dir / "tmp");
    write_deck(dir / "a.pptx", {.slides = {{.text = "A"}}});
    write_deck(dir / "b.pptx", {.slides = {{.text = "B"}}});
    // Has to come before the Node below, which records what the maker put there.
    auto output = kind.make(dir);
    if (output.empty())
        GTEST_SKIP() << "cannot make a " << kind.name << " here";
    Node before(dir / "out.pptx");

    // An argument such as "- > 'sent.pptx'" holds a redirection that the shell must see; quoted,
    // it would become one odd file name. The call is qualified so that the std::string argument
    // cannot bring std::quoted into the lookup.
    auto output_argument = output.starts_with("- ") ? output : testing::quoted(output);
    auto run =
        run_command("TMPDIR=" + quoted((dir / "tmp").string()) + " " + quoted(HAPCHIGI_MERGE) +
                    " -o " + output_argument + " " + quoted((dir / "a.pptx").string()) + " " +
                    quoted((dir / "b.pptx").string()));
    if (kind.refusal.empty()) {
        EXPECT_EQ(run.status, 0) << run.output;
        kind.check(dir);
    } else {
        EXPECT_EQ(run.status, 1);
        // The path appears as it was given to -o, so for /dev/stdout the message names
        // /dev/stdout.
        EXPECT_TRUE(run.output.starts_with("hapchigi-merge: " + output + ": " + kind.refusal))
            << run.output;
        EXPECT_TRUE(Node(dir / "out.pptx") == before) << "what stood there was changed";
    }
    // Looks for hidden temporary files beside the output; those in TMPDIR are covered by the next
    // check.
    for (const auto& item : std::filesystem::directory_iterator(dir.path()))
        EXPECT_FALSE(item.path().filename().string().starts_with(".~")) << item.path();
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp")) << "a temporary file stayed";
}

INSTANTIATE_TEST_SUITE_P(Table, OutputPath, ::testing::ValuesIn(kinds),
                         [](const auto& info) { return info.param.name; });

// A package needs random access; what comes through a pipe is copied aside first.
TEST(Cli, reads_an_input_of_dash_or_a_pipe_path_from_a_temporary_copy_it_removes) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "tmp");
    write_deck(dir / "a.pptx", {.slides = {{.text = "A"}}});
    write_deck(dir / "b.pptx", {.slides = {{.text = "B"}}});
    // Stands after the pipe in the commands below, so TMPDIR holds for the merge and not for cat.
    // It ends in "-o ", and the output must come next.
    auto prefix =
        "TMPDIR=" + quoted((dir / "tmp").string()) + " " + quoted(HAPCHIGI_MERGE) + " -o ";
    auto a = quoted((dir / "a.pptx").string()), b = quoted((dir / "b.pptx").string());
    struct Case {
        std::string command;
        Texts expected;
    };
    // Standard input as the last input by "-", as the first by its path, and as the first while
    // the output goes to standard output too. The output's number is the row's place counted from
    // 1, which the loop relies on to find it.
    const std::vector<Case> cases{
        {"cat " + b + " | " + prefix + quoted((dir / "1.pptx").string()) + " " + a + " -",
         {"A", "B"}},
        {"cat " + a + " | " + prefix + quoted((dir / "2.pptx").string()) + " /dev/stdin " + b,
         {"A", "B"}},
        {"cat " + a + " | " + prefix + "- - " + b + " > " + quoted((dir / "3.pptx").string()),
         {"A", "B"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // A pipeline has the status of its last command, here the merge.
        auto run = run_command(cases[i].command);
        EXPECT_EQ(run.status, 0) << cases[i].command << "\n" << run.output;
        EXPECT_EQ(PackageProbe(dir / (std::to_string(i + 1) + ".pptx")).slide_texts,
                  cases[i].expected);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
    // The first "-" uses up the pipe and nothing is left for the second, so this is refused.
    auto twice =
        run_command("cat " + a + " | " + prefix + quoted((dir / "4.pptx").string()) + " - -");
    EXPECT_EQ(twice.output, "hapchigi-merge: -: standard input can be read only once\n");
}

// A copy that "-" needs (standard input to be read, standard output to be finished) that
// cannot be written is told of "-", as the user named it, never of the hidden file, and says
// what could not be written.
TEST(Cli, a_copy_for_standard_input_or_output_that_fails_is_told_of_dash) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "tmp");
    write_deck(dir / "a.pptx", {.slides = {{.text = "A"}}});
    write_deck(dir / "b.pptx", {.slides = {{.text = "B"}}});
    // Files may grow to 1 KB only, and a write beyond fails rather than stops the program.
    auto limited = "trap '' XFSZ; ulimit -f 1; TMPDIR=" + quoted((dir / "tmp").string()) + " " +
                   quoted(HAPCHIGI_MERGE) + " -o ";
    auto a = quoted((dir / "a.pptx").string()), b = quoted((dir / "b.pptx").string());
    struct Case {
        std::string command;
        std::string expected;
    };
    // The parentheses start a subshell, so the limit and the ignored signal hold for the merge but
    // not for cat. The first row fails on the copy of the input, the second on the merged deck for
    // standard output. There ">" redirects standard output alone, so the message still reaches
    // run.output.
    const std::vector<Case> cases{
        {"cat " + a + " | (" + limited + quoted((dir / "out.pptx").string()) + " - " + b + ")",
         "hapchigi-merge: -: cannot be copied into a temporary file in " + (dir / "tmp").string() +
             ", as it must be to be read: File too large\n"},
        {"{ (" + limited + "- " + a + " " + b + ") > " + quoted((dir / "sent.pptx").string()) +
             "; }",
         "hapchigi-merge: -: cannot write: File too large\n"},
    };
    for (const auto& test : cases) {
        auto run = run_command(test.command);
        EXPECT_EQ(run.status, 1) << test.command;
        EXPECT_EQ(run.output, test.expected) << test.command;
    }
    // A copy that broke off halfway must be removed as well.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.pptx"));
}

} // namespace
} // namespace hapchigi::testing
