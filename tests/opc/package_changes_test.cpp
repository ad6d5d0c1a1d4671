/*
 * Drives opc::Package over small decks in a scratch folder and checks what changes do to its
 * parts, to copies of the model and to the saved file. A PendingChanges made on a model covers the
 * changes that follow, and its destruction takes them back, so tests hold it in an optional and
 * call reset() where the undo should happen. State is captured before that object is made and
 * compared once it is gone. The last two tests also save through a PackageWriter and read the
 * result with a new SourcePackage, so they check the bytes on disk as well as the model.
 */
#include "engine/opc/error.h"
#include "engine/opc/input_package.h"
#include "engine/opc/package.h"
#include "engine/opc/package_writer.h"
#include "engine/opc/source_package.h"
#include "tests/support/deck_builder.h"
#include "tests/support/file_snapshot.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace hapchigi::testing {
namespace {

const opc::PartName presentation("/ppt/presentation.xml");

pugi::xml_node child(pugi::xml_node parent, const char* name) {
    return parent.child(name);
}

// Flattens the items to "id target" strings, in their order, so two states can be compared with
// ==; the relationship type is not compared.
std::vector<std::string> listed(const opc::Relationships& relationships) {
    std::vector<std::string> out;
    for (const auto& item : relationships.items())
        out.push_back(item.id + " " + item.target);
    return out;
}

// Every kind of change an insertion makes to the parts it keeps parsed, taken back in one go.
TEST(LiveParts, undo_takes_back_every_change_to_a_parsed_part) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", {.slides = {{.text = "A1"}, {.text = "A2"}}, .sections = true});
    opc::InputPackage input(std::make_unique<opc::SourcePackage>(dir / "a.pptx"));
    opc::Package model(input);
    // Opened for editing before the text is captured, so both sides of the later comparison are
    // read from the part in its parsed state.
    model.edit_xml(presentation);
    auto xml_before = model.read(presentation);
    auto relationships_before = listed(model.live_relationships(presentation));
    // No part is put under this name. Only its relationships are added below, so its rels part is
    // the one new name expected.
    const opc::PartName fresh("/ppt/fresh.xml");

    auto changes = std::make_optional<opc::PendingChanges>(model);
    auto editor = model.edit_xml(presentation);
    auto root = editor.root();
    auto slides = child(root, "p:sldIdLst");
    auto first_slide = slides.first_child();
    ASSERT_TRUE(first_slide);
    // The attribute is set on the node directly, not through the editor: the node itself is new,
    // and undo drops it whole.
    editor.append_child(slides, "p:sldId").append_attribute("id") = 999;
    editor.set_attribute(first_slide, "id", "1000");
    editor.set_attribute(root, "saveSubsetFonts", "1");
    auto shows = editor.insert_child_before(root, "p:custShowLst", child(root, "p:sldSz"));
    // Moves an original node, already altered, under one inserted in the same run. Undo has to
    // bring it back to its list before the new parent goes, or it would be lost with it.
    editor.append_move(shows.append_child("p:custShow"), first_slide);
    // A node appended in this run may be removed again, while p:sldSz, which was there before, is
    // refused with logic_error.
    editor.remove(editor.append_child(slides, "p:sldId"));
    EXPECT_THROW(editor.remove(child(root, "p:sldSz")), std::logic_error);
    model.add_relationship(presentation, "t/slide", "slides/slide9.xml");
    model.add_relationship(fresh, "t/image", "media/x.png");
    // Shows that the edits reached the text; without this the equality after reset() could hold
    // because nothing had changed.
    ASSERT_NE(model.read(presentation), xml_before);
    EXPECT_EQ(changes->added_names(), std::vector{fresh.rels_name()});
    EXPECT_TRUE(changes->existed_before(presentation.rels_name()));
    EXPECT_FALSE(changes->existed_before(fresh.rels_name()));
    EXPECT_EQ(changes->added_relationships().size(), 2u);
    changes.reset();

    EXPECT_EQ(model.read(presentation), xml_before);
    EXPECT_EQ(listed(model.live_relationships(presentation)), relationships_before);
    EXPECT_FALSE(model.contains(fresh.rels_name()));
}

TEST(LiveParts, a_copy_of_the_model_changes_apart_from_the_original) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", {.slides = {{.text = "A1"}}});
    opc::InputPackage input(std::make_unique<opc::SourcePackage>(dir / "a.pptx"));
    opc::Package model(input);
    model.edit_xml(presentation);
    auto xml_before = model.read(presentation);
    auto relationships_before = listed(model.live_relationships(presentation));

    // Copied while the part is already parsed, so this would catch a copy that shared the tree or
    // the relationships with the original.
    opc::Package copy = model;
    auto copied = copy.edit_xml(presentation);
    copied.append_child(copied.root(), "p:extra");
    copy.add_relationship(presentation, "t/slide", "slides/slide9.xml");

    EXPECT_EQ(model.read(presentation), xml_before);
    EXPECT_EQ(listed(model.live_relationships(presentation)), relationships_before);
    EXPECT_NE(copy.read(presentation), xml_before);
}

// A part removed is gone from the list of names, one put again comes last, and taking the run
// back puts each where it was, as it was; a copy lists the same names.
TEST(LiveParts, a_removed_part_comes_back_in_its_place_when_taken_back) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", {.slides = {{.text = "A1"}, {.text = "A2"}}});
    opc::InputPackage input(std::make_unique<opc::SourcePackage>(dir / "a.pptx"));
    opc::Package model(input);
    const opc::PartName slide("/ppt/slides/slide1.xml");
    const auto names_before = model.name_list();
    const auto bytes_before = model.read(slide);
    ASSERT_TRUE(model.contains(slide.rels_name()));
    // If the slide stood last, its old place could not be told from the end of the list, where
    // put() adds it.
    ASSERT_NE(names_before.back(), slide);

    auto changes = std::make_optional<opc::PendingChanges>(model);
    model.remove(slide);
    EXPECT_FALSE(model.contains(slide));
    EXPECT_FALSE(model.contains(slide.rels_name()));
    // Two names fewer for one call, since the slide's rels part goes with it. The put() that
    // follows brings back only the slide.
    EXPECT_EQ(model.name_list().size(), names_before.size() - 2);
    model.put(slide, "<x/>");
    EXPECT_EQ(model.name_list().back(), slide);
    // The slide was removed and put again but is listed once.
    EXPECT_EQ(changes->changed_names(), (std::vector{slide, slide.rels_name()}));
    // Taken while the changes are still pending; the undo in the original must not reach it, so it
    // keeps "<x/>" and stays without the rels part.
    opc::Package copy = model;
    EXPECT_EQ(copy.name_list(), model.name_list());
    changes.reset();

    EXPECT_EQ(model.name_list(), names_before);
    EXPECT_EQ(model.read(slide), bytes_before);
    // Equal bytes alone would not show that the part is tied to its input entry again, so the
    // origin is checked too.
    ASSERT_TRUE(model.origin(slide));
    EXPECT_EQ(model.origin(slide)->entry.name, slide);
    EXPECT_EQ(model.file_of(slide), dir / "a.pptx");
    EXPECT_EQ(copy.read(slide), "<x/>");
    EXPECT_FALSE(copy.contains(slide.rels_name()));
}

// A renumbered part reads and saves with its new numbers, and names its own input, while the
// model holds only the numbers; undo gives back the entry, copied as it is again.
TEST(LiveParts, a_renumbered_part_is_read_saved_and_taken_back) {
    ScratchDir dir;
    write_deck(dir / "first.pptx", {.slides = {{.text = "F1"}}});
    write_deck(dir / "a.pptx", {.slides = {{.text = "11 22"}}});
    opc::InputPackage first(std::make_unique<opc::SourcePackage>(dir / "first.pptx"));
    opc::InputPackage input(std::make_unique<opc::SourcePackage>(dir / "a.pptx"));
    opc::Package model(first);
    const opc::PartName slide("/ppt/slides/slide9.xml");
    // The entry is slide1 of the second deck, held under another name in a model built on the
    // first. This lets file_of tell the part's own input from the model's.
    model.put_copy(slide, *input.origin(opc::PartName("/ppt/slides/slide1.xml")));
    auto original = model.read(slide);
    auto at = original.find("11 22");
    ASSERT_NE(at, std::string::npos);

    auto changes = std::make_optional<opc::PendingChanges>(model);
    // Each edit is offset, length and new text, with offsets counted before either is applied: at
    // + 3 is the start of "22" even though "11" grows to "333". The result is "333 4".
    model.renumber(slide, {{at, 2, "333"}, {at + 3, 2, "4"}});
    // The text no longer matches the input entry, so there is no origin to copy from, though
    // file_of still names the deck it came from.
    EXPECT_FALSE(model.origin(slide));
    EXPECT_EQ(model.file_of(slide), dir / "a.pptx");
    auto changed = original;
    changed.replace(at, 5, "333 4");
    EXPECT_EQ(model.read(slide), changed);
    // Placed in the part as it reads now.
    model.renumber(slide, {{at + 4, 1, "55"}});
    // In "333 4" the offset at + 4 is the 4, giving "333 55"; in the original "11 22" it was the
    // second digit of 22.
    changed.replace(at + 4, 1, "55");
    EXPECT_EQ(model.read(slide), changed);
    EXPECT_THROW(model.renumber(slide, {{at, 1, "x"}}), std::logic_error);
    {
        opc::PackageWriter writer(files::SaveTarget{dir / "out.pptx"});
        model.write(writer);
        writer.commit();
    }
    opc::SourcePackage output(dir / "out.pptx");
    ASSERT_TRUE(output.find(slide));
    EXPECT_EQ(output.read(*output.find(slide)), changed);

    changes.reset();
    EXPECT_EQ(model.read(slide), original);
    EXPECT_TRUE(model.origin(slide));
}

// A part written anew is checked beside the save as a copy is, small or large: a reference its
// relationships lack is emptied, as an office suite would empty it, and XML that is not sound
// fails the save, naming the part, with the previous output left as it was.
TEST(FreshParts, are_mended_or_refused_as_the_save_checks_them) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", {.slides = {{.text = "A1"}}});
    opc::InputPackage input(std::make_unique<opc::SourcePackage>(dir / "a.pptx"));
    const opc::PartName slide("/ppt/slides/slide1.xml");
    // Builds a new model on each call, so no save sees the slide of an earlier one. Only the slide
    // is put; the relationships from the deck stay, so rId1 is still known and rId9 is not.
    auto save = [&](const std::string& xml) {
        opc::Package model(input);
        model.put(slide, xml);
        opc::PackageWriter writer(files::SaveTarget{dir / "out.pptx"});
        model.write(writer);
        writer.commit();
        opc::SourcePackage output(dir / "out.pptx");
        return output.read(*output.find(slide));
    };
    // The second round puts a name of 307200 characters ahead of the references, so they lie far
    // into the part.
    for (std::size_t padding : {0, 300 << 10}) {
        const std::string start =
            "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<p:cSld name=\"" +
            std::string(padding, 'x') + "\">";
        auto mended = save(start + "<p:bg r:id=\"rId1\"/><p:bg r:id=\"rId9\"/></p:cSld></p:sld>");
        EXPECT_NE(mended.find("r:id=\"rId1\""), std::string::npos) << padding;
        EXPECT_EQ(mended.find("rId9"), std::string::npos) << padding;
        // The attribute stays with an empty value; it is not dropped.
        EXPECT_NE(mended.find("r:id=\"\""), std::string::npos) << padding;

        // Taken after the mended save has committed, so there is a finished file for the failing
        // save to leave alone.
        FileSnapshot before(dir / "out.pptx");
        try {
            // The start declares only the prefixes p and r, which leaves x unbound.
            save(start + "<x:bg/></p:cSld></p:sld>");
            ADD_FAILURE() << "an unbound prefix was saved, " << padding;
        } catch (const opc::Error& error) {
            EXPECT_EQ(error.kind(), opc::ErrorKind::damaged);
            EXPECT_EQ(error.part(), slide);
            EXPECT_NE(error.detail().find("unbound prefix"), std::string::npos) << error.detail();
        }
        EXPECT_EQ(FileSnapshot(dir / "out.pptx"), before) << padding;
    }
}

} // namespace
} // namespace hapchigi::testing
