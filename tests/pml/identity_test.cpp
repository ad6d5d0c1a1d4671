/*
 * Builds small template packages in memory, alters the second of a pair, and checks whether
 * family_identity() gives equal or different identities for the master and its two layouts. Part
 * names, relationship ids and the order of relationships must not count; text, list order, part
 * bytes, content types and link targets must. The last test writes zip files holding two entries
 * of equal length and CRC-32, and checks that IdentityCache separates them by their bytes and by
 * context.
 */
#include "engine/opc/source_package.h"
#include "engine/pml/identity.h"
#include "engine/pml/schema.h"
#include "tests/support/deck_builder.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace hapchigi::pml {
namespace {

using opc::PartName;

// Parts and relationships held in memory, as a package reader would give them.
class MemoryPackage : public opc::PackageView {
public:
    // A second put under the same key replaces the type and bytes of the first.
    void put(const std::string& name, const std::string& type, const std::string& bytes) {
        parts_[PartName(name).key()] = {type, bytes};
    }
    void relate(const std::string& source, const std::string& id, std::string_view type,
                const std::string& target, bool external = false) {
        // An internal target is stored relative to its source, so moving a part can change the
        // stored text though it leads to the same content. An external target is kept exactly as
        // given.
        auto to = external ? target : PartName(source).relative_target(PartName(target));
        // The first relationship of a source creates its set here; a source that has none is
        // answered with an empty set by relationships().
        relationships_[PartName(source).key()].add_with_id({id, std::string(type), to, external});
    }

    bool contains(const PartName& part) const override { return parts_.contains(part.key()); }
    // Throws std::out_of_range for an absent part, while content_type() answers none; a caller
    // that may meet a missing part has to ask first.
    std::string read(const PartName& part) const override { return parts_.at(part.key()).second; }
    std::optional<std::string> content_type(const PartName& part) const override {
        auto found = parts_.find(part.key());
        return found == parts_.end() ? std::nullopt : std::optional(found->second.first);
    }
    opc::Relationships relationships(const PartName& part) const override {
        auto found = relationships_.find(part.key());
        return found == relationships_.end() ? opc::Relationships() : found->second;
    }
    // Parts held in memory have no zip entry behind them to point at.
    std::optional<opc::RawOrigin> origin(const PartName&) const override { return std::nullopt; }

private:
    std::map<std::string, std::pair<std::string, std::string>> parts_; // type, bytes
    std::map<std::string, opc::Relationships> relationships_;
};

// A master with a title and a blank layout, a background picture the blank layout shows too,
// a theme and a link; every name and id can be changed without changing what it holds.
struct Template {
    std::string master = "/ppt/slideMasters/slideMaster1.xml";
    std::string title = "/ppt/slideLayouts/slideLayout1.xml";
    std::string blank = "/ppt/slideLayouts/slideLayout2.xml";
    std::string picture = "/ppt/media/image1.png";
    std::string theme = "/ppt/theme/theme1.xml";
    // The master's relationship ids: title, blank, picture, theme, link.
    std::array<std::string, 5> ids{"rId1", "rId2", "rId3", "rId4", "rId5"};
    // Turns round only the order in which the master's relationships are added; the order of the
    // layout list is set apart from it by the next flag.
    bool relationships_reversed = false;
    bool title_listed_first = true;
    std::string text = "Click to edit";
    std::string blank_name = "Blank";
    // The hex escape ends at the P, which is no hex digit, so the first byte is 0x89.
    std::string picture_bytes = "\x89PNG one";
    std::string picture_type = "image/png";
    // Applies to the master's relationship alone. The blank layout relates the picture as an image
    // whatever is set here, which is why changing this leaves that layout's identity as it was.
    std::string_view picture_relationship = schema::rel::image;
    bool picture_present = true;
    std::string theme_bytes = "<a:theme name=\"Office\"/>";
    std::string link = "https://example.com/";
};

// The a prefix is bound to a placeholder namespace so that the a: elements in the parts are
// well-formed under namespaces.
const std::string namespaces = "xmlns:p=\"" + std::string(schema::pml_ns) + "\" xmlns:r=\"" +
                               std::string(schema::rel_ns) + "\" xmlns:a=\"urn:a\"";

// Writes the five relationship ids both into the master's XML and into its relationships, so the
// two agree for whatever ids the template holds. The layouts have their own fixed ids, which
// changing the array does not touch.
MemoryPackage package_of(const Template& t) {
    MemoryPackage package;
    auto layout_entry = [&](const std::string& id, const std::string& relationship) {
        return "<p:sldLayoutId id=\"" + id + "\" r:id=\"" + relationship + "\"/>";
    };
    // The numeric ids stay in their places and only the relationship ids trade sides: 2147483649
    // goes with the title layout when it is listed first and with the blank layout otherwise.
    auto listed = t.title_listed_first
                      ? layout_entry("2147483649", t.ids[0]) + layout_entry("2147483650", t.ids[1])
                      : layout_entry("2147483649", t.ids[1]) + layout_entry("2147483650", t.ids[0]);
    package.put(t.master, std::string(schema::content_type::slide_master),
                "<p:sldMaster " + namespaces + "><p:cSld><p:bg><a:blip r:embed=\"" + t.ids[2] +
                    "\"/></p:bg><a:t>" + t.text + "</a:t><a:hlinkClick r:id=\"" + t.ids[4] +
                    "\"/></p:cSld><p:sldLayoutIdLst>" + listed +
                    "</p:sldLayoutIdLst></p:sldMaster>");
    // Kept as calls rather than made at once, so that their order can be reversed while each id
    // still leads to the same target.
    std::vector<std::function<void()>> relations{
        [&] { package.relate(t.master, t.ids[0], schema::rel::slide_layout, t.title); },
        [&] { package.relate(t.master, t.ids[1], schema::rel::slide_layout, t.blank); },
        [&] { package.relate(t.master, t.ids[2], t.picture_relationship, t.picture); },
        [&] { package.relate(t.master, t.ids[3], schema::rel::theme, t.theme); },
        [&] { package.relate(t.master, t.ids[4], schema::rel::base, t.link, true); },
    };
    if (t.relationships_reversed)
        std::reverse(relations.begin(), relations.end());
    for (const auto& relate : relations)
        relate();
    package.put(t.title, std::string(schema::content_type::slide_layout),
                "<p:sldLayout " + namespaces + "><p:cSld name=\"Title\"/></p:sldLayout>");
    package.relate(t.title, "rId1", schema::rel::slide_master, t.master);
    package.put(t.blank, std::string(schema::content_type::slide_layout),
                "<p:sldLayout " + namespaces + "><p:cSld name=\"" + t.blank_name +
                    "\"><a:blip r:embed=\"rId2\"/></p:cSld></p:sldLayout>");
    package.relate(t.blank, "rId1", schema::rel::slide_master, t.master);
    package.relate(t.blank, "rId2", schema::rel::image, t.picture);
    package.put(t.theme, std::string(schema::content_type::theme), t.theme_bytes);
    // Without the part, the relationships of the master and the blank layout still name it, which
    // gives two references that lead nowhere.
    if (t.picture_present)
        package.put(t.picture, t.picture_type, t.picture_bytes);
    return package;
}

struct IdentityCase {
    std::string name;
    std::function<void(Template&)> change; // of the second template
    bool same_master, same_title, same_blank;
    // Comes last and has a default, so a case that needs no common change can leave it out. It
    // runs before the other change, which then starts from the shared state.
    std::function<void(Template&)> shared = [](Template&) {}; // made to both first
};

void PrintTo(const IdentityCase& test, std::ostream* out) {
    *out << test.name;
}

class FamilyIdentityOf : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(FamilyIdentityOf, tells_templates_apart_by_content_alone) {
    const auto& test = GetParam();
    Template first, second;
    test.shared(first);
    test.shared(second);
    test.change(second);
    auto one = family_identity(package_of(first), PartName(first.master));
    auto other = family_identity(package_of(second), PartName(second.master));
    // Both layouts have to be listed for the comparisons below to mean anything.
    ASSERT_EQ(one.layouts.size(), 2u);
    ASSERT_EQ(other.layouts.size(), 2u);
    auto layout = [](const FamilyIdentity& family, const std::string& name) {
        auto found = family.layouts.find(PartName(name).key());
        // A missing layout reads as a plain word. If both were missing from the first family they
        // would read alike, and the check that title and blank differ would fail.
        return found == family.layouts.end() ? "not listed" : found->second;
    };
    EXPECT_EQ(one.master == other.master, test.same_master);
    // Each side is looked up under its own template's names, as the second may have been renamed.
    EXPECT_EQ(layout(one, first.title) == layout(other, second.title), test.same_title);
    EXPECT_EQ(layout(one, first.blank) == layout(other, second.blank), test.same_blank);
    EXPECT_NE(layout(one, first.title), layout(one, first.blank));
    // The same package gives the same identity every time.
    EXPECT_EQ(family_identity(package_of(first), PartName(first.master)).master, one.master);
}

// The blank layout takes the name the title layout has in the unchanged template, so an identity
// that leaned on part names would confuse the two.
auto renamed(Template& t) {
    t.master = "/ppt/slideMasters/slideMaster4.xml";
    t.title = "/ppt/slideLayouts/slideLayout7.xml";
    t.blank = "/ppt/slideLayouts/slideLayout1.xml";
    t.picture = "/ppt/media/image9.png";
    t.theme = "/ppt/theme/theme3.xml";
}

// The new ids overlap the old ones with other meanings: rId1 named the title layout and now names
// the picture. rId12 also begins with rId1, so exchanging ids as bare pieces of text would spoil
// it.
auto renumbered(Template& t) {
    t.ids = {"rId5", "rId12", "rId1", "rId2", "rId3"};
}

// The title layout is expected to stay the same in every case, even where its master differs, so
// its relationship back to the master must not feed its identity. The other way round it does
// count: a changed blank layout changes the master. A changed picture reaches the master and the
// blank layout, which both show it, but not the title layout.
INSTANTIATE_TEST_SUITE_P(
    Cases, FamilyIdentityOf,
    ::testing::Values(
        IdentityCase{"unchanged", [](auto&) {}, true, true, true},
        IdentityCase{"parts_renamed", renamed, true, true, true},
        IdentityCase{"relationship_ids_renumbered", renumbered, true, true, true},
        IdentityCase{"relationships_written_in_another_order",
                     [](auto& t) { t.relationships_reversed = true; }, true, true, true},
        // An apostrophe or quote in text is no attribute delimiter: the ids after it are
        // still seen as ids.
        IdentityCase{"renumbered_after_an_apostrophe_in_text", renumbered, true, true, true,
                     [](auto& t) { t.text = "Presenter's name"; }},
        IdentityCase{"renumbered_after_a_quote_in_text", renumbered, true, true, true,
                     [](auto& t) { t.text = "Say \"cheese"; }},
        // Misread the same way, the same ids naming other parts would go unseen.
        IdentityCase{"layouts_swapped_under_the_same_ids_after_an_apostrophe",
                     [](auto& t) {
                         // The flag lists ids[1] before ids[0], and the swap makes those rId1 and
                         // rId2, so the master's XML comes out byte for byte as in the first
                         // template. Yet rId1 now leads to the blank layout. Only following the
                         // ids to their parts shows the difference.
                         t.title_listed_first = false;
                         std::swap(t.ids[0], t.ids[1]);
                     },
                     false, true, true, [](auto& t) { t.text = "Presenter's name"; }},
        IdentityCase{"master_text_differs", [](auto& t) { t.text = "Click here"; }, false, true,
                     true},
        IdentityCase{"layouts_listed_the_other_way_round",
                     [](auto& t) { t.title_listed_first = false; }, false, true, true},
        IdentityCase{"a_layout_differs", [](auto& t) { t.blank_name = "Empty"; }, false, true,
                     false},
        IdentityCase{"theme_differs", [](auto& t) { t.theme_bytes = "<a:theme name=\"Other\"/>"; },
                     false, true, true},
        IdentityCase{"picture_bytes_differ", [](auto& t) { t.picture_bytes = "\x89PNG two"; },
                     false, true, false},
        IdentityCase{"same_picture_bytes_of_another_type",
                     [](auto& t) { t.picture_type = "image/jpeg"; }, false, true, false},
        IdentityCase{"picture_missing", [](auto& t) { t.picture_present = false; }, false, true,
                     false},
        IdentityCase{"picture_related_as_media",
                     [](auto& t) { t.picture_relationship = schema::rel::media; }, false, true,
                     true},
        IdentityCase{"link_leads_elsewhere", [](auto& t) { t.link = "https://example.org/"; },
                     false, true, true},
        IdentityCase{"renamed_and_renumbered_with_another_theme",
                     [](auto& t) {
                         // Renaming and renumbering are shown to be neutral by cases of their own,
                         // so the other theme must be what sets these masters apart.
                         renamed(t);
                         renumbered(t);
                         t.theme_bytes = "<a:theme name=\"Other\"/>";
                     },
                     false, true, true}),
    [](const auto& info) { return info.param.name; });

// The bitwise form of the CRC-32 that zip entries carry, with the lowest bit handled first. It
// starts from all ones and inverts the result, so empty input gives 0.
std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    // Taken as unsigned, since a byte of 0x80 or more in a signed char would be sign-extended and
    // disturb the upper 24 bits of the checksum.
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

// Two byte strings of the same length and CRC-32: an entry's header cannot tell them apart.
std::pair<std::string, std::string> same_checksum() {
    // Eight bytes each, well mixed (splitmix64): among some 80,000 two share a checksum.
    std::unordered_map<std::uint32_t, std::string> seen;
    // There is no end condition: the loop leaves by the return once a pair turns up. The state
    // starts from zero, so repeated runs on one machine find the same pair.
    for (std::uint64_t state = 0;;) {
        // Advances the state first and then copies it; the mixing below works on the copy and
        // leaves the sequence alone.
        std::uint64_t mixed = state += 0x9E3779B97F4A7C15;
        mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EB;
        mixed ^= mixed >> 31;
        std::string bytes(reinterpret_cast<const char*>(&mixed), sizeof mixed);
        // On a checksum already present, emplace() keeps the stored string, so place leads to the
        // earlier one and not to the bytes just made.
        auto [place, added] = seen.emplace(crc32(bytes), bytes);
        // Equal bytes have equal checksums as well, and would be no lookalike.
        if (!added && place->second != bytes)
            return {place->second, bytes};
    }
}

// What was worked out from an entry is found again for the same bytes wherever they lie, and
// not for bytes under the same header, nor in another context.
TEST(IdentityCache, finds_the_same_bytes_anywhere_and_no_others) {
    auto [bytes, lookalike] = same_checksum();
    ASSERT_EQ(crc32(bytes), crc32(lookalike));
    testing::ScratchDir dir;
    // The extra entry in front pushes x.png to a later offset than it has in b.zip.
    testing::write_zip(dir / "a.zip", {{"a.png", "what lies before"}, {"x.png", bytes}});
    testing::write_zip(dir / "b.zip", {{"x.png", bytes}});
    testing::write_zip(dir / "c.zip", {{"x.png", lookalike}});
    // The origins below hold pointers to these packages, so the packages have to outlive them.
    opc::SourcePackage a(dir / "a.zip"), b(dir / "b.zip"), c(dir / "c.zip");
    auto origin = [](const opc::SourcePackage& package) {
        return opc::RawOrigin{&package, *package.find(PartName("/x.png"))};
    };
    // These two checks secure the setting: the same bytes must lie at different offsets, and
    // different bytes under equal header keys. Otherwise the lookups below could succeed or fail
    // for the wrong reason.
    ASSERT_NE(origin(a).entry.data_offset, origin(b).entry.data_offset);
    ASSERT_EQ(opc::header_key(origin(b).entry), opc::header_key(origin(c).entry));

    IdentityCache cache;
    cache.add("context", origin(a), "worked out");
    EXPECT_EQ(cache.find("context", origin(b)), "worked out");
    // Header key and context both match here, so only a comparison of the bytes can turn this one
    // down.
    EXPECT_EQ(cache.find("context", origin(c)), std::nullopt);
    EXPECT_EQ(cache.find("another context", origin(b)), std::nullopt);
    // Both values now stand under one context and one header key; the second must neither replace
    // the first nor be hidden by it.
    cache.add("context", origin(c), "worked out for the lookalike");
    EXPECT_EQ(cache.find("context", origin(c)), "worked out for the lookalike");
    EXPECT_EQ(cache.find("context", origin(b)), "worked out");
}

} // namespace
} // namespace hapchigi::pml
