/*
 * Returns the part of a given type that the presentation links to, and creates, types and links
 * one only when there is none.
 */
#include "engine/pml/related_parts.h"

namespace hapchigi::pml {

opc::PartName presentation_part(Document& document, std::string_view type,
                                const opc::PartName& like, const std::string& content_type,
                                std::string_view empty_xml) {
    auto& model = document.model;
    if (auto existing = opc::linked_part(model, document.presentation, type))
        return *existing;
    // `like` itself is used while it is free; free_name() is needed only when it is taken.
    auto name = model.contains(like) ? model.free_name(like) : like;
    model.put(name, std::string(empty_xml));
    model.set_content_type(name, content_type);
    model.add_relationship(document.presentation, std::string(type),
                           document.presentation.relative_target(name));
    return name;
}

} // namespace hapchigi::pml
