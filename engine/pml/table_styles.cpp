/*
 * Copies into a presentation the table styles that slides from another deck use but its own list
 * lacks. The ids found by the slide scans are checked against both decks' lists, and those the
 * source offers and the destination lacks are appended to the destination's list part. Nothing is
 * written to the destination until at least one such id is known.
 */
#include "engine/pml/table_styles.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/related_parts.h"

#include <set>

namespace hapchigi::pml {
namespace {

constexpr std::string_view empty_table_styles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "def=\"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}\"/>";

// A document nothing was parsed into has no root and gives an empty set, so a destination without
// a list part counts as lacking every style.
std::set<std::string> listed_ids(const pugi::xml_document& list) {
    std::set<std::string> ids;
    for (auto style : list.document_element().children())
        ids.emplace(style.attribute("styleId").value());
    return ids;
}

} // namespace

void merge_table_styles(Document& destination, const SourceDeck& source,
                        const opc::PartName& source_presentation,
                        const std::vector<const SlideScan*>& scans) {
    std::set<std::string> used;
    for (const auto* scan : scans)
        used.insert(scan->table_style_ids.begin(), scan->table_style_ids.end());
    auto source_part = opc::linked_part(source, source_presentation, schema::rel::table_styles);
    if (used.empty() || !source_part)
        return;
    pugi::xml_document source_list;
    opc::parse_part(source_list, source, *source_part, source.display_name());
    pugi::xml_document present;
    if (auto part = opc::linked_part(destination.model, destination.presentation,
                                     schema::rel::table_styles))
        opc::parse_part(present, destination.model, *part, destination.model.file_of(*part));
    auto listed = listed_ids(present);
    auto offered = listed_ids(source_list);
    std::set<std::string> missing;
    // With A, B and C used, A listed and A and B offered, just B is missing; C, which the source
    // cannot supply, is passed over.
    for (const auto& id : used) {
        if (!listed.contains(id) && offered.contains(id))
            missing.insert(id);
    }
    if (missing.empty())
        return;
    // Reached only when there is a style to add, so other imports do not ask for the part at all.
    auto part = presentation_part(destination, schema::rel::table_styles,
                                  opc::PartName("/ppt/tableStyles.xml"),
                                  "application/vnd.openxmlformats-officedocument.presentationml."
                                  "tableStyles+xml",
                                  empty_table_styles);
    pugi::xml_document list;
    opc::parse_part(list, destination.model, part, destination.model.file_of(part));
    for (auto style : source_list.document_element().children()) {
        if (missing.contains(style.attribute("styleId").value()))
            list.document_element().append_copy(style);
    }
    // The copies may use prefixes bound on the source's root element, which append_copy does not
    // bring along.
    opc::adopt_namespaces(list.document_element(), source_list.document_element());
    destination.model.put(part, opc::write_xml(list));
}

} // namespace hapchigi::pml
