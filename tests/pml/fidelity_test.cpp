/*
 * Merges small generated decks and checks what copying slides alone would get wrong, such as
 * sections, presentation-wide lists, slide size, default text style, layouts and Strict names. A
 * deck is a map from part name to bytes, which a test edits by exact text replacement before the
 * fixture writes it to a file and merges it. Results are read back from the saved package, by part
 * or through a probe. Some tests call the scaling, text-default and namespace functions directly
 * instead. The edits depend on the deck builder's exact markup.
 */
#include "engine/opc/source_package.h"
#include "engine/opc/xml_text.h"
#include "engine/pml/decks_ahead.h"
#include "engine/pml/presentation.h"
#include "engine/pml/slide_size_scaling.h"
#include "engine/pml/strict_namespaces.h"
#include "engine/pml/text_defaults.h"
#include "tests/support/deck_builder.h"
#include "tests/support/package_probe.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

namespace hapchigi::testing {
namespace {

using Entries = std::map<std::string, std::string>;

const std::string content_types = "[Content_Types].xml";
const std::string presentation_rels = "ppt/_rels/presentation.xml.rels";

// Makes one slide for each text and leaves the rest of the plan at its defaults. The returned map
// is keyed by part names without a leading slash.
Entries entries(std::vector<std::string> texts, bool sections = false) {
    DeckPlan deck_plan{.sections = sections};
    for (auto& text : texts)
        deck_plan.slides.push_back({.text = text});
    return deck_entries(deck_plan);
}

// Changes the first occurrence and no other, so repeated markup is edited at its earliest match. A
// missing `from` fails the test, but the assertion leaves just this function: the caller carries
// on with the text unchanged. ASSERT_NE needs the void return type.
void replace(std::string& text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << text;
    text.replace(at, from.size(), to);
}

// Adds a part with its content type and a relationship from `source` (a part name without
// the leading slash) to it.
void add_part(Entries& deck, const std::string& source, const std::string& name,
              const std::string& type, const std::string& relationship, const std::string& bytes) {
    deck[name] = bytes;
    replace(deck[content_types], "</Types>",
            "<Override PartName=\"/" + name + "\" ContentType=\"" + type + "\"/></Types>");
    // For ppt/presentation.xml the last slash is at 3, which gives
    // ppt/_rels/presentation.xml.rels, the place where the package format looks for that part's
    // relationships.
    auto slash = source.rfind('/');
    auto rels = source.substr(0, slash + 1) + "_rels/" + source.substr(slash + 1) + ".rels";
    auto target = "/" + name;
    if (!deck.contains(rels))
        deck[rels] = "<Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";
    auto& xml = deck[rels];
    // A text that ends in a self-closed root has no children yet, so the cut falls before its last
    // two characters and the tag is reopened below; otherwise it falls before the closing tag. The
    // new relationship becomes the last one, which the embedded font test relies on to find its
    // id.
    auto end = xml.rfind("/>") == xml.size() - 2 ? xml.size() - 2 : xml.rfind("</Relationships>");
    // The id is taken from the length of the XML. Each addition makes the file longer, so two
    // parts added to the same source get different ids.
    auto element = "<Relationship Id=\"rIdX" + std::to_string(xml.size()) + "\" Type=\"" +
                   relationship + "\" Target=\"" + target + "\"/>";
    xml =
        xml.substr(0, end) + (xml.rfind("/>") == xml.size() - 2 ? ">" + element + "</Relationships>"
                                                                : element + "</Relationships>");
}

// Takes the name with a leading slash, unlike the keys of Entries. A missing part gives an empty
// string, so a check that something is absent holds for a missing part as well.
std::string read_part(const std::filesystem::path& file, const std::string& name) {
    opc::SourcePackage package(file);
    const auto* entry = package.find(opc::PartName(name));
    return entry ? package.read(*entry) : std::string();
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Holds the scratch directory and the merge that the tests share. The first deck is the
// destination, the others are inserted into it in order, and the saved file's path is returned for
// the test to read.
class Fidelity : public ::testing::Test {
protected:
    // Writes the decks, appends each further one after the first and checks the package.
    std::filesystem::path merge(const std::vector<Entries>& decks, std::size_t index = SIZE_MAX,
                                pml::InsertOptions options = {}, bool opened_ahead = false) {
        std::vector<std::filesystem::path> inputs;
        for (std::size_t i = 0; i < decks.size(); ++i) {
            inputs.push_back(dir_ / ("in" + std::to_string(i) + ".pptx"));
            write_zip(inputs.back(), decks[i]);
        }
        // As the command line opens them: the next decks read on a thread of their own.
        pml::DecksAhead ahead(opened_ahead ? std::vector(inputs.begin() + 1, inputs.end())
                                           : decltype(inputs){},
                              nullptr);
        // `ahead` is declared outside this condition because the options keep a pointer to it that
        // has to stay valid through the insertions below. Without the flag it gets an empty list
        // and the options are left as passed.
        if (opened_ahead)
            options.ahead = &ahead;
        auto output = dir_ / "out.pptx";
        auto presentation = pml::Presentation::open(inputs.front());
        // The index is limited to the slide count at that moment, so the default SIZE_MAX appends
        // each deck behind the ones before it. A smaller index is used for each deck alike: at 0
        // the third deck ends up before the second.
        for (std::size_t i = 1; i < inputs.size(); ++i)
            presentation.insert_from_file(inputs[i], std::min(index, presentation.slide_count()),
                                          options);
        presentation.save_as(output);
        if (auto run = run_shared_tool("pkgcheck.py", {"-q", output.string()})) {
            EXPECT_EQ(run->status, 0) << run->output;
        }
        return output;
    }

    // The input and output names are the same for each merge, so a second merge in one test
    // replaces the files of the first. Read what is needed from an output before merging again.
    ScratchDir dir_;
};

// ---------------------------------------------------------------- sections

using Sections = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Section names with the text of their slides, read back from the output.
Sections sections_of(const std::filesystem::path& file) {
    PackageProbe probe(file);
    pugi::xml_document xml;
    opc::parse_xml(xml, probe.presentation_xml);
    Sections out;
    for (auto section : xml.select_nodes("//*[local-name()='section']")) {
        out.emplace_back(section.node().attribute("name").value(), std::vector<std::string>{});
        for (auto slide : section.node().select_nodes(".//*[local-name()='sldId']")) {
            auto id = slide.node().attribute("id").as_ullong();
            for (std::size_t i = 0; i < probe.slide_ids.size(); ++i) {
                // The section list holds slide ids, not positions, so the id is looked up in the
                // presentation's slide list, and the index found there also selects the text. An
                // id with no slide adds nothing, which shows up as a missing text in the
                // comparison.
                if (probe.slide_ids[i] == id)
                    out.back().second.push_back(probe.slide_texts[i]);
            }
        }
    }
    return out;
}

// A deck whose slides are split into sections named A and B after the first slide.
Entries deck_with_two_sections() {
    auto deck = entries({"S1", "S2", "S3"}, true);
    // Closing the one section right after id 256 and opening B there leaves S1 in the first
    // section and moves the other two ids into B.
    replace(deck["ppt/presentation.xml"], "<p14:sldId id=\"256\"/>",
            "<p14:sldId id=\"256\"/></p14:sldIdLst></p14:section><p14:section name=\"B\" "
            "id=\"{00000000-0000-0000-0000-00000000000B}\"><p14:sldIdLst>");
    replace(deck["ppt/presentation.xml"], "name=\"Main\"", "name=\"A\"");
    return deck;
}

// One insertion of a three-slide deck into a two-slide deck. `index` counts destination slides,
// and an empty `expected` means that the output has no sections. `name` becomes part of the test's
// name, so it has to be unique and made of letters, digits and underscores.
struct SectionCase {
    const char* name;
    bool destination_sections;
    bool source_sections;
    std::size_t index;
    Sections expected;
};

class SectionsCarried : public Fidelity, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(SectionsCarried, every_slide_stays_in_one_section_in_order) {
    const auto& c = GetParam();
    auto destination = entries({"D1", "D2"}, c.destination_sections);
    auto source = c.source_sections ? deck_with_two_sections() : entries({"S1", "S2", "S3"});
    EXPECT_EQ(sections_of(merge({destination, source}, c.index)), c.expected);
}

// Index 1 falls between D1 and D2. With sections in the source, Main is cut in two and appears
// both before A and after B; without them the new slides join the section of D1. Index 0 has no
// slide before it, so the source's sections come first and Main stays whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionsCarried,
    ::testing::Values(
        SectionCase{"appended_file_brings_its_sections",
                    true,
                    true,
                    2,
                    {{"Main", {"D1", "D2"}}, {"A", {"S1"}}, {"B", {"S2", "S3"}}}},
        SectionCase{"insertion_inside_a_section_splits_it",
                    true,
                    true,
                    1,
                    {{"Main", {"D1"}}, {"A", {"S1"}}, {"B", {"S2", "S3"}}, {"Main", {"D2"}}}},
        SectionCase{"insertion_at_the_start_comes_first",
                    true,
                    true,
                    0,
                    {{"A", {"S1"}}, {"B", {"S2", "S3"}}, {"Main", {"D1", "D2"}}}},
        SectionCase{"file_without_sections_joins_the_previous_slide",
                    true,
                    false,
                    1,
                    {{"Main", {"D1", "S1", "S2", "S3", "D2"}}}},
        SectionCase{"none_are_added_to_a_presentation_without_them", false, true, 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- presentation-wide lists

const std::string table_style_guid = "{11111111-2222-3333-4444-555555555555}";
const std::string table_styles_type =
    "application/vnd.openxmlformats-officedocument.presentationml.tableStyles+xml";

// A one-slide deck whose table refers to a style by its GUID. The style list defines that style
// and one that the table does not use. The GUID also stands in the list's `def` attribute, so a
// test that counts definitions has to include the styleId attribute name in its search.
Entries deck_with_styled_table() {
    auto deck = entries({"T"});
    replace(deck["ppt/slides/slide1.xml"], "</p:spTree>",
            "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"9\" "
            "name=\"Table\"/><p:cNvGraphicFramePr/>"
            "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" "
            "cy=\"100\"/>"
            "</p:xfrm><a:graphic><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">"
            "<a:tbl><a:tblPr><a:tableStyleId>" +
                table_style_guid +
                "</a:tableStyleId></a:tblPr>"
                "<a:tblGrid><a:gridCol w=\"100\"/></a:tblGrid><a:tr "
                "h=\"100\"><a:tc><a:txBody><a:bodyPr/>"
                "<a:p><a:r><a:t>cell</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc></a:tr></a:tbl>"
                "</a:graphicData></a:graphic></p:graphicFrame></p:spTree>");
    add_part(deck, "ppt/presentation.xml", "ppt/tableStyles.xml", table_styles_type,
             "http://schemas.openxmlformats.org/officeDocument/2006/relationships/tableStyles",
             "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
             "def=\"" +
                 table_style_guid + "\"><a:tblStyle styleId=\"" + table_style_guid +
                 "\" styleName=\"Custom\"><a:wholeTbl><a:tcStyle/></a:wholeTbl></a:tblStyle>"
                 "<a:tblStyle styleId=\"{UNUSED}\" styleName=\"Unused\"/></a:tblStyleLst>");
    return deck;
}

class TableStyles : public Fidelity, public ::testing::WithParamInterface<bool> {};

TEST_P(TableStyles, used_by_inserted_slides_are_added_once) {
    auto output = merge({entries({"D"}), deck_with_styled_table(), deck_with_styled_table()},
                        SIZE_MAX, {}, GetParam());
    auto styles = read_part(output, "/ppt/tableStyles.xml");
    EXPECT_EQ(count(styles, "styleId=\"" + table_style_guid + "\""), 1u) << styles;
    EXPECT_EQ(count(styles, "{UNUSED}"), 0u) << styles;
}

// False lets the presentation open the sources itself, true hands it decks read ahead; both have
// to give the same result.
INSTANTIATE_TEST_SUITE_P(OpenedInTurnOrAhead, TableStyles, ::testing::Bool());

// Both source slides carry a comment by author {AAAA}, in a comment part for each slide, while
// {BBBB} wrote none. The output has to list the first once, though two slides ask for it, leave
// the second out, and link the author list from the presentation part.
TEST_F(Fidelity, modern_comment_authors_join_the_author_list_once) {
    auto source = entries({"C1", "C2"});
    const std::string authors_rel =
        "http://schemas.microsoft.com/office/2018/10/relationships/authors";
    const std::string comments_rel =
        "http://schemas.microsoft.com/office/2018/10/relationships/comments";
    const std::string p188 =
        "xmlns:p188=\"http://schemas.microsoft.com/office/powerpoint/2018/8/main\"";
    add_part(source, "ppt/presentation.xml", "ppt/authors.xml",
             "application/vnd.ms-powerpoint.authors+xml", authors_rel,
             "<p188:authorLst " + p188 +
                 "><p188:author id=\"{AAAA}\" name=\"Kim\" initials=\"K\" "
                 "userId=\"Kim\" providerId=\"None\"/><p188:author id=\"{BBBB}\" name=\"Idle\" "
                 "initials=\"I\" "
                 "userId=\"Idle\" providerId=\"None\"/></p188:authorLst>");
    for (int slide : {1, 2}) {
        auto n = std::to_string(slide);
        add_part(
            source, "ppt/slides/slide" + n + ".xml", "ppt/comments/modernComment_" + n + ".xml",
            "application/vnd.ms-powerpoint.comments+xml", comments_rel,
            "<p188:cmLst " + p188 + "><p188:cm id=\"{C" + n +
                "}\" authorId=\"{AAAA}\" "
                "created=\"2024-01-01T00:00:00.000\"><p188:txBody><a:bodyPr "
                "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/></p188:txBody>"
                "</p188:cm></p188:cmLst>");
    }
    auto output = merge({entries({"D"}), source});
    auto authors = read_part(output, "/ppt/authors.xml");
    EXPECT_EQ(count(authors, "{AAAA}"), 1u) << authors;
    EXPECT_EQ(count(authors, "{BBBB}"), 0u) << authors;
    EXPECT_NE(read_part(output, "/ppt/_rels/presentation.xml.rels").find(authors_rel),
              std::string::npos);
}

class CustomShowLinks : public Fidelity, public ::testing::WithParamInterface<bool> {};

TEST_P(CustomShowLinks, are_dropped_and_their_text_kept) {
    auto source = entries({"Show", "Plain"});
    // The link has an empty relationship id and names its target in the action alone, by an id
    // from the source's own list of custom shows. The run's text has to outlive the link, which is
    // why the slide texts are compared too.
    replace(source["ppt/slides/slide1.xml"], "<a:rPr lang=\"en-US\">",
            "<a:rPr lang=\"en-US\"><a:hlinkClick r:id=\"\" "
            "action=\"ppaction://customshow?id=0&amp;return=true\"/>");
    auto output = merge({entries({"D"}), source}, SIZE_MAX, {}, GetParam());
    auto slide = read_part(output, "/ppt/slides/slide2.xml");
    EXPECT_EQ(slide.find("customshow"), std::string::npos) << slide;
    EXPECT_EQ(PackageProbe(output).slide_texts, (std::vector<std::string>{"D", "Show", "Plain"}));
}

INSTANTIATE_TEST_SUITE_P(OpenedInTurnOrAhead, CustomShowLinks, ::testing::Bool());

TEST_F(Fidelity, embedded_fonts_the_inserted_slides_use_come_along) {
    auto source = entries({"F"});
    replace(source["ppt/slides/slide1.xml"], "<a:rPr lang=\"en-US\">",
            "<a:rPr lang=\"en-US\"><a:latin typeface=\"Nanum Gothic\"/>");
    add_part(source, "ppt/presentation.xml", "ppt/fonts/font1.fntdata", "application/x-fontdata",
             "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font",
             "font bytes");
    auto& rels = source[presentation_rels];
    // add_part makes up the relationship id itself, so it is read back here. The relationship
    // added last stands last in the file, hence the search from the end, and the 4 skips the
    // attribute name, equals sign and quote. This has to run before another part is added to the
    // presentation.
    auto id = rels.substr(rels.rfind("Id=\"") + 4);
    id = id.substr(0, id.find('"'));
    replace(
        source["ppt/presentation.xml"], "<p:notesSz cx=\"6858000\" cy=\"9144000\"/>",
        "<p:notesSz cx=\"6858000\" cy=\"9144000\"/><p:embeddedFontLst><p:embeddedFont>"
        "<p:font typeface=\"Nanum Gothic\"/><p:regular r:id=\"" +
            id +
            "\"/></p:embeddedFont>"
            "<p:embeddedFont><p:font typeface=\"Unused\"/></p:embeddedFont></p:embeddedFontLst>");
    // Inserting the deck twice shows that a font already in the list is not added again.
    auto output = merge({entries({"D"}), source, source});
    auto xml = PackageProbe(output).presentation_xml;
    EXPECT_EQ(count(xml, "typeface=\"Nanum Gothic\""), 1u) << xml;
    EXPECT_EQ(count(xml, "Unused"), 0u) << xml;
    EXPECT_EQ(read_part(output, "/ppt/fonts/font1.fntdata"), "font bytes");
}

// Agenda becomes a title placeholder, while D and Untitled stay plain text shapes and are listed
// under the fallback title. One theme and three slides make the vector's size 4, and the two
// counts have to agree with that.
TEST_F(Fidelity, app_properties_list_the_themes_and_every_slide_title) {
    auto source = entries({"Agenda", "Untitled"});
    replace(source["ppt/slides/slide1.xml"], "<p:nvPr/></p:nvSpPr>",
            "<p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr>");
    auto app = PackageProbe(merge({entries({"D"}), source})).app_xml;
    for (const auto& piece :
         {"<vt:lpstr>Theme</vt:lpstr></vt:variant><vt:variant><vt:i4>1</vt:i4>",
          "<vt:lpstr>Slide Titles</vt:lpstr></vt:variant><vt:variant><vt:i4>3</vt:i4>",
          "<vt:vector size=\"4\" baseType=\"lpstr\"><vt:lpstr>Office Theme</vt:lpstr>"
          "<vt:lpstr>PowerPoint Presentation</vt:lpstr><vt:lpstr>Agenda</vt:lpstr>"
          "<vt:lpstr>PowerPoint Presentation</vt:lpstr></vt:vector>"})
        EXPECT_NE(app.find(piece), std::string::npos) << piece << "\n" << app;
}

// Each slide is listed under the text of its first title placeholder that has any, as the office
// suite lists it, whether it was copied as it was (the first deck's), rewritten (scaled to the
// output's slide size) or copied as the same bytes again (checked once with the first); `show`
// says whether it is counted hidden.
TEST_F(Fidelity, app_properties_read_each_slide_title_and_whether_it_is_shown) {
    auto shape = [](const std::string& type, const std::string& paragraphs) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"T\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"" +
               type + "\"/></p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/>" + paragraphs +
               "</p:txBody></p:sp>";
    };
    auto paragraph = [](const std::string& runs) { return "<a:p>" + runs + "</a:p>"; };
    auto run = [](const std::string& text) { return "<a:r><a:t>" + text + "</a:t></a:r>"; };
    const std::string untitled = "PowerPoint Presentation";
    // `shapes` is markup added to the slide and `show` the attribute's value, empty for no
    // attribute. `title` is compared as raw XML, so it is written with its escapes.
    struct Case {
        std::string shapes, show, title;
        bool hidden;
    };
    // Runs join without a separator and paragraphs with a space, so the second case gives "Q3 plan
    // draft". An empty title gives way to the next one, and a title inside a group counts. The
    // reference to U+D55C comes out as its three UTF-8 bytes, while the ampersand stays escaped.
    // Both 0 and false hide a slide.
    const std::vector<Case> cases{
        {shape("title", paragraph(run("Agenda"))), "", "Agenda", false},
        {shape("ctrTitle", paragraph(run("Q3 ") + run("plan")) + paragraph(run("draft"))), "",
         "Q3 plan draft", false},
        {shape("body", paragraph(run("Body text"))), "", untitled, false},
        {shape("title", paragraph("")) + shape("title", paragraph(run("Second"))), "", "Second",
         false},
        {"<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"8\" name=\"G\"/><p:cNvGrpSpPr/><p:nvPr/>"
         "</p:nvGrpSpPr><p:grpSpPr/>" +
             shape("title", paragraph(run("Grouped"))) + "</p:grpSp>",
         "", "Grouped", false},
        {shape("title", paragraph(run("R&amp;D &#xD55C;"))), "", "R&amp;D \xED\x95\x9C", false},
        {shape("title", paragraph(run("Hidden"))), "0", "Hidden", true},
        {"", "false", untitled, true},
        {"", "1", untitled, false}};
    // One deck of a slide for each case, merged with itself at another slide size.
    auto source = entries(std::vector<std::string>(cases.size(), "x"));
    std::string titles;
    std::size_t hidden = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto& slide = source["ppt/slides/slide" + std::to_string(i + 1) + ".xml"];
        replace(slide, "</p:spTree>", cases[i].shapes + "</p:spTree>");
        if (!cases[i].show.empty())
            replace(slide, "<p:sld ", "<p:sld show=\"" + cases[i].show + "\" ");
        titles += "<vt:lpstr>" + cases[i].title + "</vt:lpstr>";
        // The deck is merged with itself, so a hidden slide counts twice; the two hidden cases
        // make 4.
        hidden += cases[i].hidden ? 2 : 0;
    }
    auto other_size = source;
    replace(other_size["ppt/presentation.xml"], "<p:sldSz cx=\"12192000\" cy=\"6858000\"/>",
            "<p:sldSz cx=\"9144000\" cy=\"6858000\"/>");
    for (const auto& second : {other_size, source}) {
        auto app = PackageProbe(merge({source, second})).app_xml;
        // The closing tag ties the titles to the end of the vector, so nothing may follow them.
        auto listed = titles + titles + "</vt:vector>";
        EXPECT_NE(app.find(listed), std::string::npos) << listed << "\n" << app;
        auto counted = "<HiddenSlides>" + std::to_string(hidden) + "</HiddenSlides>";
        EXPECT_NE(app.find(counted), std::string::npos) << counted << "\n" << app;
    }
}

// ---------------------------------------------------------------- slide size

TEST(SlideSizeFit, keeps_proportions_and_centres) {
    struct Case {
        pml::SlideSize from, to;
        double scale;
        long long x, y;
    };
    // The scale is the smaller of the two ratios, and the remaining space is halved. From 12192000
    // x 6858000 to 9144000 x 6858000 the ratios are 0.75 and 1, so the height becomes 5143500 and
    // y is (6858000 - 5143500) / 2 = 857250. Equal proportions leave no offset, whether the slide
    // keeps its size or doubles it.
    for (const auto& c :
         std::vector<Case>{{{9144000, 6858000}, {12192000, 6858000}, 1.0, 1524000, 0},
                           {{12192000, 6858000}, {9144000, 6858000}, 0.75, 0, 857250},
                           {{9144000, 6858000}, {9144000, 6858000}, 1.0, 0, 0},
                           {{4572000, 3429000}, {9144000, 6858000}, 2.0, 0, 0}}) {
        auto fit = pml::fit(c.from, c.to);
        EXPECT_DOUBLE_EQ(fit.scale, c.scale);
        EXPECT_EQ(fit.x, c.x);
        EXPECT_EQ(fit.y, c.y);
    }
}

TEST(SlideSizeFit, scales_geometry_and_text_and_moves_only_top_level_shapes) {
    const std::string ns = " xmlns:a=\"a\" xmlns:p=\"p\"";
    auto shape = [](const std::string& off, const std::string& ext) {
        return "<p:sp><p:spPr><a:xfrm><a:off " + off + "/><a:ext " + ext +
               "/></a:xfrm></p:spPr>"
               "<p:txBody><a:bodyPr lIns=\"1000\"/><a:p><a:r><a:rPr "
               "sz=\"2000\"/></a:r></a:p></p:txBody></p:sp>";
    };
    // Holds the shapes that must be treated differently: one at the top level, a group with a
    // child, and a table in a frame. The p:ext at the end shares its local name with the size
    // element a:ext but has no size to scale, so it has to come out as it went in.
    auto slide =
        "<p:sld" + ns + "><p:cSld><p:spTree>" +
        shape("x=\"100\" y=\"200\"", "cx=\"1000\" cy=\"500\"") +
        "<p:grpSp><p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"10\" cy=\"10\"/>"
        "<a:chOff x=\"40\" y=\"40\"/><a:chExt cx=\"10\" cy=\"10\"/></a:xfrm></p:grpSpPr>" +
        shape("x=\"40\" y=\"40\"", "cx=\"4\" cy=\"4\"") +
        "</p:grpSp>"
        "<p:graphicFrame><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"8\" cy=\"8\"/></p:xfrm>"
        "<a:tbl><a:tblGrid><a:gridCol w=\"600\"/></a:tblGrid><a:tr "
        "h=\"300\"/></a:tbl></p:graphicFrame>"
        "</p:spTree></p:cSld><p:extLst><p:ext uri=\"{X}\"/></p:extLst></p:sld>";
    // With scale 0.5 and offset 1000, 7 the top shape goes from 100, 200 to 100 * 0.5 + 1000 =
    // 1050 and 200 * 0.5 + 7 = 107. The child of the group goes from 40 to 20 without the offset:
    // its coordinates are relative to the group's chOff, which is halved as well, and the group
    // itself has already moved.
    auto scaled = pml::scale_part_xml(slide, {0.5, 1000, 7}, true);
    ASSERT_TRUE(scaled);
    for (const auto& piece :
         {"<a:off x=\"1050\" y=\"107\"/><a:ext cx=\"500\" cy=\"250\"/>", // top-level:
                                                                         // scaled, moved
          "<a:off x=\"1000\" y=\"7\"/><a:ext cx=\"5\" cy=\"5\"/><a:chOff x=\"20\" "
          "y=\"20\"/>",                                           // group
          "<a:off x=\"20\" y=\"20\"/><a:ext cx=\"2\" cy=\"2\"/>", // inside the group: scaled
                                                                  // only
          "<a:rPr sz=\"1000\"/>", "lIns=\"500\"", "<a:gridCol w=\"300\"/>", "<a:tr h=\"150\"/>",
          "<p:ext uri=\"{X}\"/>"})
        EXPECT_NE(scaled->find(piece), std::string::npos) << piece << "\n" << *scaled;
    // A fit that changes nothing gives no text, so a caller can tell that the part may stay as it
    // is.
    EXPECT_FALSE(pml::scale_part_xml(slide, {1.0, 0, 0}, true));
}

TEST_F(Fidelity, slides_of_another_size_are_fitted_to_the_presentation) {
    auto source = entries({"Old"});
    replace(source["ppt/presentation.xml"], "<p:sldSz cx=\"12192000\" cy=\"6858000\"/>",
            "<p:sldSz cx=\"9144000\" cy=\"6858000\"/>");
    replace(source["ppt/slides/slide1.xml"], "<p:spPr/>",
            "<p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"9144000\" "
            "cy=\"6858000\"/></a:xfrm></p:spPr>");
    // The width ratio is above 1 but the heights are equal, so the scale stays 1. The shape that
    // filled the old slide keeps its size and moves right by (12192000 - 9144000) / 2 = 1524000.
    auto output = merge({entries({"New"}), source});
    auto slide = read_part(output, "/ppt/slides/slide2.xml");
    EXPECT_NE(slide.find("<a:off x=\"1524000\" y=\"0\"/><a:ext cx=\"9144000\" cy=\"6858000\"/>"),
              std::string::npos)
        << slide;
}

// ---------------------------------------------------------------- text defaults

const std::string drawing_ns =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// Makes a slide with one text shape and three places to vary. `inside_shape` goes into p:nvPr,
// where a p:ph makes the shape a placeholder; `list_style` follows the body properties;
// `paragraph` comes before the run, where paragraph properties have to stand.
std::string text_shape(const std::string& inside_shape, const std::string& list_style = "",
                       const std::string& paragraph = "") {
    return "<p:sld" + drawing_ns +
           "><p:cSld><p:spTree><p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"t\"/>"
           "<p:cNvSpPr/><p:nvPr>" +
           inside_shape + "</p:nvPr></p:nvSpPr><p:spPr/>" + "<p:txBody><a:bodyPr/>" + list_style +
           "<a:p>" + paragraph +
           "<a:r><a:t>x</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
}

TEST(TextDefaults, text_outside_placeholders_gets_what_its_list_style_leaves_open) {
    pugi::xml_document defaults;
    // The defaults define the first level alone, plus a language in a:defPPr that serves the other
    // levels too. A level takes its own properties first and the language from there.
    ASSERT_TRUE(defaults.load_string(
        ("<p:defaultTextStyle" + drawing_ns +
         "><a:defPPr><a:defRPr lang=\"ko-KR\"/></a:defPPr><a:lvl1pPr algn=\"ctr\"><a:defRPr "
         "sz=\"2400\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin "
         "typeface=\"+mn-lt\"/></a:defRPr></a:lvl1pPr></p:defaultTextStyle>")
            .c_str()));
    const std::string styled =
        "<p:style><a:lnRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:lnRef><a:fillRef "
        "idx=\"3\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef idx=\"2\"><a:schemeClr "
        "val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr "
        "val=\"lt1\"/></a:fontRef></p:style>";
    struct Case {
        std::string name, slide, expected;
    };
    // In the second case the shape's alignment, size and font stay, and the language and the fill
    // are filled in, the fill ahead of the font as the schema orders them. In the third, a lvl of
    // 1 counts from zero and so means a:lvl2pPr, which the defaults lack; it gets 1800 and the
    // language.
    for (const auto& c : std::vector<Case>{
             {"a text box takes the defaults of its level", text_shape(""),
              "<a:bodyPr/><a:lstStyle><a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"2400\" "
              "lang=\"ko-KR\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin "
              "typeface=\"+mn-lt\"/></a:defRPr></a:lvl1pPr></a:lstStyle>"},
             {"its own list style wins",
              text_shape("", "<a:lstStyle><a:lvl1pPr algn=\"r\"><a:defRPr sz=\"1000\"><a:latin "
                             "typeface=\"Arial\"/></a:defRPr></a:lvl1pPr></a:lstStyle>"),
              "<a:lvl1pPr algn=\"r\"><a:defRPr sz=\"1000\" "
              "lang=\"ko-KR\"><a:solidFill><a:schemeClr "
              "val=\"tx1\"/></a:solidFill><a:latin typeface=\"Arial\"/></a:defRPr></a:lvl1pPr>"},
             {"a level the defaults lack gets the built-in size",
              text_shape("", "", "<a:pPr lvl=\"1\"/>"),
              "<a:lstStyle><a:lvl2pPr><a:defRPr lang=\"ko-KR\" "
              "sz=\"1800\"/></a:lvl2pPr></a:lstStyle>"},
         }) {
        auto written = pml::write_text_defaults(c.slide, defaults.document_element());
        ASSERT_TRUE(written) << c.name;
        EXPECT_NE(written->find(c.expected), std::string::npos) << c.name << "\n" << *written;
    }
    // A shape's style reference gives its text colour and fonts, over the defaults.
    auto slide = text_shape("");
    replace(slide, "<p:txBody>", styled + "<p:txBody>");
    auto written = pml::write_text_defaults(slide, defaults.document_element());
    ASSERT_TRUE(written);
    // The self-closed a:defRPr shows that neither the defaults' fill nor their font was written.
    // Either of them in the list style would override the colour and font of the style reference.
    EXPECT_NE(written->find("<a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"2400\" lang=\"ko-KR\"/>"),
              std::string::npos)
        << *written;
    // Placeholders inherit from their layout and master, which come along.
    EXPECT_FALSE(pml::write_text_defaults(text_shape("<p:ph type=\"title\"/>"),
                                          defaults.document_element()));
}

// The comparison is about the written form, not the meaning: another attribute order, an empty
// child or CDATA in place of plain text counts as a difference.
TEST(TextDefaults, differ_where_they_would_be_written_differently) {
    struct Case {
        std::string ours, theirs; // children of p:defaultTextStyle; "-" for none at all
        bool differ;
    };
    for (const auto& c : std::vector<Case>{
             {"-", "-", false},
             {"", "-", true},
             {"<a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"2400\"/></a:lvl1pPr>",
              "<a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"2400\"/></a:lvl1pPr>", false},
             {"<a:lvl1pPr algn=\"ctr\"/>", "<a:lvl1pPr algn=\"r\"/>", true},
             {"<a:lvl1pPr algn=\"ctr\" rtl=\"0\"/>", "<a:lvl1pPr rtl=\"0\" algn=\"ctr\"/>", true},
             {"<a:lvl1pPr algn=\"ctr\"/>", "<a:lvl1pPr algn=\"ctr\" rtl=\"0\"/>", true},
             {"<a:lvl1pPr/>", "<a:lvl1pPr><a:defRPr/></a:lvl1pPr>", true},
             {"<a:lvl1pPr/><a:lvl2pPr/>", "<a:lvl1pPr/>", true},
             {"<a:lvl1pPr/>", "<a:lvl2pPr/>", true},
             {"<a:lvl1pPr>x</a:lvl1pPr>", "<a:lvl1pPr>y</a:lvl1pPr>", true},
             {"<a:lvl1pPr>x</a:lvl1pPr>", "<a:lvl1pPr><![CDATA[x]]></a:lvl1pPr>", true},
         }) {
        pugi::xml_document ours, theirs;
        // For "-" nothing is loaded, so the document's element is null and stands for a deck
        // without the style. An empty string still makes the element, which is why the second case
        // differs and the first does not.
        for (auto [document, children] : {std::pair{&ours, c.ours}, std::pair{&theirs, c.theirs}})
            if (children != "-")
                ASSERT_TRUE(document->load_string(
                    ("<p:defaultTextStyle" + drawing_ns + ">" + children + "</p:defaultTextStyle>")
                        .c_str(),
                    pugi::parse_default | pugi::parse_ws_pcdata));
        EXPECT_EQ(pml::text_defaults_differ(ours.document_element(), theirs.document_element()),
                  c.differ)
            << c.ours << " / " << c.theirs;
    }
}

const std::string large_defaults = "<a:lvl1pPr><a:defRPr sz=\"3600\"/></a:lvl1pPr>";

TEST_F(Fidelity, inserted_text_keeps_its_decks_default_text_style_and_the_others_keep_theirs) {
    DeckPlan ours{.slides = {{.text = "Ours"}},
                  .default_text_style = "<a:lvl1pPr><a:defRPr sz=\"1800\"/></a:lvl1pPr>"};
    DeckPlan theirs{.slides = {{.text = "Theirs"}}, .default_text_style = large_defaults};
    auto output = merge({deck_entries(ours), deck_entries(theirs)});
    EXPECT_EQ(read_part(output, "/ppt/slides/slide1.xml"),
              deck_entries(ours)["ppt/slides/slide1.xml"]);
    EXPECT_NE(read_part(output, "/ppt/presentation.xml").find("<a:defRPr sz=\"1800\"/>"),
              std::string::npos);
    auto inserted = read_part(output, "/ppt/slides/slide2.xml");
    // The presentation part keeps the destination's default style, so the inserted deck's 3600 has
    // to travel in the slide itself.
    EXPECT_NE(
        inserted.find("<a:lstStyle><a:lvl1pPr><a:defRPr sz=\"3600\"/></a:lvl1pPr></a:lstStyle>"),
        std::string::npos)
        << inserted;
    // Equal defaults leave the slide as it was.
    theirs.default_text_style = ours.default_text_style;
    output = merge({deck_entries(ours), deck_entries(theirs)});
    EXPECT_EQ(read_part(output, "/ppt/slides/slide2.xml"),
              deck_entries(theirs)["ppt/slides/slide1.xml"]);
}

// The source is twice as large as the destination in both directions, which gives a scale of 0.5.
// The slide's run states no text size, so the halved size has to be written into the list style:
// 900, half of 1800. The chart is a part of its own and has to be scaled with the slide, from 1400
// to 700.
TEST_F(Fidelity, scaled_slides_scale_inherited_text_sizes_and_chart_text) {
    DeckPlan large{.slides = {{.text = "Large"}}, .width = 24384000, .height = 13716000};
    auto source = deck_entries(large);
    add_part(source, "ppt/slides/slide1.xml", "ppt/charts/chart1.xml",
             "application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
             "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart",
             "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
             "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:title>"
             "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1400\"/></a:pPr>"
             "<a:endParaRPr lang=\"en-US\"/></a:p></c:txPr></c:title><c:plotArea><c:layout/>"
             "</c:plotArea></c:chart></c:chartSpace>");
    auto output = merge({entries({"D"}), source});
    auto slide = read_part(output, "/ppt/slides/slide2.xml");
    EXPECT_NE(slide.find("<a:lvl1pPr><a:defRPr sz=\"900\"/></a:lvl1pPr>"), std::string::npos)
        << slide;
    auto chart = read_part(output, "/ppt/charts/chart1.xml");
    EXPECT_NE(chart.find("<a:defRPr sz=\"700\"/>"), std::string::npos) << chart;
}

// ---------------------------------------------------------------- destination theme

TEST_F(Fidelity, destination_theme_maps_layouts_by_name_and_brings_unmatched_ones_into_the_master) {
    // The source has an accent of its own, so a single master and theme in the output show that
    // its design did not come along. The first slide's layout exists in the destination under the
    // same name. The second slide is moved to a layout renamed to Special, which has no
    // counterpart there.
    DeckPlan other{.slides = {{.text = "Same name"}, {.text = "No match"}}, .accent = "FF0000"};
    auto source = deck_entries(other);
    replace(source["ppt/slides/_rels/slide2.xml.rels"], "slideLayout1.xml", "slideLayout2.xml");
    replace(source["ppt/slideLayouts/slideLayout2.xml"], "<p:cSld name=\"Blank\">",
            "<p:cSld name=\"Special\">");
    replace(source["ppt/slideLayouts/slideLayout2.xml"], "<p:sldLayout ",
            "<p:sldLayout type=\"twoObj\" ");
    auto output = merge({entries({"D1", "D2"}), source}, 1, {.destination_theme = true});
    PackageProbe probe(output);
    EXPECT_EQ(probe.slide_texts, (std::vector<std::string>{"D1", "Same name", "No match", "D2"}));
    EXPECT_EQ(probe.masters, 1u);
    EXPECT_EQ(probe.count_parts("/ppt/theme/"), 1u);
    auto master_rels = read_part(output, "/ppt/slideMasters/_rels/slideMaster1.xml.rels");
    EXPECT_EQ(count(master_rels, "relationships/slideLayout\""), 3u) << master_rels;
    // Finds a slide's layout through its relationships. The searched path has 16 characters, so
    // the file name runs from 16 past the match up to the next quote.
    auto layout_of = [&](const std::string& slide) {
        auto rels = read_part(output, "/ppt/slides/_rels/" + slide + ".rels");
        auto at = rels.find("../slideLayouts/");
        return read_part(output,
                         "/ppt/slideLayouts/" + rels.substr(at + 16, rels.find('"', at) - at - 16));
    };
    // Part names do not follow the order of showing: D1 and D2 keep slide1 and slide2, so the
    // inserted slides are slide3 and slide4 though they are shown second and third.
    EXPECT_NE(layout_of("slide3.xml").find("name=\"Title Slide\""), std::string::npos);
    auto adopted = layout_of("slide4.xml");
    EXPECT_NE(adopted.find("name=\"Special\""), std::string::npos) << adopted;
}

// ---------------------------------------------------------------- Strict Open XML

TEST(StrictNamespaces, uris_map_to_their_transitional_names) {
    // Swapping a common prefix would not do: extendedProperties turns into extended-properties,
    // and the thumbnail relationship moves to the package namespace. A URI outside the Strict
    // names comes back as it was.
    for (const auto& [strict, transitional] : std::vector<std::pair<std::string, std::string>>{
             {"http://purl.oclc.org/ooxml/presentationml/main",
              "http://schemas.openxmlformats.org/presentationml/2006/main"},
             {"http://purl.oclc.org/ooxml/officeDocument/relationships/slideLayout",
              "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout"},
             {"http://purl.oclc.org/ooxml/officeDocument/relationships/extendedProperties",
              "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "extended-properties"},
             {"http://purl.oclc.org/ooxml/officeDocument/relationships/metadata/thumbnail",
              "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail"},
             {"http://purl.org/dc/terms/", "http://purl.org/dc/terms/"}})
        EXPECT_EQ(pml::transitional_uri(strict), transitional);
}

// The same deck written with Strict names throughout.
Entries strict_version(Entries deck) {
    // The order matters. The last pair changes the bare word wherever it is left, as at the end of
    // a relationship type, so the full extended-properties namespace has to be replaced before it;
    // afterwards its text would no longer be found.
    const std::vector<std::pair<std::string, std::string>> names{
        {"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
         "http://purl.oclc.org/ooxml/officeDocument/extendedProperties"},
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships/",
         "http://purl.oclc.org/ooxml/officeDocument/relationships/"},
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
         "http://purl.oclc.org/ooxml/officeDocument/relationships"},
        {"http://schemas.openxmlformats.org/presentationml/2006/main",
         "http://purl.oclc.org/ooxml/presentationml/main"},
        {"http://schemas.openxmlformats.org/drawingml/2006/main",
         "http://purl.oclc.org/ooxml/drawingml/main"},
        {"extended-properties", "extendedProperties"}};
    for (auto& [name, bytes] : deck) {
        // Content types are the same in both forms, and the last pair would damage one that
        // contains extended-properties.
        if (name == content_types)
            continue;
        for (const auto& [from, to] : names) {
            for (auto at = bytes.find(from); at != std::string::npos;
                 at = bytes.find(from, at + to.size()))
                bytes.replace(at, from.size(), to);
        }
    }
    return deck;
}

TEST_F(Fidelity, strict_decks_are_read_with_their_names_translated) {
    // The Strict deck takes a turn as destination and as inserted deck, and the output must be
    // free of Strict names in both.
    for (bool strict_first : {true, false}) {
        auto strict = strict_version(entries({"Strict"}));
        auto output =
            strict_first ? merge({strict, entries({"T"})}) : merge({entries({"T"}), strict});
        PackageProbe probe(output);
        EXPECT_EQ(probe.slide_texts, strict_first ? (std::vector<std::string>{"Strict", "T"})
                                                  : (std::vector<std::string>{"T", "Strict"}));
        for (const auto& part : probe.part_names)
            EXPECT_EQ(read_part(output, part).find("purl.oclc.org/ooxml"), std::string::npos)
                << part;
    }
}

} // namespace
} // namespace hapchigi::testing
