/*
 * Brings the source deck's sections along with slides that were just inserted into the
 * destination. The source's sections are first cut down to the imported slides and given their new
 * ids. The inserted slides are then taken out of the destination section that lists them, that
 * section is split when it keeps slides on both sides, and the incoming sections go into the gap.
 * The new slides must already be listed, as one run in one section, before this starts.
 */
#include "engine/pml/sections.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/digest.h"
#include "engine/pml/related_parts.h"
#include "engine/pml/schema.h"

#include <set>
#include <unordered_map>

namespace hapchigi::pml {
using opc::number;
namespace {

// A section apart from any XML: its name and its slide ids in list order, in the destination's
// numbering.
struct Section {
    std::string name;
    std::vector<unsigned long long> ids;
};

// The list is wrapped in one of the extensions of extLst, so each is searched and the first list
// found is returned. A null node means the presentation has no sections.
pugi::xml_node section_list(pugi::xml_node presentation) {
    for (auto extension : opc::child_element(presentation, "extLst").children()) {
        if (auto list = opc::child_element(extension, "sectionLst"))
            return list;
    }
    return {};
}

// The source's sections restricted to the imported slides, their ids already mapped.
std::vector<Section> incoming_sections(const SourceDeck& source, const opc::PartName& presentation,
                                       const std::vector<opc::PartName>& slides,
                                       const std::vector<unsigned long long>& new_ids) {
    pugi::xml_document xml;
    opc::parse_part(xml, source, presentation, source.display_name());
    auto root = xml.document_element();
    auto list = section_list(root);
    if (!list)
        return {};
    // Sections list slides by id, while the caller knows them by part, so two maps are chained. If
    // a part has the new id 300 and the source's slide list gives it id 256, new_id_of ends up
    // mapping 256 to 300.
    std::unordered_map<std::string, unsigned long long> new_id_of_part;
    // Stops at the shorter list. A slide imported twice keeps its first new id here, since emplace
    // does not overwrite.
    for (std::size_t i = 0; i < slides.size() && i < new_ids.size(); ++i)
        new_id_of_part.emplace(slides[i].key(), new_ids[i]);
    auto relationships = source.relationships(presentation);
    // The file may bind the relationships namespace to a prefix other than r, so the attribute
    // name is built from the prefix in use.
    auto id_attribute = opc::namespace_prefix(root, schema::rel_ns, "r") + "id";
    std::unordered_map<unsigned long long, unsigned long long> new_id_of;
    for (auto slide : opc::child_element(root, "sldIdLst").children()) {
        const auto* relationship =
            relationships.find(slide.attribute(id_attribute.c_str()).value());
        auto part = opc::target_part(presentation, relationship);
        if (!part)
            continue;
        if (auto found = new_id_of_part.find(part->key()); found != new_id_of_part.end())
            new_id_of.emplace(number(slide.attribute("id").value()), found->second);
    }
    std::vector<Section> sections;
    for (auto section : list.children()) {
        Section incoming{section.attribute("name").value(), {}};
        for (auto slide : opc::child_element(section, "sldIdLst").children()) {
            if (auto found = new_id_of.find(number(slide.attribute("id").value()));
                found != new_id_of.end())
                incoming.ids.push_back(found->second);
        }
        // A section with none of the imported slides is not carried over.
        if (!incoming.ids.empty())
            sections.push_back(std::move(incoming));
    }
    return sections;
}

// Section ids are GUIDs; deriving them from what the section holds keeps outputs reproducible.
std::string section_guid(const Section& section) {
    Digest digest;
    digest.add(section.name);
    // The slash keeps ids apart: without it, 25 and 6 would feed the digest the same text as 256.
    for (auto id : section.ids)
        digest.add("/").add(std::to_string(id));
    auto hex = digest.hex();
    for (auto& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Takes the first 32 hex digits, grouped 8-4-4-4-12.
    return "{" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20, 12) + "}";
}

// A new section before `before` (at the end when null), with an empty slide list.
pugi::xml_node make_section(opc::XmlEditor& editor, pugi::xml_node list, pugi::xml_node before,
                            const Section& section) {
    auto element = opc::sibling_name(list, "section");
    auto node = before ? editor.insert_child_before(list, element, before)
                       : editor.append_child(list, element);
    node.append_attribute("name") = section.name.c_str();
    node.append_attribute("id") = section_guid(section).c_str();
    node.append_child(opc::sibling_name(list, "sldIdLst").c_str());
    return node;
}

// What a section keeps of its slides once the inserted ones are taken out of it: those listed
// before them and those after.
struct KeptSlides {
    std::vector<pugi::xml_node> before;
    std::vector<pugi::xml_node> after;
    // Becomes true at the first inserted slide, and from then on the slides that stay are put in
    // `after` instead of `before`.
    bool held_inserted = false;
};

KeptSlides take_out_inserted(opc::XmlEditor& editor, pugi::xml_node section,
                             const std::set<unsigned long long>& inserted) {
    KeptSlides kept;
    auto slides = opc::child_element(section, "sldIdLst");
    // `next` is fetched before the body runs, because a removed node can no longer be asked for
    // its sibling.
    for (auto slide = slides.first_child(), next = slide.next_sibling(); slide;
         slide = next, next = next.next_sibling()) {
        if (inserted.contains(number(slide.attribute("id").value()))) {
            editor.remove(slide);
            kept.held_inserted = true;
        } else {
            (kept.held_inserted ? kept.after : kept.before).push_back(slide);
        }
    }
    return kept;
}

// The slides after the insertion point go to a section of the same name right after `section`;
// returns that section.
pugi::xml_node split_section(opc::XmlEditor& editor, pugi::xml_node list, pugi::xml_node section,
                             const std::vector<pugi::xml_node>& after) {
    // The ids are collected only to derive the new section's GUID; the entries themselves are
    // moved further down.
    Section rest{section.attribute("name").value(), {}};
    for (auto slide : after)
        rest.ids.push_back(number(slide.attribute("id").value()));
    auto made = make_section(editor, list, section.next_sibling(), rest);
    auto moved = opc::child_element(made, "sldIdLst");
    for (auto slide : after)
        editor.append_move(moved, slide);
    return made;
}

// The section the incoming ones go before (null: at the end), so that the slides stay in
// slide order: `section` held the slide the inserted ones follow.
pugi::xml_node place_for_incoming(opc::XmlEditor& editor, pugi::xml_node list,
                                  pugi::xml_node section, const KeptSlides& kept) {
    // The inserted slides stood last, or alone, so the incoming sections follow this one. When
    // they stood alone, the emptied section stays in the list.
    if (kept.after.empty())
        return section.next_sibling();
    if (kept.before.empty())
        return section;
    // For example, a section listing 256, 300, 257, with 300 inserted, keeps 256; a new section of
    // the same name takes 257, and the incoming ones go between the two.
    return split_section(editor, list, section, kept.after);
}

// Every section is inserted before the same node, or appended when it is null, so the given order
// is kept.
void add_sections(opc::XmlEditor& editor, pugi::xml_node list, pugi::xml_node before,
                  const std::vector<Section>& sections) {
    for (const auto& section : sections) {
        auto made = make_section(editor, list, before, section);
        auto ids = opc::child_element(made, "sldIdLst");
        for (auto id : section.ids)
            ids.append_child(opc::sibling_name(list, "sldId").c_str()).append_attribute("id") = id;
    }
}

} // namespace

void carry_over_sections(Document& destination, const SourceDeck& source,
                         const opc::PartName& source_presentation,
                         const std::vector<opc::PartName>& source_slides,
                         const std::vector<unsigned long long>& new_ids) {
    if (new_ids.empty())
        return;
    auto editor = destination.model.edit_xml(destination.presentation);
    auto list = section_list(editor.root());
    // A destination without sections stays without them, whatever the source has.
    if (!list)
        return;
    auto incoming = incoming_sections(source, source_presentation, source_slides, new_ids);
    // Checked before anything is taken out, so that here the inserted slides stay in the section
    // that already lists them.
    if (incoming.empty())
        return;
    std::set<unsigned long long> inserted(new_ids.begin(), new_ids.end());
    for (auto section : list.children()) {
        auto kept = take_out_inserted(editor, section, inserted);
        if (!kept.held_inserted)
            continue;
        add_sections(editor, list, place_for_incoming(editor, list, section, kept), incoming);
        // The loop has to end here. The sections just added list the same new ids, so going on
        // could reach them and take their slides out again.
        break;
    }
}

} // namespace hapchigi::pml
