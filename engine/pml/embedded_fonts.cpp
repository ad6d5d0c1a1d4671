#include "engine/pml/embedded_fonts.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/related_parts.h"
#include "engine/pml/schema.h"

#include <algorithm>
#include <array>
#include <set>

namespace hapchigi::pml {
namespace {

using opc::local_name;

constexpr std::string_view font_rel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font";

void collect_typefaces(std::string_view xml, std::set<std::string>& faces) {
    constexpr std::string_view attribute = "typeface=\"";
    for (auto at = xml.find(attribute); at != std::string_view::npos;
         at = xml.find(attribute, at + 1)) {
        auto start = at + attribute.size();
        auto end = xml.find('"', start);
        if (end != std::string_view::npos)
            faces.emplace(xml.substr(start, end - start));
    }
}

// Typefaces named by the slides and by the layouts, masters and themes behind them.
std::set<std::string> typefaces_used(const opc::PackageView& package,
                                     const std::vector<opc::PartName>& slides) {
    std::set<std::string> faces;
    std::set<opc::PartName> seen;
    std::vector<opc::PartName> pending = slides;
    while (!pending.empty()) {
        auto part = pending.back();
        pending.pop_back();
        if (!seen.insert(part).second)
            continue;
        collect_typefaces(package.read(part), faces);
        for (const auto& relationship : package.relationships(part).items()) {
            const auto& type = relationship.type;
            if (type != schema::rel::slide_layout && type != schema::rel::slide_master &&
                type != schema::rel::theme)
                continue;
            if (auto target = opc::target_part(part, relationship);
                target && package.contains(*target))
                pending.push_back(*target);
        }
    }
    return faces;
}

} // namespace

void merge_embedded_fonts(Document& destination, const SourceDeck& source,
                          const opc::PartName& source_presentation,
                          const std::vector<opc::PartName>& slides) {
    pugi::xml_document source_xml;
    opc::parse_part(source_xml, source, source_presentation, source.display_name());
    auto offered = opc::child_element(source_xml.document_element(), "embeddedFontLst");
    if (!offered)
        return;
    auto& model = destination.model;
    auto editor = model.edit_xml(destination.presentation);
    auto root = editor.root();
    auto list = opc::child_element(root, "embeddedFontLst");
    std::set<std::string> present;
    for (auto font : list.children())
        present.emplace(opc::child_element(font, "font").attribute("typeface").value());
    auto wanted = typefaces_used(model, slides);
    auto source_relationships = source.relationships(source_presentation);
    auto source_prefix = opc::namespace_prefix(source_xml.document_element(), schema::rel_ns, "r");
    auto prefix = opc::namespace_prefix(root, schema::rel_ns, "r");
    for (auto font : offered.children()) {
        std::string face = opc::child_element(font, "font").attribute("typeface").value();
        if (!wanted.contains(face) || present.contains(face))
            continue;
        if (!list) {
            auto before =
                opc::next_in_order(root, "embeddedFontLst", schema::presentation_children);
            auto name = opc::sibling_name(root, "embeddedFontLst");
            list = before ? editor.insert_child_before(root, name, before)
                          : editor.append_child(root, name);
        }
        auto copy = editor.append_copy(list, font);
        for (auto style = copy.first_child(), next = style.next_sibling(); style;
             style = next, next = next.next_sibling()) {
            if (local_name(style.name()) == "font")
                continue;
            auto id = style.attribute((source_prefix + "id").c_str());
            const auto* relationship = id ? source_relationships.find(id.value()) : nullptr;
            auto part = opc::target_part(source_presentation, relationship);
            if (!part || !source.contains(*part)) {
                copy.remove_child(style);
                continue;
            }
            auto name = model.free_name(*part);
            model.put_copy(name, *source.origin(*part));
            model.set_content_type(name,
                                   source.content_type(*part).value_or("application/x-fontdata"));
            style.remove_attribute(id);
            style.append_attribute((prefix + "id").c_str()) =
                model
                    .add_relationship(destination.presentation, std::string(font_rel),
                                      destination.presentation.relative_target(name))
                    .c_str();
        }
        present.insert(face);
    }
}

} // namespace hapchigi::pml
