#include "engine/pml/related_parts.h"

#include "engine/opc/error.h"
#include "engine/opc/xml_text.h"

namespace hapchigi::pml {

namespace {

std::optional<opc::PartName> first_present(const PackageView& package, const opc::PartName& from,
                                           const opc::Relationships& relationships,
                                           std::string_view type) {
    for (const auto& relationship : relationships.items()) {
        if (relationship.type != type || relationship.external)
            continue;
        auto target = opc::target_part(from, relationship);
        if (target && package.contains(*target))
            return target;
    }
    return std::nullopt;
}

} // namespace

std::optional<opc::PartName> linked_part(const PackageView& package, const opc::PartName& from,
                                         std::string_view type) {
    return first_present(package, from, package.relationships(from), type);
}

std::optional<opc::PartName> linked_part(PackageModel& model, const opc::PartName& from,
                                         std::string_view type) {
    return first_present(model, from, model.live_relationships(from), type);
}

void parse_part(pugi::xml_document& document, const PackageView& package, const opc::PartName& part,
                const std::filesystem::path& file) {
    if (!opc::parse_xml(document, package.read(part)))
        throw opc::Error(opc::ErrorKind::damaged, file, part.str() + " is not well-formed");
}

opc::PartName presentation_part(Document& document, std::string_view type,
                                const opc::PartName& like, const std::string& content_type,
                                std::string_view empty_xml) {
    if (auto existing = linked_part(document.model, document.presentation, type))
        return *existing;
    auto& model = document.model;
    auto name = model.contains(like) ? model.free_name(like) : like;
    model.put(name, std::string(empty_xml));
    model.set_content_type(name, content_type);
    model.add_relationship(document.presentation, std::string(type),
                           document.presentation.relative_target(name));
    return name;
}

} // namespace hapchigi::pml
