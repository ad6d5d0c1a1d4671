/*
 * Follows relationships from one part of a package to another, and turns XML that fails to parse
 * into a "damaged" error that names the file and the part. linked_part() fetches a part's
 * relationships from the package and leaves the search to first_linked(), which goes by list
 * order. Absence is an ordinary result, an empty list or no value, while malformed XML throws.
 */
#include "engine/opc/package_view.h"

#include "engine/opc/error.h"
#include "engine/opc/xml_text.h"

namespace hapchigi::opc {

Relationships read_relationships(const PackageView& package, const PartName& part,
                                 const std::filesystem::path& file) {
    auto rels = part.rels_name();
    if (!package.contains(rels))
        return {};
    auto bytes = package.read(rels);
    auto parsed = Relationships::parse(bytes);
    if (!parsed)
        throw Error(ErrorKind::damaged, file, not_well_formed(rels.str(), bytes), rels);
    return std::move(*parsed);
}

std::optional<PartName> first_linked(const PackageView& package, const PartName& from,
                                     const Relationships& relationships, std::string_view type) {
    for (const auto& relationship : relationships.items()) {
        if (relationship.type != type)
            continue;
        auto target = target_part(from, relationship);
        // An external target, or one the package does not hold, is passed over, so a later
        // relationship of the same type can still be found.
        if (target && package.contains(*target))
            return target;
    }
    return std::nullopt;
}

std::optional<PartName> linked_part(const PackageView& package, const PartName& from,
                                    std::string_view type) {
    return first_linked(package, from, package.relationships(from), type);
}

void parse_part(pugi::xml_document& document, const PackageView& package, const PartName& part,
                const std::filesystem::path& file) {
    if (auto parsed = parse_xml(document, package.read(part)); !parsed)
        throw Error(ErrorKind::damaged, file, not_well_formed(part.str(), parsed), part);
}

} // namespace hapchigi::opc
