/*
 * Repairs a document whose relationships point at parts it does not hold. mend_document() drives
 * the work: it groups the dangling relationships by owner, lets missing_target() decide by type
 * what becomes of each, stores the owner's new relationship list, then has clear_references()
 * empty what the owner's XML still says of the dropped ones. Changes go through the document's
 * model. The pass over notes slides comes last, so it also catches those whose dangling notes
 * master was removed just before.
 */
#include "engine/pml/mends.h"

#include "engine/opc/content_types.h"
#include "engine/opc/error.h"
#include "engine/opc/xml_text.h"
#include "engine/pml/error.h"
#include "engine/pml/messages.h"

#include <map>
#include <set>

namespace hapchigi::pml {

// Compares the whole type string, so a type not named here falls through to drop.
MissingTarget missing_target(std::string_view relationship_type) {
    if (relationship_type == schema::rel::slide_layout ||
        relationship_type == schema::rel::slide_master ||
        relationship_type == schema::rel::office_document)
        return MissingTarget::refuse;
    if (relationship_type == schema::rel::notes_master)
        return MissingTarget::notes_master;
    if (relationship_type == schema::rel::theme)
        return MissingTarget::theme;
    return MissingTarget::drop;
}

void clear_references(pugi::xml_node node, const std::unordered_set<std::string>& dropped) {
    bool cleared = false;
    for (auto attribute : node.attributes()) {
        std::string_view name = attribute.name();
        // The prefix itself is not checked: with "rId4" dropped, r:embed="rId4" is emptied but a
        // plain id="rId4" is kept. Namespace declarations are passed over because a prefix bound
        // to an empty name is not valid XML.
        if (name.find(':') != std::string_view::npos && !name.starts_with("xmlns:") &&
            dropped.contains(attribute.value())) {
            attribute.set_value("");
            cleared = true;
        }
    }
    // Done after the loop, since removing an attribute while walking the list could upset the
    // walk. Only an element that lost a reference itself is touched, so a jump whose slide is
    // still there keeps its action.
    if (cleared &&
        std::string_view(node.attribute("action").value()).starts_with("ppaction://hlinksldjump"))
        node.remove_attribute("action");
    for (auto child : node.children())
        clear_references(child, dropped);
}

// Each call makes a new part under a free name, so two masters mended this way do not share one
// theme.
opc::PartName copy_of_a_theme(Document& document) {
    auto& model = document.model;
    auto xml = presentation_xml(document);
    const auto& listed = model.live_relationships(document.presentation);
    std::optional<opc::PartName> theme;
    if (!xml.masters().empty()) {
        const auto* to_master = listed.find(xml.masters().front().relationship_id);
        auto master = opc::target_part(document.presentation, to_master);
        const auto relationships = master ? model.relationships(*master) : opc::Relationships{};
        const auto* to_theme = relationships.find_type(schema::rel::theme);
        theme = master ? opc::target_part(*master, to_theme) : std::nullopt;
    }
    // A relationship can name a part that is not there, as when the first master's own theme is
    // the missing one, so the name alone is not enough.
    if (!theme || !model.contains(*theme))
        throw damaged_input(model.file_of(document.presentation), document.presentation,
                            translate("a master lacks its theme, and the first master has none "
                                      "to share"));
    auto name = model.free_name(*theme);
    if (auto origin = model.origin(*theme))
        model.put_copy(name, *origin);
    else
        model.put(name, model.read(*theme));
    model.set_content_type(name, std::string(schema::content_type::theme));
    // Both sit in the same folder, so the theme's own relative targets hold for the copy.
    model.set_relationships(name, model.relationships(*theme));
    return name;
}

// Changes only the list passed in; the caller has to store it in the model.
void link_notes_master(Document& document, const opc::PartName& part,
                       opc::Relationships& relationships) {
    if (relationships.has_type(schema::rel::notes_master) || !document.notes_master)
        return;
    relationships.add(std::string(schema::rel::notes_master),
                      part.relative_target(*document.notes_master));
}

void mend_document(Document& document, const std::vector<DanglingRelationship>& dangling) {
    auto& model = document.model;
    // Grouped so that an owner with several dangling relationships has its list stored and its XML
    // rewritten once. The pointers refer into `dangling`.
    std::map<std::string, std::vector<const DanglingRelationship*>> by_owner;
    for (const auto& item : dangling)
        by_owner[item.owner.str()].push_back(&item);
    for (const auto& [key, items] : by_owner) {
        const auto& owner = items.front()->owner;
        auto relationships = model.relationships(owner);
        std::unordered_set<std::string> dropped;
        std::set<std::string, std::less<>> removed;
        for (const auto* item : items)
            removed.insert(item->relationship.id);
        // Removed before the switch, which may add a relationship again under the same id.
        relationships.remove(removed);
        for (const auto* item : items) {
            const auto& relationship = item->relationship;
            switch (missing_target(relationship.type)) {
            case MissingTarget::drop:
                dropped.insert(relationship.id);
                break;
            case MissingTarget::theme:
                // The old id is kept: if rId2 named the missing theme, rId2 now names the copy.
                // References in the owner's XML stay valid, so the id does not go into `dropped`.
                relationships.add_with_id({relationship.id, relationship.type,
                                           owner.relative_target(copy_of_a_theme(document)),
                                           false});
                break;
            case MissingTarget::notes_master: // linked below with the notes slides lacking one
            case MissingTarget::refuse:
                break;
            }
        }
        model.set_relationships(owner, relationships);
        // The list is stored by now, so an owner without XML to edit, or with only a theme
        // replaced, is finished here.
        if (dropped.empty() || !model.contains(owner) ||
            !opc::is_xml_part(owner, model.content_type(owner).value_or("")))
            continue;
        pugi::xml_document xml;
        if (auto parsed = opc::parse_xml(xml, model.read(owner)); !parsed)
            throw damaged_input(model.file_of(owner), owner,
                                opc::not_well_formed(owner.str(), parsed));
        clear_references(xml.document_element(), dropped);
        model.put(owner, opc::write_xml(xml));
    }
    if (!document.notes_master)
        return;
    // Looks beyond the owners in `dangling`: a notes slide with no notes master relationship at
    // all has nothing dangling to report.
    for (const auto& name : model.name_list()) {
        if (model.content_type(name) != schema::content_type::notes_slide)
            continue;
        auto relationships = model.relationships(name);
        if (relationships.has_type(schema::rel::notes_master))
            continue;
        link_notes_master(document, name, relationships);
        model.set_relationships(name, relationships);
    }
}

} // namespace hapchigi::pml
