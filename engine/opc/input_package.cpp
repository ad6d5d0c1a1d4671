#include "engine/opc/input_package.h"

#include "engine/opc/error.h"
#include "engine/opc/schema.h"

namespace hapchigi::opc {
namespace {

ContentTypes read_content_types(const SourcePackage& package) {
    const auto* entry = package.find(PartName(schema::content_types_part));
    if (!entry)
        throw Error(ErrorKind::damaged, package.path(), "no [Content_Types].xml");
    auto types = ContentTypes::parse(package.read(*entry));
    if (!types)
        throw Error(ErrorKind::damaged, package.path(), "[Content_Types].xml is not well-formed");
    return std::move(*types);
}

} // namespace

InputPackage::InputPackage(std::unique_ptr<SourcePackage> package)
    : package_(std::move(package)), content_types_(read_content_types(*package_)) {}

bool InputPackage::contains(const PartName& part) const {
    return package_->find(part);
}

std::string InputPackage::read(const PartName& part) const {
    const auto* entry = package_->find(part);
    if (!entry)
        throw Error(ErrorKind::damaged, path(), "part " + part.str() + " is missing");
    return package_->read(*entry);
}

std::optional<std::string> InputPackage::content_type(const PartName& part) const {
    return content_types_.of(part);
}

Relationships InputPackage::relationships(const PartName& part) const {
    auto found = relationships_.find(part.key());
    if (found == relationships_.end())
        found = relationships_.emplace(part.key(), read_relationships_of(part)).first;
    return found->second;
}

Relationships InputPackage::read_relationships_of(const PartName& part) const {
    return read_relationships(*this, part, path());
}

std::optional<RawOrigin> InputPackage::origin(const PartName& part) const {
    const auto* entry = package_->find(part);
    if (!entry)
        return std::nullopt;
    return RawOrigin{package_.get(), entry};
}

} // namespace hapchigi::opc
