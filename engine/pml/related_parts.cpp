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
        auto target = from.resolve(relationship.target);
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

void adopt_namespaces(pugi::xml_node into, pugi::xml_node from) {
    for (auto attribute : from.attributes()) {
        std::string_view name = attribute.name();
        if ((name.starts_with("xmlns:") || name == "xmlns") && !into.attribute(attribute.name()))
            into.append_attribute(attribute.name()) = attribute.value();
    }
}

pugi::xml_node child_element(pugi::xml_node parent, std::string_view local) {
    for (auto node : parent.children()) {
        if (node.type() == pugi::node_element && opc::local_name(node.name()) == local)
            return node;
    }
    return {};
}

std::string namespace_prefix(pugi::xml_node root, std::string_view uri,
                             std::string_view preferred) {
    for (auto attribute : root.attributes()) {
        std::string_view name = attribute.name();
        if (name.starts_with("xmlns:") && uri == attribute.value())
            return std::string(name.substr(6)) + ":";
    }
    root.append_attribute(("xmlns:" + std::string(preferred)).c_str()) = std::string(uri).c_str();
    return std::string(preferred) + ":";
}

std::string sibling_name(pugi::xml_node parent, std::string_view local) {
    std::string_view name = parent.name();
    auto colon = name.find(':');
    return std::string(colon == std::string_view::npos ? "" : name.substr(0, colon + 1)) +
           std::string(local);
}

} // namespace hapchigi::pml
