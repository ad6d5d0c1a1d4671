#include "engine/pml/source_deck.h"

#include "engine/opc/error.h"
#include "engine/pml/error.h"

namespace hapchigi::pml {

std::vector<DanglingRelationship> SourceDeck::dangling_relationships() const {
    std::vector<DanglingRelationship> dangling;
    for (const auto& entry : package().entries()) {
        auto owner = entry.name.rels_source();
        if (!owner)
            continue;
        for (const auto& relationship : relationships(*owner).items()) {
            if (relationship.external || relationship.target.starts_with("#"))
                continue;
            auto target = opc::target_part(*owner, relationship);
            if (target && contains(*target))
                continue;
            if (missing_target(relationship.type) == MissingTarget::refuse)
                throw damaged_input(display_name(), entry.name,
                                    entry.name.str() + " points at a missing part (" +
                                        relationship.target + ")");
            dangling.push_back({*owner, relationship});
        }
    }
    return dangling;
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
            mended_.insert(part.key());
        }
    }
    return relationships;
}

bool SourceDeck::relationships_as_written(const opc::PartName& part) const {
    relationships(part); // reads them, and so mends them, once
    return !mended_.contains(part.key());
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
