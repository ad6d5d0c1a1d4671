#include "engine/pml/master_xml.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/presentation_xml.h"
#include "engine/pml/related_parts.h"
#include "engine/pml/schema.h"

#include <unordered_set>

namespace hapchigi::pml {
using opc::number;
namespace {

pugi::xml_node layout_list(const pugi::xml_document& document) {
    return opc::child_element(document.document_element(), "sldLayoutIdLst");
}

} // namespace

pugi::xml_node layout_list_of(pugi::xml_node master) {
    if (auto list = opc::child_element(master, "sldLayoutIdLst"))
        return list;
    auto name = opc::sibling_name(master, "sldLayoutIdLst");
    auto next = opc::next_in_order(master, "sldLayoutIdLst", schema::master_children);
    return next ? master.insert_child_before(name.c_str(), next)
                : master.append_child(name.c_str());
}

std::vector<unsigned long long> layout_ids(std::string_view master_xml) {
    pugi::xml_document document;
    std::vector<unsigned long long> ids;
    if (!opc::parse_xml(document, master_xml))
        return ids; // the save's check names it
    for (auto layout : layout_list(document).children()) {
        if (layout.attribute("id"))
            ids.push_back(number(layout.attribute("id").value()));
    }
    return ids;
}

std::optional<std::string> sound_layout_list(std::string_view master_xml,
                                             const opc::Relationships& relationships,
                                             IdPool& pool) {
    pugi::xml_document document;
    // Left as it is: the save's check of every part refuses it, naming its file.
    if (!opc::parse_xml(document, master_xml))
        return std::nullopt;
    auto root = document.document_element();
    auto list = layout_list(document);
    auto reference = opc::namespace_prefix(root, schema::rel_ns, "r") + "id";
    bool changed = false;
    std::unordered_set<std::string> listed;
    for (auto layout = list.first_child(); layout;) {
        auto next = layout.next_sibling();
        if (layout.type() == pugi::node_element) {
            std::string id = layout.attribute(reference.c_str()).value();
            const auto* relationship = relationships.find(id);
            if (!relationship || relationship->type != schema::rel::slide_layout ||
                !listed.insert(id).second) {
                list.remove_child(layout);
                changed = true;
            }
        }
        layout = next;
    }
    for (const auto& relationship : relationships.items()) {
        if (relationship.type != schema::rel::slide_layout || listed.contains(relationship.id))
            continue;
        if (!list)
            list = layout_list_of(root);
        auto layout = list.append_child(opc::sibling_name(list, "sldLayoutId").c_str());
        layout.append_attribute("id");
        layout.append_attribute(reference.c_str()) = relationship.id.c_str();
        changed = true;
    }
    for (auto layout : list.children()) {
        if (layout.type() != pugi::node_element)
            continue;
        auto attribute = layout.attribute("id");
        if (!attribute)
            continue;
        auto id = number(attribute.value());
        if (pool.fits(id) && !pool.in_use(id)) {
            pool.use(id);
            continue;
        }
        attribute.set_value(pool.take());
        changed = true;
    }
    if (!changed)
        return std::nullopt;
    return opc::write_xml(document);
}

} // namespace hapchigi::pml
