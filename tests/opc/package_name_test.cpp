/*
 * Pins down how the parts of a package are named, typed and linked, working in memory without
 * opening a zip. Part names come first, since content types are looked up by them and relationship
 * targets resolve against them. Content types and relationships are then parsed, changed, written
 * and parsed again, so what counts is the text that reaches a package and not only the state in
 * memory. Relationship lists are also searched in many orders and after removals, because a lookup
 * that leans on the number in an id must still give the right entry. The held form of a type
 * string is checked last.
 */
#include "engine/opc/content_types.h"
#include "engine/opc/package_name.h"
#include "engine/opc/relationships.h"
#include "engine/opc/schema.h"
#include "engine/opc/xml_text.h"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>

namespace hapchigi::opc {
namespace {

// A type the TypeString test expects to be known. Two tests replace the letter at index 40, the D
// of officeDocument, to make a text that differs from it only in case.
constexpr std::string_view slide_layout =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout";

// A target is taken from the folder of its source, not from the source itself: beside
// /ppt/slides/slide1.xml, slide2.xml becomes /ppt/slides/slide2.xml. One with a leading slash
// starts at the root and ignores the source.
TEST(PartName, resolves_targets_the_way_relationships_write_them) {
    struct Case {
        std::string source, target;
        std::optional<std::string> expected;
    };
    // In the fourth case "./" stays in /ppt/slides, "../" goes up to /ppt, %20 turns into a space
    // and #frag is dropped. In the sixth, the first ".." reaches /ppt, the second the root, and
    // the third would leave the package, so there is no name at all.
    const std::vector<Case> cases{
        {"/ppt/slides/slide1.xml", "../media/image1.png", "/ppt/media/image1.png"},
        {"/ppt/slides/slide1.xml", "slide2.xml", "/ppt/slides/slide2.xml"},
        {"/ppt/slides/slide1.xml", "/ppt/media/a.png", "/ppt/media/a.png"},
        {"/ppt/slides/slide1.xml", "./../media/my%20pic.png#frag", "/ppt/media/my pic.png"},
        {"/", "ppt/presentation.xml", "/ppt/presentation.xml"},
        {"/ppt/slides/slide1.xml", "../../../etc/passwd", std::nullopt},
        {"/ppt/slides/slide1.xml", "", std::nullopt},
    };
    for (const auto& test : cases) {
        // The result is turned into an optional string so that a refusal and a wrong name go
        // through one comparison. The exact text matters here, as comparing two PartName values
        // would hide a change of case.
        auto resolved = PartName(test.source).resolve(test.target);
        EXPECT_EQ(resolved ? std::optional(resolved->str()) : std::nullopt, test.expected)
            << test.target;
    }
}

// Checks the way there and back, not the spelling of the relative target, which may change as long
// as resolve undoes it. The space in "image 1.png" has to survive whatever escaping is used, and
// "/" stands for the package itself as the source.
TEST(PartName, relative_target_leads_back_to_the_part) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/ppt/slides/slide1.xml", "/ppt/media/image 1.png"},
        {"/ppt/slides/slide1.xml", "/ppt/slides/slide2.xml"},
        {"/ppt/presentation.xml", "/ppt/slides/slide9.xml"},
        {"/", "/ppt/presentation.xml"},
        {"/ppt/a/b/c.xml", "/d.xml"},
    };
    for (const auto& [from, to] : cases) {
        PartName source(from);
        EXPECT_EQ(source.resolve(source.relative_target(PartName(to))), PartName(to))
            << from << " " << to;
    }
}

// The relationships part sits in a _rels folder beside its source and adds .rels to the file name.
// The root has no file name, so only ".rels" is left of it.
TEST(PartName, knows_its_relationships_part_and_back) {
    EXPECT_EQ(PartName("/ppt/slides/slide1.xml").rels_name().str(),
              "/ppt/slides/_rels/slide1.xml.rels");
    EXPECT_EQ(PartName::root().rels_name().str(), "/_rels/.rels");
    EXPECT_EQ(PartName("/ppt/slides/_rels/slide1.xml.rels").rels_source(),
              PartName("/ppt/slides/slide1.xml"));
    EXPECT_EQ(PartName("/_rels/.rels").rels_source(), PartName::root());
    // An ordinary part is the relationships part of nothing, so callers must test the result
    // before using it.
    EXPECT_EQ(PartName("/ppt/slides/slide1.xml").rels_source(), std::nullopt);
    // The _rels folder and the .rels ending are matched in any case, while the rest keeps the case
    // it was given. That is why str() is compared: PartName equality would accept either spelling.
    EXPECT_EQ(PartName("/ppt/Slides/_RELS/Slide1.xml.RELS").rels_source()->str(),
              "/ppt/Slides/Slide1.xml");
    // Without its .rels ending the file name "..rels" is a single dot, which stands for the folder
    // itself, so "/ppt/." comes out as "/ppt".
    EXPECT_EQ(PartName("/ppt/_rels/..rels").rels_source()->str(), "/ppt");
    // The extension comes back in lower case whatever the name uses, so it can be compared with
    // "png" or "xml" directly.
    EXPECT_EQ(PartName("/ppt/Media/IMAGE.PNG").extension(), "png");
    EXPECT_EQ(PartName("/ppt/Media/IMAGE.PNG"), PartName("/ppt/media/image.png"));
}

// Names compare, sort and hash as their lower-case forms do, bytes beyond ASCII unsigned: the
// order of a package's content types follows.
TEST(PartName, compares_sorts_and_hashes_as_its_lower_case_form) {
    // The names sit where a careless fold goes wrong. '_' sorts before 'z' but after 'Z', so
    // folding to upper case would change the order. '@', '[', '`' and '{' stand right beside the
    // letter ranges. The two names with \xDA and \xFA differ only in bit 0x20 of bytes beyond
    // ASCII, so setting that bit on every byte would make them equal.
    const std::vector<std::string> names{
        "/ppt/slideLayouts/slideLayout10.xml",
        "/ppt/slidelayouts/SLIDELAYOUT1.xml",
        "/ppt/slideLayouts/slideLayout1.xml",
        "/ppt/slideLayouts/slideLayout1.xml.rels",
        "/ppt/slides/Z.xml",
        "/ppt/slides/z.xml",
        "/ppt/slides/_a.xml",
        "/ppt/slides/\xEC\x8A\xAC.xml",
        "/ppt/slides/[.xml",
        "/ppt/slides/@`{.xml",
        "/ppt/slides/\xC3\x81\xDA.xml",
        "/ppt/slides/\xE3\x81\xFA.xml",
        "/PPT",
        "/ppt/",
    };
    // Each pair is compared both ways round, and each name with itself, so an order that
    // contradicts itself shows up too.
    for (const auto& a : names) {
        for (const auto& b : names) {
            auto expected = lower_ascii(a) <=> lower_ascii(b);
            EXPECT_EQ(PartName(a) <=> PartName(b), expected) << a << " " << b;
            EXPECT_EQ(PartName(a) == PartName(b), expected == 0) << a << " " << b;
            // Equal names must hash alike or a hash table would miss them. Nothing is asked of
            // unequal names, as their hashes may collide.
            if (expected == 0) {
                EXPECT_EQ(PartNameHash{}(PartName(a)), PartNameHash{}(PartName(b))) << a;
            }
        }
    }
    // At 301 bytes the name is far longer than the others, so a hash that works in blocks or folds
    // into a small buffer must still agree with the lower-case form to the end.
    std::string long_name = "/" + std::string(300, 'A');
    EXPECT_EQ(PartNameHash{}(PartName(long_name)),
              PartNameHash{}(PartName(lower_ascii(long_name))));
}

// Entry names in a zip carry no leading slash, and from_entry adds it. It is stricter than
// resolve: a relationship target may climb with "..", but an entry name holding a "." or ".."
// step, a backslash or a leading slash gives no name.
TEST(PartName, refuses_unsafe_entry_names) {
    for (std::string entry :
         {"../x.xml", "/abs.xml", "ppt\\slides\\slide1.xml", "ppt/../../x", "a/./b", ""})
        EXPECT_EQ(PartName::from_entry(entry), std::nullopt) << entry;
    EXPECT_EQ(PartName::from_entry("ppt/slides/slide1.xml")->str(), "/ppt/slides/slide1.xml");
}

// The only default is for xml files, written as "XML" and matched in any case. It covers core.xml,
// the override wins for presentation.xml, and a .png has no type until one is assigned.
TEST(ContentTypes, override_beats_default_and_assign_uses_the_cheapest_form) {
    auto types = ContentTypes::parse(
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"XML\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"main\"/></Types>");
    ASSERT_TRUE(types);
    EXPECT_EQ(types->of(PartName("/PPT/Presentation.xml")), "main");
    EXPECT_EQ(types->of(PartName("/docProps/core.xml")), "application/xml");
    EXPECT_EQ(types->of(PartName("/ppt/media/a.png")), std::nullopt);
    // No default exists for png yet, so this type can become the default for the extension. The
    // slide's extension already has a default of another type, so the next call must add an
    // override for that one part and leave other xml files alone.
    types->assign(PartName("/ppt/media/a.png"), "image/png");
    types->assign(PartName("/ppt/slides/slide1.xml"), "slide");
    // Reading the written text back tells a default from an override: b.png, which was not
    // assigned a type, gets one, while slide2.xml still has the general xml type.
    auto again = ContentTypes::parse(types->to_xml());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->of(PartName("/ppt/media/b.png")), "image/png"); // became a default
    EXPECT_EQ(again->of(PartName("/ppt/slides/slide1.xml")), "slide");
    EXPECT_EQ(again->of(PartName("/ppt/slides/slide2.xml")), "application/xml");
}

// One rule for every layer: what is checked when copied is what is parsed when it must change.
TEST(ContentTypes, a_part_is_xml_by_its_type_or_else_by_its_name) {
    struct Case {
        const char* part;
        const char* type;
        bool xml;
    };
    // The first three parts are told by their extension, .xml in either case or .rels. The next
    // three count by type alone, whatever their extension. The vmlDrawing type holds the letters
    // "xml" inside "openxmlformats", so looking for them anywhere in the type would wrongly make
    // that part XML.
    for (const auto& [part, type, xml] : std::vector<Case>{
             {"/ppt/slides/slide1.xml", "", true},
             {"/customXml/ITEM1.XML", "", true},
             {"/ppt/slides/_rels/slide1.xml.rels", "", true},
             {"/ppt/media/image1.svg", "image/svg+xml", true},
             {"/customXml/item2.dat", "application/xml", true},
             {"/ppt/notes.txt", "text/xml", true},
             {"/ppt/drawings/vmlDrawing1.vml",
              "application/vnd.openxmlformats-officedocument.vmlDrawing", false},
             {"/ppt/media/image1.png", "image/png", false},
             {"/ppt/embeddings/object1.bin",
              "application/vnd.openxmlformats-officedocument.oleObject", false},
         })
        EXPECT_EQ(is_xml_part(PartName(part), type), xml) << part;
}

// New ids go on from the highest number in use: with rId7 and "link" in the list, the next is
// rId8. An id of another form takes no part in the count.
TEST(Relationships, round_trip_and_new_ids_do_not_collide) {
    auto parsed = Relationships::parse(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId7\" Type=\"t/image\" Target=\"../media/a.png\"/>"
        "<Relationship Id=\"link\" Type=\"t/hyperlink\" Target=\"https://x.org/?a=1&amp;b=2\" "
        "TargetMode=\"External\"/></Relationships>");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->add("t/slide", "slide2.xml"), "rId8");
    // Checks the written text, so the ampersand must be escaped on the way out and unescaped on
    // the way in for the target to read the same.
    auto again = Relationships::parse(parsed->to_xml());
    ASSERT_TRUE(again);
    ASSERT_EQ(again->items().size(), 3u);
    EXPECT_TRUE(again->find("link")->external);
    EXPECT_EQ(again->find("link")->target, "https://x.org/?a=1&b=2");
    EXPECT_EQ(again->find_type("t/slide")->target, "slide2.xml");
    // Two relationships with one id refuse the whole list, since a reference to that id could mean
    // either.
    EXPECT_FALSE(Relationships::parse(
        "<Relationships><Relationship Id=\"a\"/><Relationship Id=\"a\"/></Relationships>"));
    // An id added by hand moves the count as well: after rId20 comes rId21, although rId9 to rId19
    // are free.
    again->add_with_id({"rId20", "t/image", "../media/b.png", false});
    EXPECT_EQ(again->add("t/slide", "slide3.xml"), "rId21");
}

// The part's text is written by hand for memory's sake; it must stay what the XML library writes.
TEST(Relationships, are_written_as_the_xml_library_writes_them) {
    // An empty list, characters that need escaping in an attribute, control characters, text
    // beyond ASCII, a known type and one that differs from it by a single letter. Each is a place
    // where text written by hand could part from the library's.
    const std::vector<std::vector<Relationship>> lists{
        {},
        {{"rId1", "t/slide", "slides/slide1.xml", false},
         {"rId2", "t/hyperlink", "https://x.org/?a=1&b=2<3>\"q\"'s'", true}},
        {{"r&<\"", "t\tab\nline\rreturn\x01\x1f", "../media/발표 사진.png", false}},
        {{"rId1", std::string(slide_layout), "../slideLayouts/slideLayout1.xml", false},
         {"rId2", std::string(slide_layout).replace(40, 1, "d"), "x.xml", false}},
    };
    // Each list is built twice, as Relationships and as a document of the XML library, and the two
    // texts must match byte for byte. Reading the text back then has to give the same items,
    // control characters included.
    for (const auto& items : lists) {
        Relationships relationships;
        pugi::xml_document document;
        auto root =
            start_document(document, "Relationships", schema::package_relationships_ns.data());
        for (const auto& item : items) {
            relationships.add_with_id(item);
            auto node = root.append_child("Relationship");
            // The order of the attributes counts, because the comparison is made on text. A change
            // of order in to_xml needs the same change here.
            node.append_attribute("Id") = item.id.c_str();
            node.append_attribute("Type") = item.type.str().c_str();
            node.append_attribute("Target") = item.target.c_str();
            // TargetMode is written only for an external target. For an internal one the attribute
            // is left out, not given another value.
            if (item.external)
                node.append_attribute("TargetMode") = "External";
        }
        EXPECT_EQ(relationships.to_xml(), write_xml(document));
        auto again = Relationships::parse(relationships.to_xml());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->items(), items);
    }
}

// Gives stem1 up to the count, or the same ids from the highest down: for "rId", 3 and backwards
// it gives rId3, rId2, rId1.
std::vector<std::string> numbered_ids(const std::string& stem, int count, bool backwards) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(stem + std::to_string(backwards ? count - i : i + 1));
    return ids;
}

// "rIdN" ids with N ahead of their place by `ahead`.
std::vector<std::string> offset_ids(int ahead, int count) {
    // With 2 ahead and a count of 3 this gives rId3, rId4, rId5.
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back("rId" + std::to_string(i + 1 + ahead));
    return ids;
}

// Every id is found wherever it stands, whether the "rIdN" ids run in order, with gaps,
// backwards or mixed with other names, in short lists and in long ones (looked up in an
// index), and an id not there is not found.
TEST(Relationships, finds_every_id_in_any_order) {
    // The fourth list holds both rId001 and rId1, which share a number but are different ids. A
    // lookup that goes by number must still compare the whole text before it answers.
    const std::vector<std::vector<std::string>> orders{
        {"rId1", "rId2", "rId3", "rId4"},
        {"rId3", "rId9", "rId10", "rId40", "rId41"},
        {"rId5", "rId4", "rId3", "rId2", "rId1"},
        {"intro", "rId2", "rId001", "rId1", "x"},
        {"rId90"},
        numbered_ids("link", 100, false),
        numbered_ids("rId", 100, true),
        numbered_ids("rId", 100, false),
        // each number a little or a lot ahead of its place, and one in the middle out of turn
        offset_ids(2, 100),
        offset_ids(3, 100),
        // a deck's slides numbered from rId10 after its master, and one out of turn
        [] {
            // The ids run from rId10 to rId109. With rId1 put in front, the entry at index 49 is
            // rId58, nine ahead of its index. After rId5 goes in at index 50, the next one, rId59,
            // is at index 51 and only eight ahead, so no single offset fits the list.
            auto ids = offset_ids(9, 100);
            ids.insert(ids.begin(), "rId1");
            ids.insert(ids.begin() + 50, "rId5");
            return ids;
        }(),
        [] {
            // The swap leaves rId61 at index 10 and rId11 at index 60, and "middle" then pushes
            // everything from index 50 on by one, so rId11 ends at index 61.
            auto ids = numbered_ids("rId", 100, false);
            std::swap(ids[10], ids[60]);
            ids.insert(ids.begin() + 50, "middle");
            return ids;
        }(),
    };
    for (const auto& ids : orders) {
        Relationships relationships;
        // Each type is made from its own id, so a lookup that lands on a neighbouring entry is
        // seen as a wrong type and not taken for a success.
        for (const auto& id : ids)
            relationships.add_with_id({id, "t/" + id, id + ".xml", false});
        for (const auto& id : ids) {
            const auto* found = relationships.find(id);
            ASSERT_NE(found, nullptr) << id;
            EXPECT_EQ(found->type, "t/" + id);
        }
        // Near misses of the usual form: number zero, a number past the end, no number, and
        // letters after the number. Some lists do contain rId6, so an id is only expected to be
        // missing where the list does not have it.
        for (const auto* absent : {"rId0", "rId6", "rId1000", "rId", "rId1x", ""})
            if (std::find(ids.begin(), ids.end(), absent) == ids.end())
                EXPECT_EQ(relationships.find(absent), nullptr) << absent;
    }
    const Relationships none;
    EXPECT_EQ(none.find("rId1"), nullptr);
}

// Removing relationships, one or many at once, leaves the others found at their own entries.
TEST(Relationships, after_removals_finds_what_is_left_and_nothing_removed) {
    // Runs the same steps on a short list and a long one, as the two may be searched in different
    // ways.
    for (int count : {10, 100}) {
        Relationships relationships;
        for (const auto& id : numbered_ids("link", count, false))
            relationships.add_with_id({id, "t/" + id, id + ".xml", false});
        // Taking out link1 moves link3 from index 2 to index 1, so positions remembered from
        // before this call would lead the next one to the wrong entry. The id "absent" in the set
        // must simply change nothing.
        relationships.remove("link1");
        relationships.remove(std::set<std::string, std::less<>>{"link3", "link4", "absent"});
        // With no "rIdN" id left in the list the count starts at rId1, which is how the new entry
        // is looked up below.
        relationships.add("t/new", "new.xml");
        for (const auto& id : numbered_ids("link", count, false)) {
            const auto* found = relationships.find(id);
            if (id == "link1" || id == "link3" || id == "link4") {
                EXPECT_EQ(found, nullptr) << id;
            } else {
                ASSERT_NE(found, nullptr) << id;
                EXPECT_EQ(found->type, "t/" + id);
            }
        }
        ASSERT_NE(relationships.find("rId1"), nullptr);
        EXPECT_EQ(relationships.find("rId1")->target, "new.xml");
    }
}

// A long list numbered in order, its first links removed so that the rest stand away from the
// places their numbers suggest, still finds each, and those added after.
TEST(Relationships, a_long_list_finds_every_link_after_its_first_are_removed) {
    Relationships relationships;
    for (const auto& id : numbered_ids("rId", 100, false))
        relationships.add_with_id({id, "t/" + id, id + ".xml", false});
    // Afterwards rId5 stands at index 0 and rId100 at index 95, each four places before where its
    // number would put it.
    relationships.remove(std::set<std::string, std::less<>>{"rId1", "rId2", "rId3", "rId4"});
    // The new id follows the highest number, not the length: 96 entries remain, but rId97 is
    // taken, so the next is rId101.
    const auto added = relationships.add("t/new", "new.xml");
    EXPECT_EQ(added, "rId101");
    for (int n = 1; n <= 101; ++n) {
        const auto id = "rId" + std::to_string(n);
        const auto* found = relationships.find(id);
        if (n <= 4) {
            EXPECT_EQ(found, nullptr) << id;
        } else {
            ASSERT_NE(found, nullptr) << id;
            // Compares the id and not the type, since the entry added last has the type "t/new"
            // instead of one made from its id.
            EXPECT_EQ(found->id, id);
        }
    }
}

// The types of common parts are held as the table's, any other as its own text: each reads
// back exactly as given, a near miss of a known type included.
TEST(TypeString, reads_back_each_type_exactly_as_given) {
    const std::string layout(slide_layout);
    // Guards the near miss below: if the constant changed, replacing index 40 would no longer
    // alter just the case of one letter.
    ASSERT_EQ(layout[40], 'D');
    struct Case {
        std::string text;
        bool known;
    };
    // The near misses differ from a known type by the case of a letter, a space at the end or a
    // missing last letter. Each must be held as its own text, as rounding it to the known type
    // would change a file on the next save.
    const std::vector<Case> cases{
        {layout, true},
        {"application/vnd.openxmlformats-officedocument.theme+xml", true},
        {std::string(layout).replace(40, 1, "d"), false}, // officedocument, as some writers have it
        {layout + " ", false},
        {layout.substr(0, layout.size() - 1), false},
        {"t/slide", false},
        {"", false},
    };
    for (const auto& c : cases) {
        TypeString type(c.text);
        EXPECT_EQ(type.view(), c.text);
        EXPECT_EQ(type.known(), c.known) << c.text;
        // A copy must compare equal and give the same text whether the type is held as the table's
        // or as its own.
        TypeString copy = type;
        EXPECT_EQ(copy, type);
        EXPECT_EQ(copy.str(), c.text);
    }
    // A known type and an unknown one that starts with the same text must stay unequal, although
    // they are held in different ways.
    EXPECT_NE(TypeString(layout), TypeString(layout + " "));
}

} // namespace
} // namespace hapchigi::opc
