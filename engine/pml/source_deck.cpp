#include "engine/pml/source_deck.h"

#include "engine/opc/error.h"
#include "engine/opc/xml_soundness.h"
#include "engine/pml/error.h"
#include "engine/pml/messages.h"

#include <algorithm>
#include <array>

namespace hapchigi::pml {
namespace {

// The relationships that make up a deck's structure, and the kind of part each must name; the
// targets of the others may be of many kinds.
struct StructuralTarget {
    std::string_view relationship_type;
    const char* kind; // for the catalogue
    std::string_view content_type;
};

const StructuralTarget* structural_target(std::string_view type) {
    namespace rel = schema::rel;
    namespace content = schema::content_type;
    static constexpr std::array<StructuralTarget, 6> targets{{
        {rel::slide, N_("slide"), content::slide},
        {rel::slide_layout, N_("slide layout"), content::slide_layout},
        {rel::slide_master, N_("slide master"), content::slide_master},
        {rel::notes_slide, N_("notes slide"), content::notes_slide},
        {rel::notes_master, N_("notes master"), content::notes_master},
        {rel::theme, N_("theme"), content::theme},
    }};
    auto found = std::ranges::find(targets, type, &StructuralTarget::relationship_type);
    return found == targets.end() ? nullptr : &*found;
}

} // namespace

const std::vector<DanglingRelationship>& SourceDeck::dangling_relationships() const {
    if (dangling_)
        return *dangling_;
    std::vector<DanglingRelationship> dangling;
    for (const auto& entry : package().entries()) {
        auto owner = entry.name.rels_source();
        if (!owner)
            continue;
        for (const auto& relationship : relationships(*owner).items()) {
            if (relationship.external || relationship.target.starts_with("#"))
                continue;
            auto target = opc::target_part(*owner, relationship);
            if (target && contains(*target) && !unreadable_custom_data(relationship, *target)) {
                refuse_confused(entry.name, relationship, *target);
                continue;
            }
            if (missing_target(relationship.type) == MissingTarget::refuse)
                throw damaged_input(display_name(), entry.name,
                                    translate("%1$s points at a missing part (%2$s)",
                                              {entry.name.str(), relationship.target}));
            dangling.push_back({*owner, relationship});
        }
    }
    return dangling_.emplace(std::move(dangling));
}

bool SourceDeck::unreadable_custom_data(const opc::Relationship& relationship,
                                        const opc::PartName& target) const {
    if (relationship.type != schema::rel::custom_xml)
        return false;
    if (!left_out_.contains(target.key()) && !opc::xml_fault(read(target)))
        return false;
    left_out_.emplace(target.key(), target.str());
    return true;
}

const Outline& SourceDeck::outline(const std::filesystem::path& file) const {
    if (!outline_)
        outline_ = read_outline(*this, file);
    return *outline_;
}

const SlideScan& SourceDeck::scan(const opc::PartName& slide) const {
    auto found = scans_.find(slide);
    if (found == scans_.end())
        found = scans_.emplace(slide, scan_slide(read(slide))).first;
    return found->second;
}

void SourceDeck::read_ahead(const std::filesystem::path& file) const try {
    for (const auto& slide : outline(file).slides)
        scan(slide);
} catch (const std::exception&) {
}

std::vector<std::string> SourceDeck::notes() const {
    std::vector<std::string> notes;
    for (const auto& [key, part] : left_out_)
        notes.push_back(translate("%1$s: custom data that is not XML was left out (%2$s)",
                                  {display_name().string(), part}));
    return notes;
}

// A layout where a master belongs, a slide that is its own layout: the merge would follow it
// as what its relationship says it is, and write a package no office suite opens.
void SourceDeck::refuse_confused(const opc::PartName& relationships_part,
                                 const opc::Relationship& relationship,
                                 const opc::PartName& target) const {
    auto expected = structural_target(relationship.type);
    if (!expected || content_type(target) == expected->content_type)
        return;
    throw damaged_input(
        display_name(), relationships_part,
        translate("%1$s names %2$s as a %3$s, which it is not",
                  {relationships_part.str(), target.str(), translate(expected->kind)}));
}

opc::Relationships SourceDeck::read_relationships_of(const opc::PartName& part) const {
    auto relationships = InputPackage::read_relationships_of(part);
    // A layout that lost its link to its master, as office suites mend it: linked to the master
    // that lists it, so that it is taken into the output as one of that family.
    if (content_type(part) == schema::content_type::slide_layout &&
        !relationships.has_type(schema::rel::slide_master)) {
        if (auto master = master_listing(part)) {
            relationships.add(std::string(schema::rel::slide_master),
                              part.relative_target(*master));
            mended_.insert(part);
        }
    }
    return relationships;
}

bool SourceDeck::relationships_as_written(const opc::PartName& part) const {
    relationships(part); // reads them, and so mends them, once
    return !mended_.contains(part);
}

std::optional<opc::PartName> SourceDeck::master_listing(const opc::PartName& layout) const {
    for (const auto& entry : package().entries()) {
        if (content_type(entry.name) != schema::content_type::slide_master)
            continue;
        for (const auto& relationship : relationships(entry.name).items())
            if (relationship.type == schema::rel::slide_layout &&
                opc::target_part(entry.name, relationship) == layout)
                return entry.name;
    }
    return std::nullopt;
}

} // namespace hapchigi::pml
