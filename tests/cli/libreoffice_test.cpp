// Legacy .ppt inputs and .ppt, .odp and .pdf outputs, which go through LibreOffice. Starting it
// costs seconds, so each test makes as few starts as it can: fixtures are converted together,
// and a merge converts all its legacy inputs in one start.
#include "tests/cli/merge_runs.h"
#include "tests/support/deck_builder.h"
#include "tests/support/libreoffice.h"
#include "tests/support/package_probe.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace hapchigi::testing {
namespace {

// Two native decks and two legacy ones, made once for all tests of the suite.
class LibreOffice : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite. Without LibreOffice it
    // returns with folder_ still null, which SetUp() reads as a reason to skip.
    static void SetUpTestSuite() {
        if (!libreoffice_installed())
            return;
        folder_ = new ScratchDir;
        auto& dir = *folder_;
        write_deck(dir / "one.pptx", {.slides = {{.text = "One"}}});
        // The hidden slide counts in a merge but not in a PDF: one.pptx and two.pptx together give
        // 1 + 3 = 4 slides, but 3 pages.
        write_deck(dir / "two.pptx", {.slides = {{.text = "Two"},
                                                 {.text = "Hidden", .hidden = true},
                                                 {.text = "Three", .notes = "said"}}});
        std::filesystem::create_directory(dir / "decks");
        // The native sources stay in a subfolder, apart from the .ppt files made from them. Notes
        // stand on alpha's second slide alone, so a test can tell whether they stayed with their
        // slide.
        write_deck(
            dir / "decks" / "alpha.pptx",
            {.slides = {{.text = "Alpha one"}, {.text = "Alpha two", .notes = "alpha notes"}}});
        write_deck(dir / "decks" / "beta.pptx", {.slides = {{.text = "Beta"}}});
        // The results take the stem of their source, alpha.ppt and beta.ppt, and land in the
        // suite's folder, where SetUp() looks for them.
        libreoffice_convert({dir / "decks" / "alpha.pptx", dir / "decks" / "beta.pptx"}, "ppt",
                            dir.path());
        // A legacy file under a package's name is known by its content.
        std::filesystem::copy_file(dir / "beta.ppt", dir / "beta-really.pptx");
    }
    // Deleting a null pointer does nothing, so this also holds when no fixtures were made. The
    // pointer is reset because null is what SetUp() takes to mean "no fixtures", also if the suite
    // is run again in the same process.
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // Runs before each test. The skip returns at once, so dir() below is not reached with a null
    // folder_, and GoogleTest then leaves out the test's body.
    void SetUp() override {
        if (!folder_)
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
        // A fatal failure in SetUp() keeps the body from running, so a failed conversion of the
        // fixtures is reported as such and not as a failed merge.
        ASSERT_TRUE(std::filesystem::exists(dir() / "alpha.ppt"));
        ASSERT_TRUE(std::filesystem::exists(dir() / "beta.ppt"));
    }
    // Dereferences without a check, so it may be called only once SetUp() has found folder_ set.
    // It is const because the tests share the folder; what they write goes into a ScratchDir of
    // their own.
    static const ScratchDir& dir() { return *folder_; }

    // Puts a soffice in front of the real one that counts its starts, and a bwrap that counts
    // those it runs in a sandbox, where the soffice cannot write its count.
    std::string counting_starts(const ScratchDir& scratch) const {
        // The folder "bin" and the file "starts" stay in the caller's scratch folder, so a test
        // that lists that folder has to expect both.
        std::filesystem::create_directory(scratch / "bin");
        auto starts = quoted((scratch / "starts").string());
        // Appends one newline for each start: one start leaves "\n", two leave "\n\n". When the
        // append fails, the shell still goes on to the exec line, so counting does not stop the
        // program.
        auto count = "echo >> " + starts + " 2>/dev/null";
        // Pairs of a program's name and the shell line its wrapper runs first. "$*" joins the
        // arguments into one string, so bwrap is counted only when soffice occurs somewhere in its
        // command line; bwrap runs for other purposes leave no mark.
        const std::vector<std::pair<std::string, std::string>> wrappers{
            {"soffice", count}, {"bwrap", "case \"$*\" in *soffice*) " + count + ";; esac"}};
        for (const auto& [program, counting] : wrappers) {
            // Looked up with the test's own PATH, before the wrappers are put in front, so this
            // finds the real program. The wrapper then starts it by the path found here and cannot
            // call itself in a loop. The line end is cut off: in "/usr/bin/soffice\n" the last
            // other character has index 15, so the text is erased from 16. For empty output npos +
            // 1 wraps to 0, which erases nothing.
            auto real = run_command("command -v " + program).output;
            real.erase(real.find_last_not_of('\n') + 1);
            // A program that is absent gets no wrapper, as one would make it look installed.
            if (real.empty())
                continue;
            // The stream is a temporary, closed at the end of the statement, so the script is
            // complete before it is run. "exec" puts the real program in the place of the shell,
            // which passes on its exit status, and "$@" keeps arguments with spaces whole.
            std::ofstream(scratch / "bin" / program)
                << "#!/bin/sh\n"
                << counting << "\nexec " << quoted(real) << " \"$@\"\n";
            // A new file has no execute permission, and without it the shell would not run the
            // wrapper.
            std::filesystem::permissions(scratch / "bin" / program,
                                         std::filesystem::perms::owner_all);
        }
        // An assignment to stand in front of a command, so it holds for that command alone. $PATH
        // is left for the shell to expand: the wrappers are found first, and other programs where
        // they were.
        return "PATH=" + quoted((scratch / "bin").string()) + ":\"$PATH\"";
    }

    // Null means that no fixtures exist, either because LibreOffice is missing or because the
    // suite has not been set up.
    static ScratchDir* folder_;
};

ScratchDir* LibreOffice::folder_ = nullptr;

TEST_F(LibreOffice, legacy_decks_merge_first_between_and_last_in_one_libreoffice_start) {
    ScratchDir scratch;
    auto output = scratch / "out.pptx";
    // Three of the five inputs are legacy files, at the first, middle and last place; the middle
    // one is named like a package.
    auto run = merge_command({dir() / "alpha.ppt", dir() / "one.pptx", dir() / "beta-really.pptx",
                              dir() / "two.pptx", dir() / "beta.ppt"},
                             output, counting_starts(scratch));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    // Exactly one start. None would read as "", since read_bytes() gives an empty string for a
    // missing file.
    EXPECT_EQ(read_bytes(scratch / "starts"), "\n");
    PackageProbe probe(output);
    // In the order of the inputs: 2 slides of alpha, 1 of one.pptx, 1 of beta, 3 of two.pptx with
    // its hidden one, and beta's again, 8 in all.
    const std::vector<std::string> expected{"Alpha one", "Alpha two", "One",   "Beta",
                                            "Two",       "Hidden",    "Three", "Beta"};
    // Fatal, because the loop and the look at the notes below use indexes that a shorter result
    // would not have.
    ASSERT_EQ(probe.slide_texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(probe.slide_texts[i].find(expected[i]), std::string::npos)
            << "slide " << i + 1 << ": " << probe.slide_texts[i];
    EXPECT_NE(probe.notes_texts[1].find("alpha notes"), std::string::npos) << probe.notes_texts[1];
    expect_sound_package(output);
    // Besides the output, just what counting_starts() made may be there, so a temporary file left
    // beside the output fails the test.
    EXPECT_EQ(scratch.files(), (std::vector<std::string>{"bin", "out.pptx", "starts"}));
}

// The smallest OpenDocument presentation: one page of text for each of `texts`.
std::string open_document_body(const std::vector<std::string>& texts) {
    // The texts go into the markup as they are, both as page name and as paragraph, so they must
    // not hold characters special to XML such as & or <.
    std::string pages;
    for (const auto& text : texts)
        pages += "<draw:page draw:name=\"" + text +
                 "\"><draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" "
                 "svg:height=\"3cm\"><draw:text-box><text:p>" +
                 text + "</text:p></draw:text-box></draw:frame></draw:page>";
    // Begins with the attributes of a root element whose tag the caller has opened, and ends
    // before that element is closed. This lets the package and the flat form share it, though
    // their root elements differ.
    return " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
           " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
           " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
           " office:version=\"1.2\"><office:body><office:presentation>" +
           pages + "</office:presentation></office:body>";
}

// Writes the zipped form. The mimetype entry comes first, as OpenDocument asks, and the manifest
// repeats the same type for "/", so both are taken from one constant.
void write_odp(const std::filesystem::path& file, const std::vector<std::string>& texts) {
    const std::string type = "application/vnd.oasis.opendocument.presentation";
    write_zip(file, {{"mimetype", type},
                     {"META-INF/manifest.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
                      "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                      "manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\" "
                      "manifest:media-type=\"" +
                          type +
                          "\"/><manifest:file-entry manifest:full-path=\"content.xml\" "
                          "manifest:media-type=\"text/xml\"/></manifest:manifest>"},
                     {"content.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content" +
                          open_document_body(texts) + "</office:document-content>"}});
}

// Writes the flat form: one XML file with no package around it, so the type is given by an
// attribute of the root element instead of a mimetype entry.
void write_fodp(const std::filesystem::path& file, const std::vector<std::string>& texts) {
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
                           "office:mimetype=\"application/vnd.oasis.opendocument.presentation\""
                        << open_document_body(texts) << "</office:document>";
}

// Made here rather than by LibreOffice: the merge's conversion is then the only start the
// suite spends on them. A template is merged like a presentation.
TEST_F(LibreOffice, opendocument_inputs_convert_with_legacy_ones_in_one_start_slides_chosen_too) {
    ScratchDir scratch;
    write_odp(scratch / "talk.odp", {"Odp one", "Odp two"});
    write_fodp(scratch / "flat.fodp", {"Flat"});
    std::filesystem::copy_file(scratch / "talk.odp", scratch / "template.otp");
    auto output = scratch / "out.pptx";
    // The command is put together here because "-s 2" has to stand right before the template, and
    // merge_command() quotes each of its inputs as a file.
    auto run = run_command(counting_starts(scratch) + " " + quoted(HAPCHIGI_MERGE) + " -o " +
                           quoted(output.string()) + " " + quoted((scratch / "talk.odp").string()) +
                           " " + quoted((dir() / "alpha.ppt").string()) + " " +
                           quoted((scratch / "flat.fodp").string()) + " -s 2 " +
                           quoted((scratch / "template.otp").string()));
    ASSERT_EQ(run.status, 0) << run.output;
    // Four inputs need converting, and one newline shows that they shared a start.
    EXPECT_EQ(read_bytes(scratch / "starts"), "\n");
    PackageProbe probe(output);
    // The last entry comes from the template: of its two pages "-s 2" takes the second. That makes
    // 2 + 2 + 1 + 1 = 6 slides.
    const std::vector<std::string> expected{"Odp one",   "Odp two", "Alpha one",
                                            "Alpha two", "Flat",    "Odp two"};
    ASSERT_EQ(probe.slide_texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(probe.slide_texts[i].find(expected[i]), std::string::npos)
            << "slide " << i + 1 << ": " << probe.slide_texts[i];
    expect_sound_package(output);
}

TEST_F(LibreOffice, pdf_odp_and_ppt_outputs_are_written_through_libreoffice) {
    ScratchDir scratch;
    for (const auto* name : {"out.pdf", "out.odp", "out.ppt"}) {
        auto run = merge_command({dir() / "one.pptx", dir() / "two.pptx"}, scratch / name);
        ASSERT_EQ(run.status, 0) << name << "\n" << run.output;
        EXPECT_EQ(run.output, "");
    }
    // Three outputs and nothing else, so the intermediate files of the three runs are gone.
    EXPECT_EQ(scratch.files(), (std::vector<std::string>{"out.odp", "out.pdf", "out.ppt"}));
    // The hidden slide is left out of the PDF.
    auto pages = run_command("pdfinfo " + quoted((scratch / "out.pdf").string()));
    // 127 is the shell's status for a command it cannot find. The page count is then passed over
    // with a message, and the rest of the test still runs.
    if (pages.status == 127) {
        std::cout << "pdfinfo (poppler-utils) is not installed; page count not checked\n";
    } else {
        // The line end before the label and the one after the number make this match the whole
        // line, so 30 pages would not pass for 3.
        EXPECT_NE(pages.output.find("\nPages:           3\n"), std::string::npos) << pages.output;
    }
    // "PK" starts a ZIP archive, which an .odp is; the bytes in the next line start the compound
    // file that holds a legacy .ppt.
    EXPECT_TRUE(read_bytes(scratch / "out.odp").starts_with("PK"));
    EXPECT_TRUE(read_bytes(scratch / "out.ppt").starts_with("\xD0\xCF\x11\xE0"));
    // Converted back in a folder of its own, so the result does not mix with the outputs listed
    // above.
    std::filesystem::create_directory(scratch / "back");
    auto odp = libreoffice_convert({scratch / "out.odp"}, "pptx", scratch / "back").front();
    ASSERT_TRUE(std::filesystem::exists(odp));
    // Four, not three: unlike the PDF, the .odp keeps the hidden slide.
    EXPECT_EQ(PackageProbe(odp).slide_texts.size(), 4u);
    // The engine reads a legacy file it is given alone through a LibreOffice start of its own,
    // and goes on reading the converted package after its temporary folder is gone.
    auto ppt = PackageProbe(scratch / "out.ppt").slide_texts;
    // Fatal, as index 3 is read next. The order is One, Two, Hidden, Three, so the last slide is
    // the third of two.pptx.
    ASSERT_EQ(ppt.size(), 4u);
    EXPECT_NE(ppt[3].find("Three"), std::string::npos) << ppt[3];
}

// The legacy decks of the shared corpus that LibreOffice reads merge with a native deck; one
// it cannot read ends in an error naming it.
TEST_F(LibreOffice, corpus_legacy_decks_merge) {
    auto corpus = shared_dir() / "corpus" / "files";
    if (!std::filesystem::is_directory(corpus))
        GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<std::filesystem::path> legacy;
    for (const auto& item : std::filesystem::recursive_directory_iterator(corpus))
        if (item.path().extension() == ".ppt")
            legacy.push_back(item.path());
    // A directory is walked in no fixed order. Sorting gives the same merge, and the same
    // unreadable file below, on each run.
    std::sort(legacy.begin(), legacy.end());
    ScratchDir scratch;
    // Read as the merge reads them: as PowerPoint 97 files, which also refuses older ones.
    auto reference = libreoffice_convert(legacy, "pptx", scratch.path(), "MS PowerPoint 97");
    // The native deck comes first and has one slide, which is why the count of slides starts at 1;
    // the two must change together.
    std::vector<std::filesystem::path> readable{dir() / "one.pptx"};
    std::size_t slides = 1;
    // Stays empty when all the legacy files could be read. With several unreadable ones the last
    // in sorted order is kept, enough for the check of the error.
    std::filesystem::path unreadable;
    for (std::size_t i = 0; i < legacy.size(); ++i) {
        // The result at index i belongs to legacy[i], and a missing file there means that the
        // conversion failed. The slides of the converted files give the number to expect: decks of
        // 3 and 5 slides make 1 + 3 + 5 = 9.
        if (std::filesystem::exists(reference[i])) {
            readable.push_back(legacy[i]);
            slides += PackageProbe(reference[i]).slide_texts.size();
        } else {
            unreadable = legacy[i];
        }
    }
    auto output = scratch / "merged.pptx";
    auto run = merge_command(readable, output);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PackageProbe(output).slide_texts.size(), slides);
    expect_sound_package(output);
    if (!unreadable.empty()) {
        // A readable deck goes along with the bad one, to show that one unreadable input fails the
        // whole merge and no partial output is written.
        run = merge_command({dir() / "one.pptx", unreadable}, scratch / "bad.pptx");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output,
                  "hapchigi-merge: " + unreadable.string() +
                      ": is a legacy PowerPoint file (.ppt) that LibreOffice cannot read "
                      "(damaged, password-protected, or older than PowerPoint 97)\n");
        EXPECT_FALSE(std::filesystem::exists(scratch / "bad.pptx"));
    }
}

// Needs no LibreOffice: it is hidden from the search path.
TEST(WithoutLibreOffice, legacy_inputs_and_foreign_outputs_say_what_to_install_and_write_nothing) {
    ScratchDir dir;
    write_deck(dir / "one.pptx", {.slides = {{.text = "One"}}});
    // The compound file signature is all it takes to be taken for a legacy file.
    std::ofstream(dir / "old.ppt", std::ios::binary)
        << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(504, '\0');
    // Stands where the second case wants its output; its content is compared after the loop, since
    // the listing of names would not show a change in it.
    std::ofstream(dir / "previous.pdf") << "the previous output";
    // This folder is never made, so a search of PATH finds nothing. The merge itself must
    // therefore be given as a path with a slash, as the shell would look up a bare name in this
    // PATH too.
    const std::string no_libreoffice = "PATH=" + quoted((dir / "nowhere").string());
    // `named` is the file the error has to begin with: the input when a legacy file cannot be
    // read, the output when its format cannot be written.
    struct Case {
        std::vector<std::filesystem::path> inputs;
        std::string output;
        std::string named;
    };
    for (const auto& test :
         std::vector<Case>{{{dir / "one.pptx", dir / "old.ppt"}, "out.pptx", "old.ppt"},
                           {{dir / "one.pptx"}, "previous.pdf", "previous.pdf"}}) {
        // Taken anew for each case and compared after the run, so an output or a temporary file
        // left by the failed merge shows.
        auto before = dir.files();
        auto run = merge_command(test.inputs, dir / test.output, no_libreoffice);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.output.starts_with("hapchigi-merge: " + (dir / test.named).string() + ": "))
            << run.output;
        EXPECT_NE(run.output.find("install the package libreoffice-impress"), std::string::npos)
            << run.output;
        EXPECT_EQ(dir.files(), before);
    }
    EXPECT_EQ(read_bytes(dir / "previous.pdf"), "the previous output");
}

TEST(Macros, dropped_for_an_output_that_cannot_hold_them_is_said_on_stderr) {
    ScratchDir dir;
    write_deck(dir / "in.pptm", {.slides = {{.text = "M"}}, .macros = true});
    auto run = merge_command({dir / "in.pptm"}, dir / "out.pptx");
    // Leaving out macros is a warning: the merge succeeds and its status stays 0.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "hapchigi-merge: " + (dir / "in.pptm").string() +
                              ": its macros were left out, as " + (dir / "out.pptx").string() +
                              " is not macro-enabled (.pptm, .potm, .ppsm keep them)\n");
    // The same input with an output that can hold macros: nothing is lost, so nothing is said.
    run = merge_command({dir / "in.pptm"}, dir / "out.pptm");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
}

} // namespace
} // namespace hapchigi::testing
