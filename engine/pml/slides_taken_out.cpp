/*
 * Empties an opened presentation of its slides by comparing what can be reached from the package
 * root before and after the slides are unlisted. reachable collects the parts each time,
 * unlist_slides edits the presentation part in between, and parts found only the first time are
 * removed. unlink_removed then clears the links that remaining parts still hold to missing ones.
 * The order matters: each step reads the state the previous one left in the model.
 */
#include "engine/pml/slides_taken_out.h"

#include "engine/opc/content_types.h"
#include "engine/opc/xml_text.h"
#include "engine/pml/mends.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace hapchigi::pml {
namespace {

// The presentation part's lists of slides and of what only slides use.
constexpr std::array<std::string_view, 4> slide_lists{"sldIdLst", "sldMasterIdLst",
                                                      "notesMasterIdLst", "custShowLst"};
constexpr std::array<std::string_view, 5> slide_relationships{
    schema::rel::slide, schema::rel::slide_master, schema::rel::notes_master,
    schema::rel::comment_authors, schema::rel::modern_comment_authors};

bool holds(pugi::xml_node node, std::string_view local) {
    for (auto child : node.children()) {
        if (child.type() == pugi::node_element &&
            (opc::local_name(child.name()) == local || holds(child, local)))
            return true;
    }
    return false;
}

bool internal(const opc::Relationship& relationship) {
    return !relationship.external && !relationship.target.starts_with("#");
}

// The parts the package's root leads to; to slides only when `through_slides`.
std::unordered_map<std::string, opc::PartName> reachable(const opc::Package& model,
                                                         bool through_slides) {
    // Also serves as the visited set, so parts that link to each other, such as a slide and its
    // notes, do not loop. The root is only the starting point and is not in the result.
    std::unordered_map<std::string, opc::PartName> found;
    std::vector<opc::PartName> pending{opc::PartName::root()};
    while (!pending.empty()) {
        auto part = std::move(pending.back());
        pending.pop_back();
        for (const auto& relationship : model.relationships(part).items()) {
            // Slide links are skipped wherever they start, not only in the presentation part, so a
            // slide that a remaining part still names is not kept for that.
            if (!internal(relationship) ||
                (!through_slides && relationship.type == schema::rel::slide))
                continue;
            auto target = opc::target_part(part, relationship);
            if (!target || !model.contains(*target) || found.contains(target->key()))
                continue;
            found.emplace(target->key(), *target);
            pending.push_back(*target);
        }
    }
    return found;
}

void unlist_slides(opc::Package& model, const opc::PartName& presentation) {
    pugi::xml_document xml;
    opc::parse_part(xml, model, presentation, model.file_of(presentation));
    auto root = xml.document_element();
    for (auto list : slide_lists) {
        while (auto node = opc::child_element(root, list))
            root.remove_child(node);
    }
    // Sections live in an extension of their own.
    auto extensions = opc::child_element(root, "extLst");
    for (auto extension = extensions.first_child(); extension;) {
        // Fetched first, as removing the extension would invalidate the way to its sibling.
        auto next = extension.next_sibling();
        if (holds(extension, "sectionLst"))
            extensions.remove_child(extension);
        extension = next;
    }
    model.put(presentation, opc::write_xml(xml));

    auto relationships = model.relationships(presentation);
    // Iterates over a copy, as remove changes the list being walked.
    for (const auto& relationship : std::vector(relationships.items())) {
        if (std::ranges::find(slide_relationships, relationship.type.view()) !=
            slide_relationships.end())
            relationships.remove(relationship.id);
    }
    model.set_relationships(presentation, relationships);
}

// A list of slides elsewhere (the outline view's collapsed slides) loses its entries.
void remove_slide_entries(pugi::xml_node node, const std::unordered_set<std::string>& dropped) {
    for (auto child = node.first_child(); child;) {
        auto next = child.next_sibling();
        // An entry names its slide by relationship id; any attribute is compared, whatever its
        // prefix.
        bool names_dropped = std::ranges::any_of(child.attributes(), [&](auto attribute) {
            return dropped.contains(attribute.value());
        });
        const auto local = opc::local_name(child.name());
        if (local == "sld" && names_dropped) {
            node.remove_child(child);
        } else {
            remove_slide_entries(child, dropped);
            // A list goes once it has no element left: with rId1 and rId2 listed and only rId1
            // dropped it stays, with both dropped it is removed.
            if (local == "sldLst" && std::ranges::none_of(child.children(), [](auto entry) {
                    return entry.type() == pugi::node_element;
                }))
                node.remove_child(child);
        }
        child = next;
    }
}

// A part that stays keeps no link to a part that went.
void unlink_removed(opc::Package& model, const opc::PartName& part) {
    auto relationships = model.relationships(part);
    std::unordered_set<std::string> dropped;
    for (const auto& relationship : relationships.items()) {
        auto target = internal(relationship) ? opc::target_part(part, relationship) : std::nullopt;
        // Looks only at whether the target exists, so a link that was already broken in the input
        // is dropped too.
        if (target && !model.contains(*target))
            dropped.insert(relationship.id);
    }
    if (dropped.empty())
        return;
    for (const auto& id : dropped)
        relationships.remove(id);
    model.set_relationships(part, relationships);
    if (!opc::is_xml_part(part, model.content_type(part).value_or("")))
        return;
    pugi::xml_document xml;
    opc::parse_part(xml, model, part, model.file_of(part));
    // Runs while the entries still carry the dropped ids, which is how it finds them.
    remove_slide_entries(xml, dropped);
    clear_references(xml.document_element(), dropped);
    model.put(part, opc::write_xml(xml));
}

} // namespace

void take_out_every_slide(Document& document) {
    auto& model = document.model;
    const auto before = reachable(model, true);
    unlist_slides(model, document.presentation);
    const auto after = reachable(model, false);
    // Parts the root did not lead to even before are in neither map and stay as they are.
    for (const auto& [key, part] : before) {
        if (!after.contains(key))
            model.remove(part);
    }
    for (const auto& [key, part] : after)
        unlink_removed(model, part);
    // Keeps the document's fields in step with the presentation part, which no longer links to any
    // of these.
    document.slide_count = 0;
    document.notes_master.reset();
    document.comment_authors.reset();
}

} // namespace hapchigi::pml
