/*
 * Checks what a user sees when opening, inserting or saving goes wrong: the kind, file, part and
 * text of pml::Error, and that files on disk stay as they were. Each test builds its decks in a
 * scratch folder, provokes one failure through Presentation and inspects the caught error. The
 * tests also pin down state after a refusal, such as the slide count and the file a presentation
 * belongs to, and the one overwrite that is allowed, saving a deck over its own file.
 */
#include "engine/pml/presentation.h"
#include "tests/support/deck_builder.h"
#include "tests/support/thrown.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

namespace hapchigi::testing {
namespace {

// The error names the file the damaged part is in, not the one whose insertion read it.
TEST(BadInput, a_damaged_part_of_the_first_file_is_blamed_on_the_first_file) {
    ScratchDir dir;
    const std::string style = "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}";
    const std::string table_styles_rel =
        "<Relationship Id=\"rId90\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/tableStyles\" Target=\"tableStyles.xml\"/>";
    // Adds the part in the three places a package needs it: the entry itself, a relationship from
    // the presentation and a content type. Should a closing tag not be found, insert() at npos
    // throws std::out_of_range, so the deck cannot silently lack the part.
    auto with_table_styles = [&](std::map<std::string, std::string>& entries,
                                 const std::string& xml) {
        entries["ppt/tableStyles.xml"] = xml;
        auto& rels = entries["ppt/_rels/presentation.xml.rels"];
        rels.insert(rels.find("</Relationships>"), table_styles_rel);
        auto& types = entries["[Content_Types].xml"];
        types.insert(types.find("</Types>"),
                     "<Override PartName=\"/ppt/tableStyles.xml\" ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.presentationml.tableStyles+xml\"/>");
    };
    auto first = deck_entries({.slides = {{.text = "first"}}});
    // Cut off inside a start tag. Opening this deck must still succeed, as the damage is expected
    // to surface only during the insertion.
    with_table_styles(first, "<a:tblStyleLst xmlns:a=\"urn:a\"><a:tblStyle");
    write_zip(dir / "first.pptx", first);
    auto later = deck_entries({.slides = {{.text = "later"}}});
    with_table_styles(later, "<a:tblStyleLst xmlns:a=\"urn:a\"><a:tblStyle styleId=\"" + style +
                                 "\" styleName=\"Medium\"/></a:tblStyleLst>");
    auto& slide = later["ppt/slides/slide1.xml"];
    // The table refers to the style that the later deck defines, which gives the insertion a
    // reason to look at the table styles of both decks.
    slide.insert(
        slide.find("</p:spTree>"),
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"9\" name=\"Table\"/>"
        "<p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" "
        "y=\"0\"/><a:ext cx=\"9\" cy=\"9\"/></p:xfrm><a:graphic><a:graphicData uri="
        "\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr>"
        "<a:tableStyleId>" +
            style +
            "</a:tableStyleId></a:tblPr><a:tblGrid><a:gridCol "
            "w=\"9\"/></a:tblGrid><a:tr h=\"9\"><a:tc><a:txBody><a:bodyPr/><a:p/></a:txBody>"
            "</a:tc></a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>");
    write_zip(dir / "later.pptx", later);
    auto presentation = pml::Presentation::open(dir / "first.pptx");
    if (auto error = hapchigi::testing::thrown<pml::Error>(
            [&] { presentation.insert_from_file(dir / "later.pptx", 1); }, "inserted")) {
        EXPECT_EQ(error->file(), dir / "first.pptx") << error->what();
        EXPECT_EQ(error->kind(), pml::ErrorKind::damaged);
        EXPECT_EQ(error->part(), opc::PartName("/ppt/tableStyles.xml"));
        // The text is matched only up to the opening of the byte position, so the test does not
        // depend on the exact offset.
        EXPECT_NE(
            std::string(error->what()).find("/ppt/tableStyles.xml is not well-formed XML (byte "),
            std::string::npos)
            << error->what();
    }
}

TEST(BadOutput, saving_fails_with_a_clear_message_and_leaves_no_file) {
    struct Case {
        std::string output; // relative to the scratch folder; "" for an empty path
        std::string expected;
        pml::ErrorKind kind;
    };
    // A request error is a path that makes no sense whatever the disk holds; unwritable is a
    // sensible path that the disk refuses.
    const std::vector<Case> cases{
        {"", "output path is empty", pml::ErrorKind::request},
        {"nowhere/out.pptx", "does not exist", pml::ErrorKind::unwritable},
        {"folder.pptx", "is a folder", pml::ErrorKind::unwritable},
    };
    for (const auto& test : cases) {
        ScratchDir dir;
        write_deck(dir / "a.pptx", {.slides = {{.text = "A"}}});
        std::filesystem::create_directory(dir / "folder.pptx");
        // Taken after the folder is created, so that any difference later comes from the failed
        // save, a leftover temporary file included.
        auto before = dir.files();
        auto presentation = pml::Presentation::open(dir / "a.pptx");
        // An empty path is built on its own, as joining an empty name to the scratch folder would
        // still name that folder.
        auto output = test.output.empty() ? std::filesystem::path() : dir / test.output;
        if (auto error = hapchigi::testing::thrown<pml::Error>(
                [&] { presentation.save_as(output); }, test.output, " saved")) {
            EXPECT_NE(std::string(error->what()).find(test.expected), std::string::npos)
                << error->what();
            EXPECT_EQ(error->kind(), test.kind) << error->what();
        }
        EXPECT_EQ(dir.files(), before);
        // A refused save_as must not move the presentation to the refused path; it still belongs
        // to the file it was opened from.
        EXPECT_EQ(presentation.file(), std::filesystem::absolute(dir / "a.pptx"));
    }
}

// Saving over another input would replace a file the user still has; inserting what the
// presentation was saved to would read bytes about to be replaced. Saving over its own file is
// what saving is.
TEST(BadOutput, an_input_is_no_output_and_the_output_no_input) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", {.slides = {{.text = "A"}}});
    write_deck(dir / "b.pptx", {.slides = {{.text = "B"}}});
    auto presentation = pml::Presentation::open(dir / "a.pptx");
    // This makes b.pptx an input; the refusal below depends on it.
    presentation.insert_from_file(dir / "b.pptx", 1);
    auto before = dir.files();
    // The ./ spells the same file differently, so comparing the path texts alone would not
    // recognize it.
    if (auto error = hapchigi::testing::thrown<pml::Error>(
            [&] { presentation.save_as(dir / "./b.pptx"); }, "saved over an input")) {
        EXPECT_EQ(error->kind(), pml::ErrorKind::request);
        EXPECT_NE(std::string(error->what()).find("is one of the input files"), std::string::npos);
    }
    EXPECT_EQ(dir.files(), before);

    presentation.save_as(dir / "out.pptx");
    if (auto error = hapchigi::testing::thrown<pml::Error>(
            [&] { presentation.insert_from_file(dir / "out.pptx", 2); }, "inserted its output")) {
        EXPECT_EQ(error->kind(), pml::ErrorKind::request);
        EXPECT_EQ(error->file(), dir / "out.pptx");
    }
    // One slide from each deck; the refused insertion has added none.
    EXPECT_EQ(presentation.slide_count(), 2u);

    // The saves above went elsewhere, so a.pptx still holds one slide, and reopening it after
    // save() must give 1 + 1 = 2.
    auto own = pml::Presentation::open(dir / "a.pptx");
    own.insert_from_file(dir / "b.pptx", 1);
    own.save();
    EXPECT_EQ(pml::Presentation::open(dir / "a.pptx").slide_count(), 2u);
}

TEST(BadOutput, a_read_only_folder_keeps_the_previous_output_whole) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    ScratchDir dir;
    std::filesystem::create_directory(dir / "locked");
    write_deck(dir / "a.pptx", {.slides = {{.text = "A"}}});
    write_deck(dir / "b.pptx", {.slides = {{.text = "B"}}});
    auto presentation = pml::Presentation::open(dir / "a.pptx");
    // The first save has to come before the folder is locked; it also makes out.pptx the target of
    // the later save().
    presentation.save_as(dir / "locked/out.pptx");
    auto size = std::filesystem::file_size(dir / "locked/out.pptx");
    // Without write permission on the folder no file can be created, renamed or removed in it,
    // while out.pptx itself stays writable. A save that wrote straight into the existing file
    // would therefore not fail here, but would put the previous output at risk.
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // Gives the presentation a slide the saved file lacks, so a save that got through would change
    // the file size compared below.
    presentation.insert_from_file(dir / "b.pptx", 1);
    EXPECT_THROW(presentation.save(), pml::Error);
    EXPECT_EQ(std::filesystem::file_size(dir / "locked/out.pptx"), size);
}

} // namespace
} // namespace hapchigi::testing
