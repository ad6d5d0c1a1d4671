/*
 * Tests merging and saving presentations on files in a scratch folder: the deck builder writes
 * small inputs, pml::Presentation opens, extends and saves them, and the output is read back from
 * disk. Most merge cases go through merge(), which saves the first input under the output's name
 * and appends the others to that copy, so the inputs stay as built and can be used again. Cases
 * that need a position, a slide range or a certain order of saves call Presentation directly. When
 * run_shared_tool returns a run, its exit status is checked as well.
 */
#include "engine/opc/source_package.h"
#include "engine/opc/xml_text.h"
#include "engine/pml/presentation.h"
#include "tests/support/deck_builder.h"
#include "tests/support/package_probe.h"
#include "tests/support/package_soundness.h"
#include "tests/support/thrown.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace hapchigi::testing {
namespace {

// One slide per text. The accent colour is what makes two templates differ: decks with the same
// accent count as one template when merged, decks with different accents as two.
DeckPlan deck(std::vector<std::string> texts, std::string accent = "4472C4") {
    DeckPlan deck_plan;
    for (auto& text : texts)
        deck_plan.slides.push_back({.text = text});
    deck_plan.accent = std::move(accent);
    return deck_plan;
}

// Merges the files the way the command line does and checks the result with the shared tools.
void merge(const std::filesystem::path& output, const std::vector<std::filesystem::path>& inputs) {
    auto presentation = pml::Presentation::open(inputs.front());
    // From here on the presentation belongs to the output file, so the save() below rewrites that
    // file and leaves the first input alone.
    presentation.save_as(output);
    // The current slide count is the position after the last slide. Inputs of 2, 1 and 2 slides
    // are inserted at 2 and then at 3.
    for (std::size_t i = 1; i < inputs.size(); ++i)
        presentation.insert_from_file(inputs[i], presentation.slide_count());
    // The save_as above ran before the insertions and wrote the first input's slides alone; this
    // save brings the rest into the file.
    presentation.save();
    std::vector<std::string> arguments{"-o", output.string()};
    for (const auto& input : inputs)
        arguments.push_back(input.string());
    // No result means there is no run to judge, and the caller's own checks still follow.
    if (auto run = run_shared_tool("compare_merge.py", arguments)) {
        EXPECT_EQ(run->status, 0) << run->output;
    }
}

// Searches on from behind the text just put in, so a replacement that contains the searched text
// is not replaced again. The searched text must not be empty: it would be found at every step and
// the loop would not end.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A set drops duplicates, so equal sizes mean distinct ids. The lower bounds are the smallest
// values the format's schema allows for the two kinds of id.
void expect_unique_ids(const PackageProbe& probe) {
    std::set<unsigned long long> slides(probe.slide_ids.begin(), probe.slide_ids.end());
    EXPECT_EQ(slides.size(), probe.slide_ids.size());
    for (auto id : probe.slide_ids)
        EXPECT_GE(id, 256u);
    // Masters and layouts are checked as one pool, because a layout may not repeat a master's id
    // either.
    std::set<unsigned long long> big(probe.master_and_layout_ids.begin(),
                                     probe.master_and_layout_ids.end());
    EXPECT_EQ(big.size(), probe.master_and_layout_ids.size());
    for (auto id : probe.master_and_layout_ids)
        EXPECT_GE(id, 2147483648u);
}

// Insertion reports once per slide, so three slides give 1/3, 2/3 and 3/3. Saving counts parts
// instead, and its total must equal the number of entries found in the finished file.
TEST(Progress, insertion_counts_the_inserted_slides_and_saving_the_parts_written) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", deck({"A"}));
    write_deck(dir / "b.pptx", deck({"B1", "B2", "B3"}));
    using Steps = std::vector<std::pair<std::size_t, std::size_t>>;
    Steps inserted, saved;
    auto presentation = pml::Presentation::open(dir / "a.pptx");
    // The empty braces leave the insertion options at their defaults, so the whole of b.pptx goes
    // in behind the one slide of a.pptx.
    presentation.insert_from_file(
        dir / "b.pptx", 1, {}, [&](auto done, auto total) { inserted.emplace_back(done, total); });
    presentation.save_as(dir / "out.pptx",
                         [&](auto done, auto total) { saved.emplace_back(done, total); });
    EXPECT_EQ(inserted, (Steps{{1, 3}, {2, 3}, {3, 3}}));
    // An assertion that ends the test, since back() on an empty vector is undefined.
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.back().first, saved.back().second) << "the last report is the whole file";
    EXPECT_EQ(saved.back().second, opc::SourcePackage(dir / "out.pptx").entries().size());
    // Reports must rise in steps of one; a part that was skipped or reported twice would break the
    // chain.
    for (std::size_t i = 1; i < saved.size(); ++i)
        EXPECT_EQ(saved[i].first, saved[i - 1].first + 1);
}

TEST(Merge, slides_of_every_file_follow_in_order) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", deck({"A1", "A2"}));
    write_deck(dir / "b.pptx", {.slides = {{.text = "B1", .notes = "n", .hidden = true}}});
    write_deck(dir / "c.pptx", deck({"C1", "C2"}, "FF0000"));
    merge(dir / "out.pptx", {dir / "a.pptx", dir / "b.pptx", dir / "c.pptx"});
    PackageProbe probe(dir / "out.pptx");
    EXPECT_EQ(probe.slide_texts, (std::vector<std::string>{"A1", "A2", "B1", "C1", "C2"}));
    expect_unique_ids(probe);
    // The note and the hidden slide come from the second file, so these counts are right only if
    // the document properties are brought up to date after inserting: 2 + 1 + 2 slides, one note,
    // one hidden.
    for (auto count : {"<Slides>5</Slides>", "<Notes>1</Notes>", "<HiddenSlides>1</HiddenSlides>"})
        EXPECT_NE(probe.app_xml.find(count), std::string::npos) << probe.app_xml;
}

// Templates have to be told apart by content, not by theme name. The third file is also given
// twice, so its second copy must find the master that the first one brought along.
TEST(Merge, same_template_shares_one_master_and_different_templates_keep_their_own) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", deck({"A"}));
    write_deck(dir / "same.pptx", deck({"S"}));
    write_deck(dir / "other.pptx", deck({"O"}, "00AA00")); // same theme name, other colours
    merge(dir / "out.pptx",
          {dir / "a.pptx", dir / "same.pptx", dir / "other.pptx", dir / "other.pptx"});
    PackageProbe probe(dir / "out.pptx");
    // Four inputs end up on two masters, one for a.pptx and same.pptx and one for both copies of
    // other.pptx. With two layouts to a master that makes four layouts.
    EXPECT_EQ(probe.masters, 2u);
    EXPECT_EQ(probe.count_parts("/ppt/slideLayouts/slideLayout"), 4u);
    EXPECT_EQ(probe.count_parts("/ppt/theme/"), 2u);
    expect_unique_ids(probe);
}

// Three pictures are used but two hold the same bytes, one in each file, so the output must have
// two media parts.
TEST(Merge, identical_pictures_are_stored_once_and_different_ones_each) {
    ScratchDir dir;
    auto shared = picture_bytes(1, 5000);
    write_deck(dir / "a.pptx", {.slides = {{.text = "A", .picture = shared}}});
    write_deck(dir / "b.pptx", {.slides = {{.text = "B", .picture = shared},
                                           {.text = "C", .picture = picture_bytes(2, 5000)}}});
    merge(dir / "out.pptx", {dir / "a.pptx", dir / "b.pptx"});
    EXPECT_EQ(PackageProbe(dir / "out.pptx").count_parts("/ppt/media/"), 2u);
}

TEST(Merge, video_comes_along_with_its_poster) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", deck({"A"}));
    write_deck(dir / "v.pptx", {.slides = {{.text = "V", .video = picture_bytes(7, 3000)}}});
    merge(dir / "out.pptx", {dir / "a.pptx", dir / "v.pptx"});
    PackageProbe probe(dir / "out.pptx");
    // The parts are counted by the start of their names, which tells the video from its poster;
    // one of each must arrive.
    EXPECT_EQ(probe.count_parts("/ppt/media/media"), 1u);
    EXPECT_EQ(probe.count_parts("/ppt/media/poster"), 1u);
}

// If the first file has notes, the inserted note moves onto its notes master; if not, the notes
// master of b.pptx comes along. Both ways lead to one notes master, which the presentation must
// also list.
TEST(Merge, notes_go_onto_the_notes_master_there_is_or_bring_their_own) {
    struct Case {
        bool first_has_notes;
    };
    for (auto [first_has_notes] : {Case{true}, Case{false}}) {
        ScratchDir dir;
        write_deck(dir / "a.pptx",
                   {.slides = {{.text = "A", .notes = first_has_notes ? "note A" : ""}}});
        write_deck(dir / "b.pptx", {.slides = {{.text = "B", .notes = "note B"}}});
        merge(dir / "out.pptx", {dir / "a.pptx", dir / "b.pptx"});
        PackageProbe probe(dir / "out.pptx");
        EXPECT_EQ(probe.count_parts("/ppt/notesMasters/notesMaster"), 1u);
        // Slide B is appended, so its note is the last one, whether or not note A stands before
        // it.
        EXPECT_EQ(probe.notes_texts.back(), "note B");
        EXPECT_NE(probe.presentation_xml.find("notesMasterIdLst"), std::string::npos);
    }
}

// Each comment's "authorId/idx", and each author's lastIdx, of a written package.
struct CommentNumbers {
    std::vector<std::string> comments;
    std::map<std::string, unsigned long long> last_index;
};

// Reads the numbers from the package's own XML. A comment becomes one string, such as "1/2" for
// index 2 of author 1, so that a repeated pair shows up as a repeated string.
CommentNumbers comment_numbers(const std::filesystem::path& file) {
    opc::SourcePackage package(file);
    CommentNumbers out;
    for (const auto& entry : package.entries()) {
        auto name = entry.name.str();
        bool authors = name.starts_with("/ppt/commentAuthors");
        if (!authors && !name.starts_with("/ppt/comments/"))
            continue;
        pugi::xml_document xml;
        EXPECT_TRUE(opc::parse_xml(xml, package.read(entry))) << name;
        // The root's children are authors in one kind of part and comments in the other, so the
        // same loop serves both.
        for (auto node : xml.document_element().children()) {
            if (authors)
                out.last_index[node.attribute("id").value()] =
                    opc::number(node.attribute("lastIdx").value());
            else
                out.comments.push_back(std::string(node.attribute("authorId").value()) + "/" +
                                       node.attribute("idx").value());
        }
    }
    return out;
}

// Authors must be merged into one list whether the first file has such a list or not. Kim occurs
// in both files in the first case, and b.pptx brings Lee and Kim twice in both cases.
TEST(Merge, comments_keep_their_authors_whose_list_is_merged) {
    struct Case {
        std::vector<std::pair<std::string, std::string>>
            first; // none: the first file has no authors
    };
    for (const auto& test : {Case{{{"Kim", "first"}}}, Case{{}}}) {
        ScratchDir dir;
        write_deck(dir / "a.pptx", {.slides = {{.text = "A", .comments = test.first}}});
        write_deck(dir / "b.pptx",
                   {.slides = {{.text = "B", .comments = {{"Lee", "one"}, {"Kim", "two"}}}}});
        merge(dir / "out.pptx", {dir / "a.pptx", dir / "b.pptx", dir / "b.pptx"});
        PackageProbe probe(dir / "out.pptx");
        EXPECT_EQ(probe.count_parts("/ppt/commentAuthors"), 1u);
        // A commented slide has its own comments part: the two copies of b.pptx give two, and
        // a.pptx adds a third when it has a comment.
        EXPECT_EQ(probe.count_parts("/ppt/comments/"), test.first.empty() ? 2u : 3u);
        // b.pptx comes twice: its comments must not share an author and an index.
        auto numbers = comment_numbers(dir / "out.pptx");
        EXPECT_EQ(std::set(numbers.comments.begin(), numbers.comments.end()).size(),
                  numbers.comments.size());
        // An author's lastIdx must not lie below an index already in use. For "1/2" the list must
        // give author 1 a lastIdx of 2 or more. An author missing from the map reads as 0, so a
        // comment without a listed author fails too if its index is above 0.
        for (const auto& comment : numbers.comments) {
            auto slash = comment.find('/');
            EXPECT_GE(numbers.last_index[comment.substr(0, slash)],
                      opc::number(comment.substr(slash + 1)))
                << comment;
        }
    }
}

TEST(Merge, a_layout_without_its_link_to_the_master_gets_it_back) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", deck({"A"}));
    // The accent gives b.pptx a template of its own. With the default one it would count as the
    // template of a.pptx, and its damaged layout might not reach the output.
    auto entries = deck_entries(deck({"B"}, "123456"));
    entries.erase("ppt/slideLayouts/_rels/slideLayout2.xml.rels");
    write_zip(dir / "b.pptx", entries);
    // Both orders are tried because the damaged file is the one opened in one round and the one
    // inserted in the other.
    for (const auto& order : {std::pair{"a.pptx", "b.pptx"}, std::pair{"b.pptx", "a.pptx"}}) {
        merge(dir / "out.pptx", {dir / order.first, dir / order.second});
        EXPECT_EQ(soundness_breaches(dir / "out.pptx"), std::vector<std::string>{});
        if (auto run = run_shared_tool("pkgcheck.py", {"-q", (dir / "out.pptx").string()})) {
            EXPECT_EQ(run->status, 0) << run->output;
        }
    }
}

// Relationships that come out as the input has them are copied as written; any that change, or
// that the merge mended on reading, are written anew.
TEST(Merge, relationships_are_copied_as_written_only_when_they_come_out_the_same) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", deck({"A"}));
    auto same = deck_entries(deck({"S"}));
    // A reference into the entries, so the edit below goes into the zip and the same text is at
    // hand for the comparison at the end.
    auto& slide_rels = same.at("ppt/slides/_rels/slide1.xml.rels");
    auto body = slide_rels.find("<Relationships");
    // Single quotes mean the same in XML but are different bytes, which lets the comparison tell a
    // copied part from one written with double quotes. The change starts at the root element and
    // leaves what stands before it untouched.
    std::replace(slide_rels.begin() + static_cast<std::ptrdiff_t>(body), slide_rels.end(), '"',
                 '\'');
    write_zip(dir / "same.pptx", same);
    // Its master keeps its name in the output, so that the link the merge gives back to a layout
    // that lost it reads as the input's would, had it one.
    std::map<std::string, std::string> other;
    // The new name goes into part names and contents alike, so that references to the master still
    // find it.
    for (auto [name, bytes] : deck_entries(deck({"O"}, "123456")))
        other[replaced(name, "slideMaster1", "slideMaster2")] =
            replaced(bytes, "slideMaster1", "slideMaster2");
    // Here the layout keeps a relationships part, but an empty one, whereas the test above removes
    // the part. at() throws if the deck has no such part, so a wrong name cannot slip by.
    other.at("ppt/slideLayouts/_rels/slideLayout2.xml.rels") =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";
    write_zip(dir / "other.pptx", other);
    merge(dir / "out.pptx", {dir / "a.pptx", dir / "same.pptx", dir / "other.pptx"});
    auto out = package_contents(dir / "out.pptx");
    // Slide 2 comes from same.pptx, which shares the template of a.pptx. Its targets keep their
    // names, so the bytes must match, single quotes included.
    EXPECT_EQ(out.at("/ppt/slides/_rels/slide2.xml.rels"), slide_rels);
    // Slide 3 comes from other.pptx, whose layouts are numbered on after the two already there.
    // Its layout link therefore changes, and the part has to be written anew.
    EXPECT_NE(out.at("/ppt/slides/_rels/slide3.xml.rels").find("slideLayout3.xml"),
              std::string::npos);
    EXPECT_EQ(soundness_breaches(dir / "out.pptx"), std::vector<std::string>{});
    if (auto run = run_shared_tool("pkgcheck.py", {"-q", (dir / "out.pptx").string()})) {
        EXPECT_EQ(run->status, 0) << run->output;
    }
}

TEST(Merge, a_link_to_a_place_in_the_slide_itself_stays) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", deck({"A"}));
    auto entries = deck_entries(deck({"B"}));
    auto& rels = entries["ppt/slides/_rels/slide1.xml.rels"];
    // The target is a bare fragment without an external mode, so it leads back to the slide's own
    // part and there is no other part to bring along. insert() throws if the closing tag is not
    // found.
    rels.insert(rels.find("</Relationships>"),
                "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                "2006/relationships/hyperlink\" Target=\"#_ftn1\"/>");
    write_zip(dir / "b.pptx", entries);
    merge(dir / "out.pptx", {dir / "a.pptx", dir / "b.pptx"});
    EXPECT_EQ(PackageProbe(dir / "out.pptx").slide_texts, (std::vector<std::string>{"A", "B"}));
}

TEST(Merge, inserts_at_any_position_and_takes_a_slide_range) {
    struct Case {
        std::size_t index;
        std::optional<pml::SlideRange> range;
        std::vector<std::string> expected;
    };
    // The index counts the slides before the new ones: 0 is the front, and 2 is the end of a
    // two-slide deck. A range counts from 1 and includes both ends, so {2, 3} takes B2 and B3, and
    // {3, 3} takes B3 alone.
    const std::vector<Case> cases{
        {0, std::nullopt, {"B1", "B2", "B3", "A1", "A2"}},
        {1, std::nullopt, {"A1", "B1", "B2", "B3", "A2"}},
        {2, pml::SlideRange{2, 3}, {"A1", "A2", "B2", "B3"}},
        {1, pml::SlideRange{3, 3}, {"A1", "B3", "A2"}},
    };
    for (const auto& test : cases) {
        ScratchDir dir;
        write_deck(dir / "a.pptx", deck({"A1", "A2"}));
        write_deck(dir / "b.pptx", deck({"B1", "B2", "B3"}));
        auto presentation = pml::Presentation::open(dir / "a.pptx");
        presentation.insert_from_file(dir / "b.pptx", test.index, {.slides = test.range});
        presentation.save_as(dir / "out.pptx");
        // The count comes from the presentation in memory and the texts from the written file, so
        // the two must agree.
        EXPECT_EQ(presentation.slide_count(), test.expected.size());
        EXPECT_EQ(PackageProbe(dir / "out.pptx").slide_texts, test.expected) << test.index;
    }
}

// The first insertion takes the jump together with its target. The second takes the jumping slide
// alone, so that link has nowhere to lead and must go, while the slide and its text stay.
TEST(Merge, jumps_follow_their_slide_or_lose_only_the_link) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", deck({"A"}));
    write_deck(dir / "b.pptx", {.slides = {{.text = "to 2", .jump_to = 2}, {.text = "two"}}});
    auto presentation = pml::Presentation::open(dir / "a.pptx");
    presentation.insert_from_file(dir / "b.pptx", 1);
    presentation.insert_from_file(dir / "b.pptx", 3, {.slides = pml::SlideRange{1, 1}});
    presentation.save_as(dir / "out.pptx");
    EXPECT_EQ(PackageProbe(dir / "out.pptx").slide_texts,
              (std::vector<std::string>{"A", "to 2", "two", "to 2"}));
    // Slide texts cannot show what became of the links, so the package as a whole is checked too.
    if (auto run = run_shared_tool("pkgcheck.py", {(dir / "out.pptx").string()})) {
        EXPECT_EQ(run->status, 0) << run->output;
    }
}

TEST(Merge, inserted_slides_join_the_section_of_the_slide_they_follow) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", {.slides = {{.text = "A"}}, .sections = true});
    write_deck(dir / "b.pptx", deck({"B1", "B2"}));
    merge(dir / "out.pptx", {dir / "a.pptx", dir / "b.pptx"});
    auto xml = PackageProbe(dir / "out.pptx").presentation_xml;
    std::size_t listed = 0;
    // The space at the end of the searched text keeps p14:sldIdLst out of the count. Slide A and
    // the two slides that follow it make three entries.
    for (auto at = xml.find("<p14:sldId "); at != std::string::npos;
         at = xml.find("<p14:sldId ", at + 1))
        ++listed;
    EXPECT_EQ(listed, 3u);
}

TEST(Save, format_follows_the_extension_and_macros_stay_only_where_allowed) {
    struct Case {
        std::string name;
        std::string main_type;
        bool macros;
    };
    const std::string ppt = "application/vnd.openxmlformats-officedocument.presentationml.";
    // The input has macros in every case, so the output's extension decides whether they stay. The
    // capitals in the last name show that the extension is matched regardless of case.
    const std::vector<Case> cases{
        {"out.pptx", ppt + "presentation.main+xml", false},
        {"out.pptm", "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml", true},
        {"out.ppsx", ppt + "slideshow.main+xml", false},
        {"out.potx", ppt + "template.main+xml", false},
        {"out.potm", "application/vnd.ms-powerpoint.template.macroEnabled.main+xml", true},
        {"out.PPSM", "application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml", true},
    };
    for (const auto& test : cases) {
        ScratchDir dir;
        write_deck(dir / "in.pptm", {.slides = {{.text = "M"}}, .macros = true});
        auto presentation = pml::Presentation::open(dir / "in.pptm");
        presentation.save_as(dir / test.name);
        // Just the input and the output may be in the folder, so a temporary file left behind by
        // saving fails here.
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"in.pptm", test.name}));
        PackageProbe probe(dir / test.name);
        EXPECT_EQ(probe.main_content_type, test.main_type) << test.name;
        EXPECT_EQ(probe.count_parts("/ppt/vbaProject.bin") == 1, test.macros) << test.name;
        if (auto run = run_shared_tool("pkgcheck.py", {(dir / test.name).string()})) {
            EXPECT_EQ(run->status, 0) << run->output;
        }
    }
}

TEST(Save, an_output_named_for_no_known_format_is_refused_and_nothing_written) {
    ScratchDir dir;
    write_deck(dir / "in.pptx", {.slides = {{.text = "A"}}});
    auto presentation = pml::Presentation::open(dir / "in.pptx");
    // The names cover no extension, unknown ones, a known one that is not last, and a dot with
    // nothing after it.
    for (const std::string name : {"merged", "out.txt", "out.pptx.bak", "out.key", "out."}) {
        if (auto error = hapchigi::testing::thrown<pml::Error>(
                [&] { presentation.save_as(dir / name); }, name, " was written")) {
            EXPECT_NE(std::string(error->what()).find("the output must end in .pptx, .pptm"),
                      std::string::npos)
                << error->what();
        }
        // Checked within the loop, so that a stray file is reported with the name that led to it.
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"in.pptx"})) << name;
    }
    // A refused save_as must not move the presentation to the refused name, or a later save()
    // would go there.
    EXPECT_EQ(presentation.file(), std::filesystem::absolute(dir / "in.pptx"));
}

// The current folder changes between save_as and save, so the relative name has to be resolved
// when save_as is called. Resolved at save(), it would point into the earlier folder.
TEST(Save, save_writes_to_the_file_named_by_save_as_relative_to_the_current_folder) {
    ScratchDir dir;
    write_deck(dir / "a.pptx", deck({"A"}));
    write_deck(dir / "b.pptx", deck({"B"}));
    auto previous = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back as soon as the relative
    // names have been used.
    std::filesystem::current_path(dir.path());
    auto presentation = pml::Presentation::open("a.pptx");
    presentation.save_as("out.pptx");
    std::filesystem::current_path(previous);
    presentation.insert_from_file(dir / "b.pptx", 1);
    presentation.save();
    EXPECT_EQ(presentation.file(), dir / "out.pptx");
    EXPECT_EQ(PackageProbe(dir / "out.pptx").slide_texts, (std::vector<std::string>{"A", "B"}));
    // The input was opened and then left behind by save_as, so the inserted slide must not show up
    // in it.
    EXPECT_EQ(PackageProbe(dir / "a.pptx").slide_texts, (std::vector<std::string>{"A"}));
}

} // namespace
} // namespace hapchigi::testing
