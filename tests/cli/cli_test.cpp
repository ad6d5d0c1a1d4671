/*
 * Runs the hapchigi-merge program as a command and checks its exit status, the text it prints and
 * the files it leaves. Each test that needs decks builds them in a scratch folder of its own, and
 * the larger ones walk a table of argument strings with the message expected for each. The tables
 * expect status 2 for a command line that makes no sense and status 1 for files that are refused.
 * The language tests run the same program under set locale variables, so that the caller's own
 * settings do not decide the wording.
 */
#include "tests/support/deck_builder.h"
#include "tests/support/package_probe.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

namespace hapchigi::testing {
namespace {

// The arguments join the command line as they are, so paths must go through quoted() first.
ToolRun merge_command(const std::string& arguments) {
    return run_command(quoted(HAPCHIGI_MERGE) + " " + arguments);
}

TEST(Cli, merges_the_inputs_in_order_into_the_output) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", {.slides = {{.text = "A"}}});
    write_deck(dir / "-b.pptx", {.slides = {{.text = "B"}}});
    // An input stands on each side of the `--`, and the expected A, B shows that both keep their
    // place in one sequence.
    auto run = merge_command("-o " + quoted((dir / "out.pptx").string()) + " " +
                             quoted((dir / "a.pptx").string()) + " -- " +
                             quoted((dir / "-b.pptx").string()));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(PackageProbe(dir / "out.pptx").slide_texts, (std::vector<std::string>{"A", "B"}));
}

TEST(Cli, failures_are_one_line_on_stderr_with_a_status_and_nothing_written) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", {.slides = {{.text = "A"}}});
    // The link is a second name for a.pptx. Together with the "./" spelling in the table it
    // demands that output and inputs be compared as files, as comparing the path strings would
    // miss both.
    std::filesystem::create_symlink(dir / "a.pptx", dir / "link.pptx");
    auto a = quoted((dir / "a.pptx").string());
    struct Case {
        std::string arguments;
        int status;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"", 2, "no output file"},
        {"-o", 2, "needs a file name"},
        {"--frobnicate -o x.pptx " + a, 2, "unknown option --frobnicate"},
        {"-o " + quoted((dir / "x.pptx").string()), 2, "no input files"},
        {"-o x.pptx --output=y.pptx " + a, 2, "option -o (--output) given twice"},
        {"-ox.pptx " + a + " -o x.pptx", 2, "option -o (--output) given twice"},
        {"-o " + a + " " + a, 1, "is one of the input files"},
        {"-o " + quoted((dir / "link.pptx").string()) + " " + a, 1, "is one of the input files"},
        {"-o " + quoted((dir / "." / "a.pptx").string()) + " " + a, 1, "is one of the input files"},
        {"-o " + quoted((dir / "x.pptx").string()) + " " + a + " " +
             quoted((dir / "none.pptx").string()),
         1, "none.pptx: file not found"},
        {"-o " + quoted((dir / "x.txt").string()) + " " + a, 1,
         "x.txt: has an unknown extension .txt; the output must end in .pptx, .pptm, .potx, .potm, "
         ".ppsx, .ppsm, .ppt, .odp or .pdf"},
        {"-o " + quoted((dir / "merged").string()) + " " + a, 1, "merged: has no extension;"},
    };
    for (const auto& test : cases) {
        // The cases share one folder, so the listing is taken anew before each run.
        auto before = dir.files();
        auto run = merge_command(test.arguments);
        EXPECT_EQ(run.status, test.status) << test.arguments << "\n" << run.output;
        EXPECT_TRUE(run.output.starts_with("hapchigi-merge: ")) << run.output;
        // Exactly one newline means one line of message, with its end and no usage text after it.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_NE(run.output.find(test.expected), std::string::npos) << run.output;
        // This takes in the cases with status 2 and those about input files or extensions. Only
        // the none.pptx case goes without the comparison, having status 1 and neither word in its
        // message.
        if (test.status == 2 || test.expected.find("input") != std::string::npos ||
            test.expected.find("extension") != std::string::npos) {
            EXPECT_EQ(dir.files(), before) << test.arguments;
        }
    }
}

// The name must be spelled as `locale -a` lists it, such as ko_KR.utf8, because -x matches whole
// lines; -i forgives only the case of letters. The status of the pipeline is that of grep.
bool locale_installed(const std::string& name) {
    return run_command("locale -a | grep -qix " + quoted(name)).status == 0;
}

TEST(Cli, errors_come_in_the_language_of_the_locale) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", {.slides = {{.text = "A"}}});
    auto arguments = " -o " + quoted((dir / "x.pptx").string()) + " " +
                     quoted((dir / "a.pptx").string()) + " " + quoted((dir / "none.pptx").string());
    struct Case {
        std::string environment;
        std::string expected;
    };
    // The first two cases clear LANGUAGE, so a value inherited from the caller cannot turn the
    // message Korean. The third gets Korean from LANGUAGE alone and needs no Korean locale on the
    // machine.
    std::vector<Case> cases{
        {"LC_ALL=C LANGUAGE=", "none.pptx: file not found\n"},
        {"LC_ALL=C.UTF-8 LANGUAGE=", "none.pptx: file not found\n"},
        {"LC_ALL=C.UTF-8 LANGUAGE=ko", "none.pptx: 파일이 없습니다\n"},
    };
    // This case reaches Korean through LANG, which works only where that locale exists. LC_ALL is
    // emptied because it would outrank LANG.
    if (locale_installed("ko_KR.utf8"))
        cases.push_back({"LC_ALL= LANGUAGE= LANG=ko_KR.UTF-8", "none.pptx: 파일이 없습니다\n"});
    for (const auto& test : cases) {
        auto run =
            run_command("env " + test.environment + " " + quoted(HAPCHIGI_MERGE) + arguments);
        EXPECT_EQ(run.status, 1) << test.environment;
        // Only the end is compared, since the message has the program name and the scratch path in
        // front.
        EXPECT_TRUE(run.output.ends_with(test.expected)) << test.environment << ": " << run.output;
    }
}

// Under a Korean locale every message is Korean, the values it names left as they are.
TEST(Cli, usage_help_and_failures_of_every_kind_are_korean_under_a_korean_locale) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", {.slides = {{.text = "A"}}});
    // The folder has a valid extension, so the refusal has to come from its being a folder and not
    // from its name.
    std::filesystem::create_directory(dir / "folder.pptx");
    auto entries = deck_entries({.slides = {{.text = "B"}}});
    entries["ppt/slides/slide1.xml"] = "<p:sld";
    write_zip(dir / "broken.pptx", entries);
    // The link points to itself, so opening it fails in the system with too many levels of
    // symbolic links.
    std::filesystem::create_symlink("loop.pptx", dir / "loop.pptx");
    const auto a = quoted((dir / "a.pptx").string());
    const auto x = quoted((dir / "x.pptx").string());
    const struct {
        std::string arguments;
        std::string expected;
    } cases[] = {
        {"--help", "사용법: hapchigi-merge -o OUT IN1"},
        {"--frobnicate", "알 수 없는 옵션: --frobnicate (hapchigi-merge --help 참고)"},
        {"-o x.pptx", "합칠 파일이 주어지지 않았습니다"},
        {"-o " + quoted((dir / "merged").string()) + " " + a, "merged: 확장자가 없습니다"},
        {"-o " + quoted((dir / "none" / "x.pptx").string()) + " " + a, "/none 폴더가 없습니다"},
        {"-o " + quoted((dir / "folder.pptx").string()) + " " + a,
         "folder.pptx: 폴더입니다. 저장할 파일 이름을 주세요"},
        {"-o " + quoted((dir / "x.pptx").string()) + " " + quoted((dir / "none.pptx").string()),
         "none.pptx: 파일이 없습니다"},
        {"-o " + x + " -s 2-3 " + a, "a.pptx: 슬라이드가 1장이라 2번부터 3번까지의 슬라이드를"},
        {"-o " + x + " -s 1 " + quoted(dir.path().string()),
         "-s (--slides) 옵션은 프레젠테이션의 슬라이드를 고릅니다"},
        {"-o " + x + " " + a + " " + quoted((dir / "broken.pptx").string()),
         "broken.pptx: 손상된 프레젠테이션 파일입니다(/ppt/slides/slide1.xml 파트: 올바른 XML이 "
         "아닙니다(1번째 줄: "},
        // The system's own words for why, in the same language.
        {"-o " + x + " " + quoted((dir / "loop.pptx").string()),
         "loop.pptx: 읽을 수 없습니다: 기호 연결의 단계가 너무 많음"},
    };
    for (const auto& test : cases) {
        auto run = run_command("env LC_ALL=C.UTF-8 LANGUAGE=ko " + quoted(HAPCHIGI_MERGE) + " " +
                               test.arguments);
        // Only the wording is checked here, as the table mixes --help, which succeeds, with
        // failures of different status.
        EXPECT_NE(run.output.find(test.expected), std::string::npos)
            << test.arguments << ": " << run.output;
    }
}

TEST(Cli, help_and_version_go_to_stdout) {
    for (std::string option : {"--help", "-h"}) {
        auto run = merge_command(option);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.output.find("Usage: hapchigi-merge -o OUT IN1"), std::string::npos);
    }
    auto run = merge_command("--version");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output.starts_with("hapchigi-merge ")) << run.output;
}

TEST(Cli, help_and_version_fail_when_stdout_cannot_take_them) {
    for (std::string option : {"--help", "--version"}) {
        // The redirection applies to the program's standard output alone. Writes to /dev/full fail
        // for lack of space, while standard error stays free to carry the message.
        auto run = run_command("{ " + quoted(HAPCHIGI_MERGE) + " " + option + " >/dev/full; }");
        EXPECT_EQ(run.status, 1) << option;
        EXPECT_EQ(run.output,
                  "hapchigi-merge: cannot write to standard output: No space left on device\n");
    }
}

} // namespace
} // namespace hapchigi::testing
