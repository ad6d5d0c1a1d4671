/*
 * Answers questions about one opened input. The content types are parsed in the constructor, so an
 * input whose list is absent or malformed never becomes an object, while a part's relationships
 * are parsed at the first request and kept. That store is filled from a const method with no lock,
 * so calls to relationships() on one object must not overlap.
 */
#include "engine/opc/input_package.h"

#include "engine/opc/error.h"
#include "engine/opc/messages.h"
#include "engine/opc/relationships_cache.h"
#include "engine/opc/schema.h"
#include "engine/opc/xml_text.h"

namespace hapchigi::opc {
namespace {

ContentTypes read_content_types(const SourcePackage& package) {
    const auto* entry = package.find(PartName(schema::content_types_part));
    if (!entry)
        throw Error(ErrorKind::damaged, package.display_name(),
                    translate("no [Content_Types].xml"));
    auto bytes = package.read(*entry);
    auto types = ContentTypes::parse(bytes);
    if (!types)
        throw Error(ErrorKind::damaged, package.display_name(),
                    not_well_formed("[Content_Types].xml", bytes), entry->name);
    return std::move(*types);
}

} // namespace

// Relies on package_ being declared before content_types_, so that it is set when the list is read
// through it; the pointer must not be null.
InputPackage::InputPackage(std::unique_ptr<SourcePackage> package)
    : package_(std::move(package)), content_types_(read_content_types(*package_)) {}

bool InputPackage::contains(const PartName& part) const {
    return package_->find(part);
}

std::string InputPackage::read(const PartName& part) const {
    const auto* entry = package_->find(part);
    if (!entry)
        throw Error(ErrorKind::damaged, display_name(),
                    translate("part %1$s is missing", {part.str()}), part);
    return package_->read(*entry);
}

std::optional<std::string> InputPackage::content_type(const PartName& part) const {
    return content_types_.of(part);
}

Relationships InputPackage::relationships(const PartName& part) const {
    auto found = relationships_.find(part);
    // A read that throws stores nothing, so the next request tries again.
    if (found == relationships_.end())
        found = relationships_.emplace(part, read_relationships_of(part)).first;
    return found->second;
}

Relationships InputPackage::read_relationships_of(const PartName& part) const {
    auto rels = part.rels_name();
    const auto* entry = package_->find(rels);
    // Having no relationships part is ordinary: the result is an empty set, not an error.
    if (!entry)
        return {};
    auto relationships = RelationshipsCache::shared().read(*package_, *entry);
    if (!relationships)
        throw Error(ErrorKind::damaged, display_name(),
                    not_well_formed(rels.str(), package_->read(*entry)), rels);
    return std::move(*relationships);
}

// The pointer handed out is only good while the source package lives, even after release_package()
// passes it to another owner.
std::optional<RawOrigin> InputPackage::origin(const PartName& part) const {
    const auto* entry = package_->find(part);
    if (!entry)
        return std::nullopt;
    return RawOrigin{package_.get(), *entry};
}

} // namespace hapchigi::opc
