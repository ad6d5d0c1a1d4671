#include "engine/pml/source_deck.h"

#include "engine/opc/error.h"

namespace hapchigi::pml {
namespace {

const opc::PartName content_types_part(opc::ContentTypes::part);

opc::ContentTypes read_content_types(const opc::SourcePackage& package) {
    const auto* entry = package.find(content_types_part);
    if (!entry)
        throw opc::Error(opc::ErrorKind::damaged, package.path(), "no [Content_Types].xml");
    auto types = opc::ContentTypes::parse(package.read(*entry));
    if (!types)
        throw opc::Error(opc::ErrorKind::damaged, package.path(),
                         "[Content_Types].xml is not well-formed");
    return std::move(*types);
}

} // namespace

opc::Relationships read_relationships(const PackageView& package, const opc::PartName& part,
                                      const std::filesystem::path& file) {
    auto rels = part.rels_name();
    if (!package.contains(rels))
        return {};
    auto parsed = opc::Relationships::parse(package.read(rels));
    if (!parsed)
        throw opc::Error(opc::ErrorKind::damaged, file, rels.str() + " is not well-formed");
    return std::move(*parsed);
}

SourceDeck::SourceDeck(std::unique_ptr<opc::SourcePackage> package)
    : package_(std::move(package)), content_types_(read_content_types(*package_)) {}

std::vector<DanglingRelationship> SourceDeck::dangling_relationships() const {
    std::vector<DanglingRelationship> dangling;
    for (const auto& entry : package_->entries()) {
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
                throw opc::Error(opc::ErrorKind::damaged, path(),
                                 entry.name.str() + " points at a missing part (" +
                                     relationship.target + ")");
            dangling.push_back({*owner, relationship});
        }
    }
    return dangling;
}

bool SourceDeck::contains(const opc::PartName& part) const {
    return package_->find(part);
}

std::string SourceDeck::read(const opc::PartName& part) const {
    const auto* entry = package_->find(part);
    if (!entry)
        throw opc::Error(opc::ErrorKind::damaged, path(), "part " + part.str() + " is missing");
    return package_->read(*entry);
}

std::optional<std::string> SourceDeck::content_type(const opc::PartName& part) const {
    return content_types_.of(part);
}

opc::Relationships SourceDeck::relationships(const opc::PartName& part) const {
    auto found = relationships_.find(part.key());
    if (found == relationships_.end()) {
        auto relationships = read_relationships(*this, part, path());
        // A layout that lost its link to its master, as office suites mend it: linked to the
        // master that lists it, so that it is taken into the output as one of that family.
        if (content_type(part) == schema::content_type::slide_layout &&
            !relationships.has_type(schema::rel::slide_master)) {
            if (auto master = master_listing(part))
                relationships.add(std::string(schema::rel::slide_master),
                                  part.relative_target(*master));
        }
        found = relationships_.emplace(part.key(), std::move(relationships)).first;
    }
    return found->second;
}

std::optional<opc::PartName> SourceDeck::master_listing(const opc::PartName& layout) const {
    for (const auto& entry : package_->entries()) {
        if (content_type(entry.name) != schema::content_type::slide_master)
            continue;
        for (const auto& relationship : relationships(entry.name).items())
            if (relationship.type == schema::rel::slide_layout &&
                opc::target_part(entry.name, relationship) == layout)
                return entry.name;
    }
    return std::nullopt;
}

std::optional<RawOrigin> SourceDeck::origin(const opc::PartName& part) const {
    const auto* entry = package_->find(part);
    if (!entry)
        return std::nullopt;
    return RawOrigin{package_.get(), entry};
}

} // namespace hapchigi::pml
