/*
 * Gives slide master XML to sound_layout_list() and compares the layout list that results with the
 * two layouts in the master's relationships. The answer is none, a whole rewritten document, or
 * runs of fresh ids to lay over the original text, and rewrite() folds the last two into one
 * string. An IdPool passes through the calls: ids marked beforehand stand for other masters, and
 * the pool is looked at again afterwards. Further tests cover bytes that must stay as written, the
 * place of a newly made list, and what layout_ids() reads.
 */
#include "engine/opc/xml_text.h"
#include "engine/pml/master_xml.h"
#include "engine/pml/schema.h"
#include "tests/support/xml_outline.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace hapchigi::pml {
namespace {

using testing::xml_outline;
constexpr auto first_id = schema::first_master_id;

// The list goes between clrMap and txStyles; an empty string gives a master without one. The
// prefix is declared here and used by entry(), so both have to be given the same one.
std::string master(const std::string& list, const std::string& rel_prefix = "r") {
    return "<p:sldMaster xmlns:p=\"" + std::string(schema::pml_ns) + "\" xmlns:" + rel_prefix +
           "=\"" + std::string(schema::rel_ns) + "\"><p:cSld/><p:clrMap/>" + list +
           "<p:txStyles/></p:sldMaster>";
}

std::string entry(const std::string& id, const std::string& relationship,
                  const std::string& rel_prefix = "r") {
    return "<p:sldLayoutId id=\"" + id + "\" " + rel_prefix + ":id=\"" + relationship + "\"/>";
}

std::string list(const std::vector<std::string>& entries) {
    std::string out = "<p:sldLayoutIdLst>";
    for (const auto& item : entries)
        out += item;
    return out + "</p:sldLayoutIdLst>";
}

// Two layouts and a theme, as a master's relationships usually are.
opc::Relationships master_relationships() {
    // rId3 is there to be named wrongly: it exists, but it is no layout.
    opc::Relationships relationships;
    relationships.add_with_id(
        {"rId1", std::string(schema::rel::slide_layout), "../slideLayouts/slideLayout1.xml"});
    relationships.add_with_id(
        {"rId2", std::string(schema::rel::slide_layout), "../slideLayouts/slideLayout2.xml"});
    relationships.add_with_id({"rId3", std::string(schema::rel::theme), "../theme/theme1.xml"});
    return relationships;
}

// The master as sound_layout_list() leaves it.
std::optional<std::string> rewrite(const std::string& xml, IdPool& pool) {
    auto change = sound_layout_list(xml, master_relationships(), pool);
    if (!change)
        return std::nullopt;
    // Without a whole rewrite, the fresh ids are run into the text that was passed in, so the same
    // string has to be used for both calls.
    return change->rewritten ? *change->rewritten : opc::with_runs(xml, change->fresh_ids);
}

struct Listed {
    std::string relationship;
    std::optional<unsigned long long> id; // none: any fresh id will do
};

struct SoundCase {
    std::string name, xml;
    std::vector<unsigned long long> taken;       // by other masters already
    // The order counts: entries are compared with the resulting list one by one.
    std::optional<std::vector<Listed>> expected; // none: left as it was
    std::string rel_prefix = "r";
};

void PrintTo(const SoundCase& test, std::ostream* out) {
    *out << test.name;
}

class SoundLayoutList : public ::testing::TestWithParam<SoundCase> {};

// Kept ids stay; every other id is fresh: in the master space, unlike any other id of the
// list, unlike those other masters took, and marked used so the next master avoids it.
TEST_P(SoundLayoutList, lists_each_layout_once_under_a_free_id) {
    const auto& test = GetParam();
    IdPool pool(schema::first_master_id, schema::last_master_id);
    for (auto id : test.taken)
        pool.use(id);
    auto rewritten = rewrite(test.xml, pool);
    // A sound list yields no change, but its ids must still end up marked in the pool, or the next
    // master could be given one of them.
    if (!test.expected) {
        // The value is read only when the check fails, and then there is one.
        EXPECT_EQ(rewritten, std::nullopt) << *rewritten;
        for (auto id : layout_ids(test.xml))
            EXPECT_TRUE(pool.in_use(id)) << id;
        return;
    }
    ASSERT_TRUE(rewritten);
    pugi::xml_document document;
    ASSERT_TRUE(opc::parse_xml(document, *rewritten));
    auto layout_list = opc::child_element(document.document_element(), "sldLayoutIdLst");
    std::vector<std::string> relationships;
    // Starts with the ids of other masters, so one set catches both a clash with them and a repeat
    // within this list.
    std::set<unsigned long long> seen(test.taken.begin(), test.taken.end());
    std::size_t i = 0;
    for (auto layout : layout_list.children()) {
        // Stops before the index runs past the expected entries; the count after the loop catches
        // a list that is too short.
        ASSERT_LT(i, test.expected->size()) << *rewritten;
        const auto& expected = (*test.expected)[i++];
        EXPECT_STREQ(layout.name(), "p:sldLayoutId");
        // Looked up by its written name, prefix included, so an entry rewritten under another
        // prefix than the document's would fail.
        EXPECT_EQ(layout.attribute((test.rel_prefix + ":id").c_str()).value(),
                  expected.relationship)
            << *rewritten;
        auto id = opc::number(layout.attribute("id").value());
        // Kept ids must match exactly. Fresh ones are held to the rules below alone, which leaves
        // the pool's choice open.
        if (expected.id) {
            EXPECT_EQ(id, *expected.id) << *rewritten;
        }
        EXPECT_TRUE(pool.fits(id)) << id;
        EXPECT_TRUE(pool.in_use(id)) << id;
        EXPECT_TRUE(seen.insert(id).second) << id << " given twice in " << *rewritten;
    }
    EXPECT_EQ(i, test.expected->size()) << *rewritten;
}

// Both lie just above the first id of the space, which itself stays free unless a case takes it.
const std::string one = std::to_string(first_id + 1);
const std::string two = std::to_string(first_id + 2);

// In entry_naming_a_theme_goes the entry for rId3 is dropped, rId1 keeps its id, and rId2, which
// had no entry, is added at the end under a fresh one. Where an id is given twice, the first entry
// keeps it and the second is renewed. In id_another_master_took_is_renewed the second id is left
// open too, so the case holds whether it is kept or replaced. The character reference &#50; stands
// for the digit 2, so that id reads as 2147483649 once parsed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundLayoutList,
    ::testing::Values(
        SoundCase{"sound_list_is_left_alone",
                  master(list({entry(one, "rId1"), entry(two, "rId2")})),
                  {},
                  std::nullopt},
        SoundCase{
            "entry_naming_no_relationship_goes",
            master(list({entry(one, "rId1"), entry("2147483700", "rId9"), entry(two, "rId2")})),
            {},
            std::vector<Listed>{{"rId1", first_id + 1}, {"rId2", first_id + 2}}},
        SoundCase{"entry_naming_a_theme_goes",
                  master(list({entry(one, "rId3"), entry(two, "rId1")})),
                  {},
                  std::vector<Listed>{{"rId1", first_id + 2}, {"rId2", std::nullopt}}},
        SoundCase{"entry_naming_nothing_goes",
                  master(list({"<p:sldLayoutId id=\"" + one + "\"/>", entry(two, "rId1")})),
                  {},
                  std::vector<Listed>{{"rId1", first_id + 2}, {"rId2", std::nullopt}}},
        SoundCase{
            "second_entry_for_a_layout_goes",
            master(list({entry(one, "rId1"), entry(two, "rId1"), entry("2147483660", "rId2")})),
            {},
            std::vector<Listed>{{"rId1", first_id + 1}, {"rId2", 2147483660}}},
        SoundCase{"unlisted_layout_is_added",
                  master(list({entry(one, "rId2")})),
                  {},
                  std::vector<Listed>{{"rId2", first_id + 1}, {"rId1", std::nullopt}}},
        SoundCase{"missing_list_is_made_in_its_place",
                  master(""),
                  {},
                  std::vector<Listed>{{"rId1", std::nullopt}, {"rId2", std::nullopt}}},
        SoundCase{"id_another_master_took_is_renewed",
                  master(list({entry(one, "rId1"), entry(two, "rId2")})),
                  {first_id + 1},
                  std::vector<Listed>{{"rId1", std::nullopt}, {"rId2", std::nullopt}}},
        SoundCase{"id_given_twice_is_renewed_once",
                  master(list({entry(one, "rId1"), entry(one, "rId2")})),
                  {},
                  std::vector<Listed>{{"rId1", first_id + 1}, {"rId2", std::nullopt}}},
        SoundCase{"slide_id_is_out_of_range",
                  master(list({entry("256", "rId1"), entry(two, "rId2")})),
                  {},
                  std::vector<Listed>{{"rId1", std::nullopt}, {"rId2", first_id + 2}}},
        SoundCase{"id_past_the_space_or_not_a_number",
                  master(list({entry("4294967296", "rId1"), entry("first", "rId2")})),
                  {},
                  std::vector<Listed>{{"rId1", std::nullopt}, {"rId2", std::nullopt}}},
        SoundCase{"id_written_with_a_character_reference_is_renewed",
                  master(list({entry("&#50;147483649", "rId1"), entry("2147483700", "rId2")})),
                  {first_id + 1},
                  std::vector<Listed>{{"rId1", std::nullopt}, {"rId2", 2147483700}}},
        SoundCase{"relationships_under_another_prefix",
                  master(list({entry(one, "rId1", "rel"), entry(one, "rId9", "rel")}), "rel"),
                  {},
                  std::vector<Listed>{{"rId1", first_id + 1}, {"rId2", std::nullopt}},
                  "rel"}),
    [](const auto& info) { return info.param.name; });

// A master whose list only needs fresh ids keeps every other byte as written, however the
// entries are written; nothing that merely looks like an id is touched.
TEST(MasterXml, fresh_ids_take_the_place_of_the_old_and_nothing_else_changes) {
    // The @ marks the id to be renewed. The variants write it plainly, then in single quotes with
    // spaces around the equals sign and after r:id, then behind an attribute whose name merely
    // ends in id, and last after a comment and a CDATA section that hold the same digits.
    const std::vector<std::string> lists{
        list({entry("@", "rId1"), entry("2147483700", "rId2")}),
        list({"<p:sldLayoutId r:id=\"rId1\"\n  id = '@'/>", entry("2147483700", "rId2")}),
        list({"<p:sldLayoutId xid=\"" + one + "\" r:id=\"rId1\" id=\"@\"></p:sldLayoutId>",
              entry("2147483700", "rId2")}),
        "<!-- id=\"" + one + "\" --><![CDATA[id=\"" + one + "\"]]>" +
            list({entry("@", "rId1"), entry("2147483700", "rId2")}),
    };
    for (const auto& written : lists) {
        IdPool pool(schema::first_master_id, schema::last_master_id);
        // This clash is the sole reason for a change, as both layouts are listed once and the
        // other id is free.
        pool.use(first_id + 1); // another master's
        auto xml = master(written);
        // Replaces the first @ in the document, so nothing before the marker may contain one.
        xml.replace(xml.find('@'), 1, one);
        auto change = sound_layout_list(xml, master_relationships(), pool);
        ASSERT_TRUE(change) << written;
        // A whole rewrite would go through the parser and could alter quotes or spacing, so this
        // must be a change of ids alone.
        ASSERT_FALSE(change->rewritten) << written;
        auto rewritten = opc::with_runs(xml, change->fresh_ids);
        auto ids = layout_ids(rewritten);
        ASSERT_EQ(ids.size(), 2u) << rewritten;
        EXPECT_NE(ids[0], first_id + 1);
        // Built from the same template with the new id at the marker, so a difference in any other
        // byte shows, including in the second id.
        auto expected = master(written);
        expected.replace(expected.find('@'), 1, std::to_string(ids[0]));
        EXPECT_EQ(rewritten, expected);
    }
}

TEST(MasterXml, made_layout_list_keeps_the_children_in_schema_order) {
    struct Case {
        std::string children, outline;
    };
    // The list belongs right after clrMap and before whatever follows it: txStyles, then timing
    // with txStyles absent, then nothing at all, where it becomes the last child.
    const std::vector<Case> cases{
        {"<p:cSld/><p:clrMap/><p:txStyles/>",
         "p:sldMaster(p:cSld p:clrMap p:sldLayoutIdLst(p:sldLayoutId p:sldLayoutId) p:txStyles)"},
        {"<p:cSld/><p:clrMap/><p:timing/><p:hf/>",
         "p:sldMaster(p:cSld p:clrMap p:sldLayoutIdLst(p:sldLayoutId p:sldLayoutId) p:timing "
         "p:hf)"},
        {"<p:cSld/><p:clrMap/>",
         "p:sldMaster(p:cSld p:clrMap p:sldLayoutIdLst(p:sldLayoutId p:sldLayoutId))"},
    };
    for (const auto& test : cases) {
        IdPool pool(schema::first_master_id, schema::last_master_id);
        // Only the p prefix is declared here, unlike in master(), so the rewriting has to bring in
        // the relationships namespace itself.
        auto xml = "<p:sldMaster xmlns:p=\"" + std::string(schema::pml_ns) + "\">" + test.children +
                   "</p:sldMaster>";
        auto rewritten = rewrite(xml, pool);
        ASSERT_TRUE(rewritten) << test.children;
        EXPECT_EQ(xml_outline(*rewritten), test.outline);
        // The relationships namespace the new entries use is declared.
        pugi::xml_document document;
        ASSERT_TRUE(opc::parse_xml(document, *rewritten));
        // Asks for some prefix bound to the namespace, without fixing which one.
        EXPECT_TRUE(opc::bound_prefix(document.document_element(), schema::rel_ns)) << *rewritten;
    }
}

TEST(MasterXml, layout_ids_reads_the_list_as_written) {
    struct Case {
        std::string name, xml;
        std::vector<unsigned long long> ids;
    };
    // The ids are expected in document order with repeats kept, since a clash inside one list
    // could not be seen otherwise. XML that does not parse gives an empty result, the same as a
    // master without a list.
    const std::vector<Case> cases{
        {"usual",
         master(list({entry(one, "rId1"), entry(two, "rId2")})),
         {first_id + 1, first_id + 2}},
        {"duplicates kept",
         master(list({entry(one, "rId1"), entry(one, "rId2")})),
         {first_id + 1, first_id + 1}},
        {"entry without id skipped",
         master(list({"<p:sldLayoutId r:id=\"rId1\"/>", entry(two, "rId2")})),
         {first_id + 2}},
        {"no list", master(""), {}},
        {"not well-formed", "<p:sldMaster", {}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(layout_ids(test.xml), test.ids) << test.name;
}

} // namespace
} // namespace hapchigi::pml
