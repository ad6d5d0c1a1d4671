/*
 * Copies embedded fonts from a source deck into the destination's presentation part, limited to
 * typefaces the imported slides reach and the destination lacks. The wanted faces are gathered by
 * walking the destination package from those slides, so they must be in it before the merge
 * starts. Each chosen font element is then copied into the destination's list, and its styles are
 * pointed at copies of the font data under the destination's own relationships.
 */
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

// Scans the text without parsing it, so the attribute counts on whatever element it stands:
// typeface="Arial" adds Arial. A value with no closing quote is passed over.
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
        // Masters and layouts point at each other; without this check the walk would go round them
        // forever.
        if (!seen.insert(part).second)
            continue;
        collect_typefaces(package.read(part), faces);
        for (const auto& relationship : package.relationships(part).items()) {
            const auto& type = relationship.type;
            // A master leads to all its layouts, so faces named by layouts the slides don't use
            // count as well.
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

std::string typeface_of(pugi::xml_node font) {
    return opc::child_element(font, "font").attribute("typeface").value();
}

// Placed where the schema orders the presentation part's children.
pugi::xml_node make_font_list(opc::XmlEditor& editor) {
    auto root = editor.root();
    auto before = opc::next_in_order(root, "embeddedFontLst", schema::presentation_children);
    auto name = opc::sibling_name(root, "embeddedFontLst");
    // With none of the later siblings present, the list goes last.
    return before ? editor.insert_child_before(root, name, before)
                  : editor.append_child(root, name);
}

// Where the font data parts that embedded fonts' styles name come from and go to.
struct FontData {
    // The references are to the arguments of merge_embedded_fonts(), so this must not outlive that
    // call.
    Document& destination;
    const SourceDeck& source;
    const opc::PartName& source_presentation;
    opc::Relationships source_relationships;
    std::string source_id; // the qualified name of the r:id attribute in the source
    std::string id;        // and in the destination
};

// Brings the font data part `style` names along, under a relationship of the destination's;
// false when the source holds no such part.
bool relink_style(const FontData& data, pugi::xml_node style) {
    // Everything that can make this fail is checked before the destination is touched, so a false
    // result leaves no stray part or relationship there.
    auto id = style.attribute(data.source_id.c_str());
    const auto* relationship = id ? data.source_relationships.find(id.value()) : nullptr;
    auto part = opc::target_part(data.source_presentation, relationship);
    if (!part || !data.source.contains(*part))
        return false;
    auto& model = data.destination.model;
    // The destination may already have a part of that name, so the content type and the
    // relationship below use the name chosen here.
    auto name = model.free_name(*part);
    model.put_copy(name, *data.source.origin(*part));
    model.set_content_type(name,
                           data.source.content_type(*part).value_or("application/x-fontdata"));
    // The attribute is replaced, not just given a new value, because the two presentations may
    // bind the relationships namespace to different prefixes: r:id in one can be rel:id in the
    // other.
    style.remove_attribute(id);
    const auto& presentation = data.destination.presentation;
    style.append_attribute(data.id.c_str()) =
        model
            .add_relationship(presentation, std::string(schema::rel::font),
                              presentation.relative_target(name))
            .c_str();
    return true;
}

// A style whose font data the source lacks is left out of the copy.
void copy_font(opc::XmlEditor& editor, pugi::xml_node list, pugi::xml_node font,
               const FontData& data) {
    auto copy = editor.append_copy(list, font);
    // The next sibling is fetched before the body runs, since a removed node can no longer lead to
    // it.
    for (auto style = copy.first_child(), next = style.next_sibling(); style;
         style = next, next = next.next_sibling()) {
        // The "font" child only names the typeface and has no data to bring along, so it stays as
        // copied.
        if (local_name(style.name()) != "font" && !relink_style(data, style))
            copy.remove_child(style);
    }
}

} // namespace

void merge_embedded_fonts(Document& destination, const SourceDeck& source,
                          const opc::PartName& source_presentation,
                          const pugi::xml_document& source_xml,
                          const std::vector<opc::PartName>& slides) {
    auto offered = opc::child_element(source_xml.document_element(), "embeddedFontLst");
    if (!offered)
        return;
    auto editor = destination.model.edit_xml(destination.presentation);
    auto list = opc::child_element(editor.root(), "embeddedFontLst");
    std::set<std::string> present;
    // Without a list yet, this loops over nothing and `present` stays empty.
    for (auto font : list.children())
        present.emplace(typeface_of(font));
    auto wanted = typefaces_used(destination.model, slides);
    FontData data{destination,
                  source,
                  source_presentation,
                  source.relationships(source_presentation),
                  opc::namespace_prefix(source_xml.document_element(), schema::rel_ns, "r") + "id",
                  opc::namespace_prefix(editor.root(), schema::rel_ns, "r") + "id"};
    for (auto font : offered.children()) {
        auto face = typeface_of(font);
        if (!wanted.contains(face) || present.contains(face))
            continue;
        // Made only once a font is really to be copied, so that no empty list is left behind.
        if (!list)
            list = make_font_list(editor);
        copy_font(editor, list, font, data);
        // A second entry for the same face in the source's list is then passed over.
        present.insert(face);
    }
}

} // namespace hapchigi::pml
