/*
 * Reads and edits the lists of slides, masters, notes master and sections in a presentation part's
 * XML. A document enters through parse(), which owns the tree it parses, or over(), which works on
 * a tree the caller keeps alive; both yield nothing when the root is not a presentation element.
 * The prefixes found at that point are reused for the names written later. Edits go through the
 * XML editor and touch XML only: relationships and free ids come from the caller, as does the
 * pairing of add_to_sections() with the slide list edits.
 */
#include "engine/pml/presentation_xml.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/schema.h"

#include <algorithm>
#include <array>
#include <set>

namespace hapchigi::pml {
using opc::local_name;
using opc::number;
using opc::prefix_of;
namespace {

// Depth-first in document order, comparing names without their prefix, so the first match wins at
// whatever depth it sits. Yields a null node when there is none.
pugi::xml_node find_descendant(pugi::xml_node root, std::string_view local) {
    for (auto child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (local_name(child.name()) == local)
            return child;
        if (auto found = find_descendant(child, local))
            return found;
    }
    return {};
}

} // namespace

PresentationXml::PresentationXml(opc::XmlEditor editor, std::unique_ptr<pugi::xml_document> owned)
    : owned_(std::move(owned)), editor_(editor) {}

std::optional<PresentationXml> PresentationXml::parse(std::string_view bytes) {
    auto document = std::make_unique<pugi::xml_document>();
    if (!opc::parse_xml(*document, bytes))
        return std::nullopt;
    // The editor refers to the document on the heap, so handing over the unique_ptr afterwards
    // leaves its address, and the editor, valid.
    auto xml = over(opc::XmlEditor(*document));
    if (xml)
        xml->owned_ = std::move(document);
    return xml;
}

std::optional<PresentationXml> PresentationXml::over(opc::XmlEditor editor) {
    auto root = editor.root();
    if (local_name(root.name()) != "presentation")
        return std::nullopt;
    PresentationXml out(editor, nullptr);
    out.prefix_ = prefix_of(root.name());
    // An unprefixed attribute belongs to no namespace, so relationship ids need a real prefix even
    // where the elements use the default one. When none is bound, the root is given one here,
    // which means that even opening a document for reading can change it.
    out.relation_prefix_ = opc::bound_prefix(root, schema::rel_ns).value_or("");
    if (out.relation_prefix_.empty()) {
        editor.set_attribute(root, "xmlns:r", std::string(schema::rel_ns));
        out.relation_prefix_ = "r:";
    }
    return out;
}

std::string PresentationXml::qualified(std::string_view local) const {
    return prefix_ + std::string(local);
}

// Finds the list or creates it, placing a new one before the first existing child that the schema
// orders after it, or last when there is none. Readers use entries() instead, which creates
// nothing.
pugi::xml_node PresentationXml::list(std::string_view local) {
    auto root = editor_.root();
    if (auto found = opc::child_element(root, local))
        return found;
    if (auto next = opc::next_in_order(root, local, schema::presentation_children))
        return editor_.insert_child_before(root, qualified(local), next);
    return editor_.append_child(root, qualified(local));
}

ListedPart PresentationXml::listed(pugi::xml_node entry) const {
    return {number(entry.attribute("id").value()),
            entry.attribute((relation_prefix_ + "id").c_str()).value()};
}

std::vector<ListedPart> PresentationXml::entries(std::string_view list_name) const {
    std::vector<ListedPart> out;
    for (auto child : opc::child_element(editor_.root(), list_name).children()) {
        if (child.type() == pugi::node_element)
            out.push_back(listed(child));
    }
    return out;
}

std::vector<ListedPart> PresentationXml::slides() const {
    return entries("sldIdLst");
}

// Position is 0-based and counts elements only. Stops at the entry wanted rather than collecting
// the whole list; past the end yields nothing.
std::optional<ListedPart> PresentationXml::slide(std::size_t position) const {
    for (auto child : opc::child_element(editor_.root(), "sldIdLst").children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (position-- == 0)
            return listed(child);
    }
    return std::nullopt;
}

std::vector<ListedPart> PresentationXml::masters() const {
    return entries("sldMasterIdLst");
}

std::optional<std::string> PresentationXml::notes_master() const {
    auto listed = entries("notesMasterIdLst");
    if (listed.empty())
        return std::nullopt;
    return listed.front().relationship_id;
}

// Position is the number of slides that stay in front: with 2, the walk stops with `after` on the
// second slide. With 0 `after` stays null and the slides go first; a position past the end puts
// them last.
void PresentationXml::insert_slides(std::size_t position, const std::vector<ListedPart>& slides) {
    auto list = this->list("sldIdLst");
    pugi::xml_node after;
    std::size_t seen = 0;
    for (auto child : list.children()) {
        if (seen == position)
            break;
        if (child.type() == pugi::node_element) {
            after = child;
            ++seen;
        }
    }
    list_after(list, after, slides);
}

void PresentationXml::append_slides(const std::vector<ListedPart>& slides) {
    auto list = this->list("sldIdLst");
    // Searching back from the end spares walking the whole list, as insert_slides() would. An
    // empty list leaves `after` null.
    auto after = list.last_child();
    while (after && after.type() != pugi::node_element)
        after = after.previous_sibling();
    list_after(list, after, slides);
}

void PresentationXml::list_after(pugi::xml_node list, pugi::xml_node after,
                                 const std::vector<ListedPart>& slides) {
    for (const auto& slide : slides) {
        auto node = after ? editor_.insert_child_after(list, qualified("sldId"), after)
                          : editor_.prepend_child(list, qualified("sldId"));
        node.append_attribute("id") = slide.id;
        node.append_attribute((relation_prefix_ + "id").c_str()) = slide.relationship_id.c_str();
        // Each new entry becomes the anchor for the next, which keeps the slides in the order
        // given, including after an initial prepend.
        after = node;
    }
}

void PresentationXml::remove_slides(const std::vector<std::size_t>& positions) {
    std::set<std::size_t> doomed(positions.begin(), positions.end());
    std::set<unsigned long long> kept_ids, removed_ids;
    std::size_t position = 0;
    auto list = opc::child_element(editor_.root(), "sldIdLst");
    // The next sibling is fetched before the body runs, since removing a child cuts it off from
    // its siblings.
    for (auto child = list.first_child(), next = child.next_sibling(); child;
         child = next, next = next.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        auto id = number(child.attribute("id").value());
        if (doomed.contains(position++)) {
            removed_ids.insert(id);
            editor_.remove(child);
        } else {
            kept_ids.insert(id);
        }
    }
    auto extensions = opc::child_element(editor_.root(), "extLst");
    auto sections = extensions ? find_descendant(extensions, "sectionLst") : pugi::xml_node();
    for (auto section : sections.children()) {
        auto listed = opc::child_element(section, "sldIdLst");
        for (auto slide = listed.first_child(), next = slide.next_sibling(); slide;
             slide = next, next = next.next_sibling()) {
            auto id = number(slide.attribute("id").value());
            // Sections name slides by id, and an id may be listed twice. With ids 256, 257, 256
            // and position 2 removed, 256 is in both sets, so its section entries stay for the
            // slide that remains.
            if (removed_ids.contains(id) && !kept_ids.contains(id))
                editor_.remove(slide);
        }
    }
}

void PresentationXml::add_master(const ListedPart& master) {
    auto node = editor_.append_child(list("sldMasterIdLst"), qualified("sldMasterId"));
    node.append_attribute("id") = master.id;
    node.append_attribute((relation_prefix_ + "id").c_str()) = master.relationship_id.c_str();
}

void PresentationXml::set_notes_master(const std::string& relationship_id) {
    auto list = this->list("notesMasterIdLst");
    auto entry = opc::child_element(list, "notesMasterId");
    // An existing entry is pointed at the new relationship instead of gaining a second one beside
    // it.
    if (!entry)
        entry = editor_.append_child(list, qualified("notesMasterId"));
    editor_.set_attribute(entry, relation_prefix_ + "id", relationship_id);
}

// New slides join the section of the slide they follow: with slides 256, 257, 258 and position 2,
// they go right after 257 in its section. Without sections nothing is created.
void PresentationXml::add_to_sections(std::size_t position,
                                      const std::vector<unsigned long long>& ids) {
    auto extensions = opc::child_element(editor_.root(), "extLst");
    auto sections = extensions ? find_descendant(extensions, "sectionLst") : pugi::xml_node();
    auto first = opc::child_element(sections, "section");
    if (!first || ids.empty())
        return;
    auto existing = slides();
    pugi::xml_node list;
    pugi::xml_node after;
    if (position > 0 && position <= existing.size()) {
        auto wanted = existing[position - 1].id;
        for (auto section : sections.children()) {
            auto slides = opc::child_element(section, "sldIdLst");
            for (auto slide : slides.children()) {
                if (number(slide.attribute("id").value()) == wanted) {
                    list = slides;
                    after = slide;
                }
            }
        }
    }
    // Reached at position 0, past the end, or when no section names the preceding slide: the ids
    // then go to the start of the first section.
    if (!list) {
        list = opc::child_element(first, "sldIdLst");
        if (!list)
            list = editor_.append_child(first, prefix_of(first.name()) + "sldIdLst");
    }
    // Section elements may use another prefix than the presentation's own, so it is taken from the
    // list, not from qualified().
    auto element = prefix_of(list.name()) + "sldId";
    for (auto id : ids) {
        after = after ? editor_.insert_child_after(list, element, after)
                      : editor_.prepend_child(list, element);
        after.append_attribute("id") = id;
    }
}

} // namespace hapchigi::pml
