/*
 * Tests PresentationXml, which reads and edits the slide, master, notes master and section lists
 * of a presentation's main XML. Reading cases parse a string and compare the lists in a short text
 * form. Change cases edit a document that the test owns, write it to bytes and parse those again,
 * so the checks see what a reader of the file would. Section cases apply one call and look at the
 * edited document directly. The expected texts rely on the helpers listed(), xml_outline and
 * sections_of(), so a change to one of these forms touches the tables too.
 */
#include "engine/opc/xml_text.h"
#include "engine/pml/presentation_xml.h"
#include "engine/pml/schema.h"
#include "tests/support/xml_outline.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hapchigi::pml {
namespace {

using testing::xml_outline;

// The usual declarations of a root, binding p to the presentation namespace and r to the
// relationships namespace.
const std::string namespaces = "xmlns:p=\"" + std::string(schema::pml_ns) + "\" xmlns:r=\"" +
                               std::string(schema::rel_ns) + "\"";

// Wraps the children in a root element. A case that passes its own declarations must bind the
// prefixes its children use, p among them, since the root itself is written with it.
std::string presentation(const std::string& children, const std::string& declared = namespaces) {
    return "<p:presentation " + declared + ">" + children + "</p:presentation>";
}

// "256 rId2, 257 rId3"
std::string listed(const std::vector<ListedPart>& parts) {
    std::string out;
    // The separator goes in front of an entry once something has been written, so an empty list
    // gives an empty string, which the tables use for a missing list.
    for (const auto& part : parts)
        out += (out.empty() ? "" : ", ") + std::to_string(part.id) + " " + part.relationship_id;
    return out;
}

TEST(PresentationXml, reads_only_a_presentation_document) {
    struct Case {
        std::string name, xml;
        bool read;
    };
    // A root without a prefix is accepted when its default namespace is the right one. A slide is
    // refused for its root element, and the last case for its doctype alone, as the rest of it
    // equals the first case.
    const std::vector<Case> cases{
        {"prefixed", presentation(""), true},
        {"default namespace", "<presentation xmlns=\"" + std::string(schema::pml_ns) + "\"/>",
         true},
        {"a slide", "<p:sld " + namespaces + "/>", false},
        {"not well-formed", "<p:presentation " + namespaces, false},
        {"empty", "", false},
        {"doctype", "<!DOCTYPE p:presentation []>" + presentation(""), false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(PresentationXml::parse(test.xml).has_value(), test.read) << test.name;
}

TEST(PresentationXml, lists_slides_masters_and_notes_master_as_written) {
    struct Case {
        std::string name, xml, slides, masters;
        std::optional<std::string> notes_master;
    };
    // Entries come in document order, not sorted by id: the second case expects 257 before 256.
    // Comments, white space and processing instructions between entries are passed over, and the
    // relationship id is found by its namespace, whatever the prefix.
    const std::vector<Case> cases{
        {"usual",
         presentation("<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"
                      "</p:sldMasterIdLst><p:notesMasterIdLst><p:notesMasterId r:id=\"rId4\"/>"
                      "</p:notesMasterIdLst><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/>"
                      "<p:sldId id=\"300\" r:id=\"rId3\"/></p:sldIdLst>"),
         "256 rId2, 300 rId3", "2147483648 rId1", "rId4"},
        {"comments and spaces between entries",
         presentation("<p:sldIdLst>\n  <!-- kept --><p:sldId id=\"257\" r:id=\"rId7\"/>\n"
                      "  <?pi x?><p:sldId id=\"256\" r:id=\"rId6\"/>\n</p:sldIdLst>"),
         "257 rId7, 256 rId6", "", std::nullopt},
        {"relationships under another prefix",
         presentation("<p:sldIdLst><p:sldId id=\"256\" rel:id=\"rId2\"/></p:sldIdLst>",
                      "xmlns:p=\"" + std::string(schema::pml_ns) + "\" xmlns:rel=\"" +
                          std::string(schema::rel_ns) + "\""),
         "256 rId2", "", std::nullopt},
        {"no lists", presentation("<p:sldSz cx=\"1\" cy=\"1\"/>"), "", "", std::nullopt},
    };
    for (const auto& test : cases) {
        auto xml = PresentationXml::parse(test.xml);
        // Ends the test on a failed parse, since xml is dereferenced from here on.
        ASSERT_TRUE(xml) << test.name;
        auto slides = xml->slides();
        EXPECT_EQ(listed(slides), test.slides) << test.name;
        EXPECT_EQ(listed(xml->masters()), test.masters) << test.name;
        EXPECT_EQ(xml->notes_master(), test.notes_master) << test.name;
        // slide(i) must pick the same entry as slides()[i]. In the case with comments, slide(1) is
        // 256 rId6, although other nodes stand in between.
        for (std::size_t i = 0; i < slides.size(); ++i)
            EXPECT_EQ(listed({*xml->slide(i)}), listed({slides[i]})) << test.name << " " << i;
        // One past the last slide gives no value; with no slide list at all, that is already so
        // for index 0.
        EXPECT_EQ(xml->slide(slides.size()), std::nullopt) << test.name;
    }
}

// One row of the table below: a document, a change made to it in place, and what is expected of
// the written result.
struct ChangeCase {
    std::string name, xml;
    std::function<void(PresentationXml&)> change;
    std::string outline; // of the changed document
    // Both in the form listed() gives, read back from the written bytes; empty when there is no
    // such list.
    std::string slides, masters;
    std::optional<std::string> notes_master;
};

// googletest finds this overload through the namespace of ChangeCase and prints the name in
// failures, where it would otherwise dump the bytes of the struct.
void PrintTo(const ChangeCase& test, std::ostream* out) {
    *out << test.name;
}

class PresentationChange : public ::testing::TestWithParam<ChangeCase> {};

// What is read back comes from the written bytes, so an entry whose relationship attribute
// lands outside the relationships namespace shows as an entry without one; and the root must
// declare that namespace, or a reader would see no relationship ids at all.
TEST_P(PresentationChange, keeps_the_children_in_schema_order_and_reads_back) {
    const auto& test = GetParam();
    pugi::xml_document document;
    ASSERT_TRUE(opc::parse_xml(document, test.xml));
    // The editor works on the document above, so the change lands there and write_xml below can
    // put it out.
    auto xml = PresentationXml::over(opc::XmlEditor(document));
    ASSERT_TRUE(xml);
    test.change(*xml);
    auto bytes = opc::write_xml(document);
    // The outline gives element names with their children in brackets and leaves out attributes
    // and comments, so it pins order and nesting while the lists below pin the values.
    EXPECT_EQ(xml_outline(bytes), test.outline) << bytes;
    pugi::xml_document written;
    ASSERT_TRUE(opc::parse_xml(written, bytes));
    EXPECT_TRUE(opc::bound_prefix(written.document_element(), schema::rel_ns)) << bytes;
    auto again = PresentationXml::parse(bytes);
    ASSERT_TRUE(again) << bytes;
    EXPECT_EQ(listed(again->slides()), test.slides) << bytes;
    EXPECT_EQ(listed(again->masters()), test.masters) << bytes;
    EXPECT_EQ(again->notes_master(), test.notes_master) << bytes;
}

const std::string two_slides = "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/>"
                               "<p:sldId id=\"257\" r:id=\"rId3\"/></p:sldIdLst>";
const std::string one_master =
    "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>";
const std::string sizes = "<p:sldSz cx=\"9144000\" cy=\"6858000\"/><p:notesSz cx=\"1\" cy=\"1\"/>";

// Inserts two slides in one call, which also shows that they keep the order given, 300 before 301.
// The position is captured by value because the returned function outlives this call.
auto insert(std::size_t position) {
    return [position](PresentationXml& xml) {
        xml.insert_slides(position, {{300, "rId8"}, {301, "rId9"}});
    };
}

// Where a list is missing, the change has to make it at its place in the schema's order: masters,
// notes masters, slides, then the sizes and the extensions. Positions count slide entries alone,
// so with a comment in front of each slide, insert(1) still lands behind 256. New elements take
// the prefix of the document, or none under a default namespace. The names become part of the test
// names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresentationChange,
    ::testing::Values(
        ChangeCase{"insert_first", presentation(two_slides), insert(0),
                   "p:presentation(p:sldIdLst(p:sldId p:sldId p:sldId p:sldId))",
                   "300 rId8, 301 rId9, 256 rId2, 257 rId3", "", std::nullopt},
        ChangeCase{"insert_between", presentation(two_slides), insert(1),
                   "p:presentation(p:sldIdLst(p:sldId p:sldId p:sldId p:sldId))",
                   "256 rId2, 300 rId8, 301 rId9, 257 rId3", "", std::nullopt},
        ChangeCase{"insert_last", presentation(two_slides), insert(2),
                   "p:presentation(p:sldIdLst(p:sldId p:sldId p:sldId p:sldId))",
                   "256 rId2, 257 rId3, 300 rId8, 301 rId9", "", std::nullopt},
        ChangeCase{"insert_counts_slides_not_comments",
                   presentation("<p:sldIdLst><!-- a --><p:sldId id=\"256\" r:id=\"rId2\"/>"
                                "<!-- b --><p:sldId id=\"257\" r:id=\"rId3\"/></p:sldIdLst>"),
                   insert(1), "p:presentation(p:sldIdLst(p:sldId p:sldId p:sldId p:sldId))",
                   "256 rId2, 300 rId8, 301 rId9, 257 rId3", "", std::nullopt},
        ChangeCase{"insert_makes_the_list_after_the_masters",
                   presentation(one_master +
                                "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId5\"/>"
                                "</p:notesMasterIdLst>" +
                                sizes),
                   insert(0),
                   "p:presentation(p:sldMasterIdLst(p:sldMasterId) "
                   "p:notesMasterIdLst(p:notesMasterId) p:sldIdLst(p:sldId p:sldId) p:sldSz "
                   "p:notesSz)",
                   "300 rId8, 301 rId9", "2147483648 rId1", "rId5"},
        ChangeCase{"insert_makes_the_list_first_before_the_sizes", presentation(sizes), insert(0),
                   "p:presentation(p:sldIdLst(p:sldId p:sldId) p:sldSz p:notesSz)",
                   "300 rId8, 301 rId9", "", std::nullopt},
        ChangeCase{"insert_in_the_default_namespace",
                   "<presentation xmlns=\"" + std::string(schema::pml_ns) +
                       "\"><extLst/></presentation>",
                   insert(0), "presentation(sldIdLst(sldId sldId) extLst)", "300 rId8, 301 rId9",
                   "", std::nullopt},
        // The relationships namespace is declared when the root lacks it, so the new
        // entries' r:id means what it says.
        ChangeCase{"insert_declares_the_relationships_namespace",
                   "<p:presentation xmlns:p=\"" + std::string(schema::pml_ns) +
                       "\"><p:sldSz cx=\"1\" cy=\"1\"/></p:presentation>",
                   insert(0), "p:presentation(p:sldIdLst(p:sldId p:sldId) p:sldSz)",
                   "300 rId8, 301 rId9", "", std::nullopt},
        ChangeCase{"insert_under_the_documents_own_relationships_prefix",
                   presentation("", "xmlns:p=\"" + std::string(schema::pml_ns) + "\" xmlns:rel=\"" +
                                        std::string(schema::rel_ns) + "\""),
                   insert(0), "p:presentation(p:sldIdLst(p:sldId p:sldId))", "300 rId8, 301 rId9",
                   "", std::nullopt},
        ChangeCase{"add_master_to_the_end", presentation(one_master + two_slides),
                   [](auto& xml) {
                       // The id leaves a gap after 2147483648, which shows that it is taken as
                       // given and not renumbered.
                       xml.add_master({2147483700, "rId9"});
                   },
                   "p:presentation(p:sldMasterIdLst(p:sldMasterId p:sldMasterId) "
                   "p:sldIdLst(p:sldId p:sldId))",
                   "256 rId2, 257 rId3", "2147483648 rId1, 2147483700 rId9", std::nullopt},
        ChangeCase{"add_master_makes_the_first_child", presentation(two_slides + sizes),
                   [](auto& xml) {
                       // There is no master list yet, and the new one has to go before the slide
                       // list, not to the end of the root.
                       xml.add_master({2147483648, "rId9"});
                   },
                   "p:presentation(p:sldMasterIdLst(p:sldMasterId) p:sldIdLst(p:sldId p:sldId) "
                   "p:sldSz p:notesSz)",
                   "256 rId2, 257 rId3", "2147483648 rId9", std::nullopt},
        ChangeCase{"set_notes_master_between_masters_and_slides",
                   presentation(one_master + two_slides),
                   [](auto& xml) { xml.set_notes_master("rId9"); },
                   "p:presentation(p:sldMasterIdLst(p:sldMasterId) "
                   "p:notesMasterIdLst(p:notesMasterId) p:sldIdLst(p:sldId p:sldId))",
                   "256 rId2, 257 rId3", "2147483648 rId1", "rId9"},
        ChangeCase{"set_notes_master_replaces_the_one_there",
                   presentation("<p:notesMasterIdLst><p:notesMasterId r:id=\"rId4\"/>"
                                "</p:notesMasterIdLst>"),
                   [](auto& xml) {
                       // The first call replaces the entry that came with the document, the second
                       // the entry the first has set. One entry is left after both, holding rId10.
                       xml.set_notes_master("rId9");
                       xml.set_notes_master("rId10");
                   },
                   "p:presentation(p:notesMasterIdLst(p:notesMasterId))", "", "", "rId10"}),
    [](const auto& info) { return info.param.name; });

// Section lists sit in an extension, under their own prefix.
std::string with_sections(const std::vector<std::vector<unsigned long long>>& sections) {
    // The local listed hides the function of that name within this body.
    std::string slides, listed;
    // The slide list is the same for all cases: 256, 257 and 258, with relationship ids that
    // repeat the number. The sections passed in should name these ids.
    for (unsigned long long id = 256; id < 259; ++id)
        slides +=
            "<p:sldId id=\"" + std::to_string(id) + "\" r:id=\"rId" + std::to_string(id) + "\"/>";
    for (const auto& section : sections) {
        listed += "<p14:section name=\"s\" id=\"{0}\">";
        // An empty section gets no slide list element at all, so adding a slide to it has to make
        // that element first.
        if (!section.empty()) {
            listed += "<p14:sldIdLst>";
            for (auto id : section)
                listed += "<p14:sldId id=\"" + std::to_string(id) + "\"/>";
            listed += "</p14:sldIdLst>";
        }
        listed += "</p14:section>";
    }
    // Without sections there is no extension list either, so a test can see whether one gets made
    // without need.
    auto extensions = sections.empty() ? std::string()
                                       : "<p:extLst><p:ext uri=\"{521415D9}\"><p14:sectionLst "
                                         "xmlns:p14=\"" +
                                             std::string(schema::p14_ns) + "\">" + listed +
                                             "</p14:sectionLst></p:ext></p:extLst>";
    return presentation("<p:sldIdLst>" + slides + "</p:sldIdLst>" + extensions);
}

// The ids each section lists, reading only elements under the sections' own prefix.
std::vector<std::vector<unsigned long long>> sections_of(const pugi::xml_document& document) {
    std::vector<std::vector<unsigned long long>> out;
    // In pugixml a missing child is a null node whose own children are empty, so a document
    // without sections gives an empty result and needs no check on the way.
    auto list =
        document.document_element().child("p:extLst").child("p:ext").child("p14:sectionLst");
    for (auto section : list.children("p14:section")) {
        // The section gets its entry before its slides are read, so one without slides shows as {}
        // and the sections after it keep their places.
        out.emplace_back();
        // An element of another name is recorded as 0, an id no case expects. A slide added under
        // the p prefix by mistake thus fails the comparison and is not silently passed over.
        // Wrapping the name in std::string compares text, not pointers.
        for (auto slide : section.child("p14:sldIdLst").children())
            out.back().push_back(slide.name() == std::string("p14:sldId")
                                     ? opc::number(slide.attribute("id").value())
                                     : 0);
    }
    return out;
}

TEST(PresentationXml, new_slides_join_the_section_of_the_slide_they_follow) {
    using Sections = std::vector<std::vector<unsigned long long>>;
    struct Case {
        std::string name;
        Sections before;
        std::size_t position;
        std::vector<unsigned long long> ids;
        Sections after;
    };
    // Positions run across all sections. With {256, 257} and {258}, position 2 lies between 257
    // and 258, and the new slide joins the section of 257, the one it follows. At position 0 there
    // is no slide to follow, so the first section takes it, even when that section is empty.
    const std::vector<Case> cases{
        {"no sections", {}, 1, {900}, {}},
        {"first", {{256, 257}, {258}}, 0, {900, 901}, {{900, 901, 256, 257}, {258}}},
        {"inside a section", {{256, 257, 258}}, 1, {900}, {{256, 900, 257, 258}}},
        {"at the end of a section", {{256, 257}, {258}}, 2, {900}, {{256, 257, 900}, {258}}},
        {"at the end", {{256}, {257, 258}}, 3, {900, 901}, {{256}, {257, 258, 900, 901}}},
        {"into an empty first section", {{}, {256, 257, 258}}, 0, {900}, {{900}, {256, 257, 258}}},
        {"nothing to add", {{256, 257, 258}}, 1, {}, {{256, 257, 258}}},
    };
    for (const auto& test : cases) {
        pugi::xml_document document;
        ASSERT_TRUE(opc::parse_xml(document, with_sections(test.before)));
        auto xml = PresentationXml::over(opc::XmlEditor(document));
        ASSERT_TRUE(xml);
        // insert_slides is not called here, so the position refers to the three slides from before
        // the insertion, and the new ids appear in the sections alone.
        xml->add_to_sections(test.position, test.ids);
        EXPECT_EQ(sections_of(document), test.after) << test.name;
        EXPECT_EQ(listed(xml->slides()), "256 rId256, 257 rId257, 258 rId258")
            << test.name << ": the slide list is insert_slides' to change";
        // A presentation without sections must stay without them; the call may not leave an empty
        // extension list behind.
        if (test.before.empty()) {
            EXPECT_FALSE(opc::child_element(document.document_element(), "extLst")) << test.name;
        }
    }
}

} // namespace
} // namespace hapchigi::pml
