// LibreOffice sees only the files of its run: what a converted file links to stays a link and is
// never read from the user's disk, and a stopped merge leaves no LibreOffice and no folder behind.
#include "tests/cli/merge_runs.h"
#include "tests/support/deck_builder.h"
#include "tests/support/libreoffice.h"
#include "tests/support/package_probe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// POSIX leaves this declaration to the program. It has to stand outside the namespaces, or it
// would name a different variable.
extern char** environ;

namespace hapchigi::testing {
namespace {

// Two by two red pixels as a Windows bitmap, which LibreOffice draws wherever it can read it.
std::string bitmap() {
    // Gives the lowest byte first, as the bitmap format wants: little(70, 4) is the bytes 46 00 00
    // 00 in hexadecimal.
    auto little = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    };
    // Pixels are stored blue, green, red, so 00 00 FF is red. Two of them take 6 bytes, and rows
    // are padded to a multiple of 4, here 8. The explicit length keeps the zero bytes, at which
    // the string would otherwise end.
    std::string row = std::string("\x00\x00\xFF\x00\x00\xFF", 6) + std::string(2, '\0');
    // The sizes depend on one another: the pixels start at 54, after headers of 14 and 40 bytes,
    // two rows of 8 make 16, and the whole file is 70.
    return "BM" + little(70, 4) + little(0, 4) + little(54, 4) + little(40, 4) + little(2, 4) +
           little(2, 4) + little(1, 2) + little(24, 2) + little(0, 4) + little(16, 4) +
           little(2835, 4) + little(2835, 4) + little(0, 8) + row + row;
}

// An absolute path supplies the third slash. Nothing is escaped, so the path must consist of
// characters a URL can hold as they are.
std::string file_url(const std::filesystem::path& file) {
    return "file://" + file.string();
}

// One page with a picture that is a link to `url`.
void write_linked_fodp(const std::filesystem::path& file, const std::string& url) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before a caller hands it on. The URL goes into the attribute unescaped.
    std::ofstream(file)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document"
           " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
           " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
           " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
           " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
           " office:version=\"1.2\""
           " office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
           "<office:body><office:presentation><draw:page draw:name=\"Linked\">"
           "<draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"8cm\" svg:height=\"8cm\">"
           "<draw:image xlink:href=\""
        << url
        << "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>"
           "</draw:frame></draw:page></office:presentation></office:body></office:document>";
}

// A deck of one slide for each of `urls`, whose picture is an external link to it.
void write_linked_pptx(const std::filesystem::path& file, const std::vector<std::string>& urls) {
    // Starts from a deck with embedded pictures and turns each into a link. The media part, the
    // relationship and the attribute on the picture must change together, or the package would
    // contradict itself.
    DeckPlan deck;
    for (std::size_t i = 0; i < urls.size(); ++i)
        deck.slides.push_back({.text = "Linked", .picture = bitmap()});
    auto entries = deck_entries(deck);
    // Replaces the first match only. If the text is not found, std::string::replace throws
    // std::out_of_range, so a change in the builder's XML stops the test and cannot pass
    // unnoticed.
    auto replace = [](std::string& text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
    };
    for (std::size_t i = 0; i < urls.size(); ++i) {
        auto n = std::to_string(i + 1);
        entries.erase("ppt/media/image" + n + ".png");
        replace(entries["ppt/slides/_rels/slide" + n + ".xml.rels"],
                "Target=\"../media/image" + n + ".png\"",
                "Target=\"" + urls[i] + "\" TargetMode=\"External\"");
        auto& slide = entries["ppt/slides/slide" + n + ".xml"];
        replace(slide, "r:embed=", "r:link=");
        // Gives the picture a place and a size of its own, so that it would have an area to fill
        // if it were drawn.
        replace(slide, "</p:blipFill><p:spPr/>",
                "</p:blipFill><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
                "<a:ext cx=\"3000000\" cy=\"3000000\"/></a:xfrm></p:spPr>");
    }
    write_zip(file, entries);
}

// Puts a zero byte after each character, so "a" becomes 61 00. This is little-endian UTF-16 for
// ASCII text only, and serves to find links in the bytes of .ppt files.
std::string utf16(const std::string& text) {
    std::string out;
    for (char c : text)
        out += std::string{c, '\0'};
    return out;
}

// Gives each test a readable picture to link to. As the file really exists, its absence from an
// output cannot be put down to a broken link. A skip in SetUp keeps the test body from running.
class LinkedPictures : public ::testing::Test {
protected:
    void SetUp() override {
        if (address_sanitizer)
            GTEST_SKIP() << "what LibreOffice writes does not change with the sanitizers";
        if (!libreoffice_installed())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
        std::filesystem::create_directory(dir_ / "pictures");
        std::ofstream(secret_, std::ios::binary) << bitmap();
    }
    ScratchDir dir_;
    // Uses dir_, so it must be declared after it. The pictures folder itself is made in SetUp.
    std::filesystem::path secret_ = dir_ / "pictures" / "secret.bmp";
};

TEST_F(LinkedPictures, of_legacy_and_opendocument_inputs_are_never_read_into_the_output) {
    write_linked_fodp(dir_ / "linked.fodp", file_url(secret_));
    write_deck(dir_ / "one.pptx", {.slides = {{.text = "One"}}});
    auto legacy = libreoffice_convert({dir_ / "linked.fodp"}, "ppt", dir_.path()).front();
    // Guards the test itself: had the conversion dropped the link, the checks below would pass
    // without showing anything.
    ASSERT_NE(read_bytes(legacy).find(utf16(file_url(secret_))), std::string::npos)
        << "the fixture's picture is a link";
    auto output = dir_ / "out.pptx";
    auto run = merge_command({legacy, dir_ / "linked.fodp", dir_ / "one.pptx"}, output);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PackageProbe(output).slide_texts.size(), 3u);
    for (const auto& [name, bytes] : package_contents(output)) {
        EXPECT_FALSE(name.starts_with("/ppt/media/")) << name << ": a picture was read in";
        // The name may appear in a part, but then the same part must hold it as the target of an
        // external relationship.
        if (bytes.find("secret.bmp") != std::string::npos) {
            EXPECT_NE(bytes.find("Target=\"" + file_url(secret_) + "\" TargetMode=\"External\""),
                      std::string::npos)
                << name << " names the picture other than as a link to it:\n"
                << bytes;
        }
    }
    expect_sound_package(output);
}

// A relative link names a file beside the output, as it did beside the merged package.
TEST_F(LinkedPictures, of_a_package_stay_links_as_written_and_are_not_drawn) {
    // Inputs and outputs share this folder, so the relative link does lead to a real picture, and
    // a program that followed it would find one.
    std::ofstream(dir_ / "beside.bmp", std::ios::binary) << bitmap();
    write_linked_pptx(dir_ / "linked.pptx", {file_url(secret_), "beside.bmp"});
    // The relative link is expected in its absolute form, resolved against the folder of the
    // output.
    const std::vector<std::string> links{file_url(secret_), file_url(dir_ / "beside.bmp")};
    struct Case {
        std::string output;
        std::function<void(const std::filesystem::path&)> check;
    };
    const std::vector<Case> cases{
        {"out.odp",
         [&](const std::filesystem::path& output) {
             auto contents = package_contents(output);
             for (const auto& link : links)
                 EXPECT_NE(contents["/content.xml"].find("xlink:href=\"" + link + "\""),
                           std::string::npos)
                     << link;
             for (const auto& [name, bytes] : contents)
                 EXPECT_EQ(name.find("/Pictures/"), std::string::npos) << name;
         }},
        {"out.ppt",
         [&](const std::filesystem::path& output) {
             auto bytes = read_bytes(output);
             for (const auto& link : links)
                 EXPECT_NE(bytes.find(utf16(link)), std::string::npos) << link;
         }},
        {"out.pdf",
         [&](const std::filesystem::path& output) {
             // The dictionary of an image in a PDF stays plain text even when its pixels are
             // compressed, so searching the raw bytes is enough.
             EXPECT_EQ(read_bytes(output).find("/Subtype/Image"), std::string::npos)
                 << "a picture was drawn";
         }},
    };
    for (const auto& test : cases) {
        auto run = merge_command({dir_ / "linked.pptx"}, dir_ / test.output);
        ASSERT_EQ(run.status, 0) << test.output << "\n" << run.output;
        test.check(dir_ / test.output);
    }
}

// The processes whose command line names `text`.
std::vector<pid_t> processes_naming(const std::string& text, const std::string& program = "") {
    // Process folders in /proc are the ones named by digits alone. Arguments in cmdline are
    // separated by zero bytes, so the text has to lie within one argument. An empty program name
    // is found in any string and so filters nothing.
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        auto command = read_bytes(entry.path() / "cmdline");
        if (command.find(text) != std::string::npos && command.find(program) != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

TEST(StoppedMerge, leaves_no_libreoffice_and_no_private_folder) {
    if (!libreoffice_installed())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    ScratchDir dir;
    write_linked_fodp(dir / "deck.fodp", "picture.bmp");
    auto temporary = dir / "tmp";
    for (int signal : {SIGTERM, SIGINT}) {
        // Made afresh for each signal, as the round removes it at its end. Its path also serves as
        // the mark by which the processes of this run are found.
        std::filesystem::create_directory(temporary);
        std::vector<std::string> texts{HAPCHIGI_MERGE, "-o", (dir / "out.pptx").string(),
                                       (dir / "deck.fodp").string()};
        std::vector<std::string> environment{"TMPDIR=" + temporary.string()};
        // An inherited TMPDIR is dropped so that the list holds just the one set above.
        for (char** variable = environ; *variable; ++variable)
            if (!std::string_view(*variable).starts_with("TMPDIR="))
                environment.emplace_back(*variable);
        // The array ends in a null pointer, as posix_spawn requires. It points into the strings,
        // so they must be complete beforehand and stay unchanged until the call.
        auto pointers = [](std::vector<std::string>& strings) {
            std::vector<char*> out;
            for (auto& text : strings)
                out.push_back(text.data());
            out.push_back(nullptr);
            return out;
        };
        auto argv = pointers(texts);
        auto envp = pointers(environment);
        pid_t merge = -1;
        // Started without a shell in between, so the process id is that of the merge itself and
        // the signal reaches it directly.
        ASSERT_EQ(::posix_spawn(&merge, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
        bool started = false;
        // Waits up to 3000 times 20 ms, about a minute, for LibreOffice to appear. A signal sent
        // earlier would not test whether a running one is cleaned up.
        for (int i = 0; i < 3000 && !started; ++i) {
            started = !processes_naming(temporary.string(), "soffice.bin").empty();
            if (!started)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(started) << "LibreOffice did not start";
        ::kill(merge, signal);
        int status = 0;
        ::waitpid(merge, &status, 0);
        // The merge must die of the signal itself. A handler that ended in a normal exit would
        // make WIFSIGNALED false, whatever the exit code.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        auto left = processes_naming(temporary.string());
        // Processes that are still ending get up to 250 times 20 ms, about 5 seconds.
        for (int i = 0; i < 250 && !left.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            left = processes_naming(temporary.string());
        }
        EXPECT_TRUE(left.empty()) << left.size() << " processes of the merge left, signal "
                                  << signal;
        // Leftovers are killed after being reported, so that they do not disturb the next round.
        for (pid_t process : left)
            ::kill(process, SIGKILL);
        EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "signal " << signal;
        std::filesystem::remove_all(temporary);
        // The temporary folder is gone by now, so the input alone must remain, with no output from
        // the stopped merge.
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"deck.fodp"}));
    }
}

} // namespace
} // namespace hapchigi::testing
