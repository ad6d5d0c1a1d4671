/*
 * Strips from imported slides the elements whose action starts a custom show, and writes back only
 * the slides that changed.
 */
#include "engine/pml/custom_shows.h"

#include "engine/opc/error.h"
#include "engine/opc/xml_text.h"

namespace hapchigi::pml {
namespace {

bool remove_actions(pugi::xml_node node) {
    bool removed = false;
    for (auto child = node.first_child(); child;) {
        // Fetched before the removal, which leaves child unusable.
        auto next = child.next_sibling();
        if (std::string_view(child.attribute("action").value()).starts_with(custom_show_action)) {
            node.remove_child(child);
            removed = true;
        } else if (remove_actions(child)) {
            removed = true;
        }
        child = next;
    }
    return removed;
}

} // namespace

void drop_custom_show_actions(Document& destination, const std::vector<opc::PartName>& slides,
                              const std::vector<const SlideScan*>& scans) {
    for (std::size_t i = 0; i < slides.size(); ++i) {
        // The scan already tells which slides have such links, so the others are not parsed at
        // all.
        if (!scans[i]->starts_custom_show)
            continue;
        pugi::xml_document document;
        // A slide that does not parse is left as it is.
        if (!opc::parse_xml(document, destination.model.read(slides[i])))
            continue;
        if (remove_actions(document))
            destination.model.put(slides[i], opc::write_xml(document));
    }
}

} // namespace hapchigi::pml
