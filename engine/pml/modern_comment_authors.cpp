/*
 * Carries comment authors from a source deck over to the destination. It first gathers the author
 * ids used in the comment parts of the given slides, then reads the source's author list and
 * appends to the destination's list the entries that are used and not there yet. Slides and
 * comments are looked up in the destination model, so they must be in it, with their
 * relationships, before this runs.
 */
#include "engine/pml/modern_comment_authors.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/related_parts.h"

#include <set>

namespace hapchigi::pml {
namespace {

constexpr std::string_view empty_authors =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<p188:authorLst xmlns:p188=\"http://schemas.microsoft.com/office/powerpoint/2018/8/main\"/>";

void collect_author_ids(pugi::xml_node node, std::set<std::string>& ids) {
    for (auto child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // An element without the attribute is skipped, but the walk still goes down into it, so
        // ids at any depth are found.
        if (auto id = child.attribute("authorId"))
            ids.emplace(id.value());
        collect_author_ids(child, ids);
    }
}

} // namespace

void merge_modern_comment_authors(Document& destination, const SourceDeck& source,
                                  const opc::PartName& source_presentation,
                                  const std::vector<opc::PartName>& slides) {
    auto& model = destination.model;
    std::set<std::string> wanted;
    for (const auto& slide : slides) {
        for (const auto& relationship : model.relationships(slide).items()) {
            auto part = opc::target_part(slide, relationship);
            if (relationship.type != schema::rel::modern_comments || !part ||
                !model.contains(*part))
                continue;
            pugi::xml_document comments;
            opc::parse_part(comments, model, *part, model.file_of(*part));
            collect_author_ids(comments, wanted);
        }
    }
    auto source_part =
        opc::linked_part(source, source_presentation, schema::rel::modern_comment_authors);
    // Leaving here spares parsing either author list when there is nothing to look up.
    if (wanted.empty() || !source_part)
        return;
    pugi::xml_document offered;
    opc::parse_part(offered, source, *source_part, source.display_name());
    auto part = presentation_part(
        destination, schema::rel::modern_comment_authors, opc::PartName("/ppt/authors.xml"),
        std::string(schema::content_type::modern_comment_authors), empty_authors);
    pugi::xml_document list;
    opc::parse_part(list, model, part, model.file_of(part));
    std::set<std::string> present;
    for (auto author : list.document_element().children())
        present.emplace(author.attribute("id").value());
    bool changed = false;
    for (auto author : offered.document_element().children()) {
        std::string id = author.attribute("id").value();
        if (author.type() != pugi::node_element || present.contains(id) || !wanted.contains(id))
            continue;
        list.document_element().append_copy(author);
        changed = true;
    }
    if (!changed)
        return;
    // A copied node does not bring along prefixes declared on the source's root element, so these
    // are adopted before the list is written.
    opc::adopt_namespaces(list.document_element(), offered.document_element());
    model.put(part, opc::write_xml(list));
}

} // namespace hapchigi::pml
