#include "engine/pml/master_xml.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/presentation_xml.h"


namespace hapchigi::pml {
using opc::number;
namespace {

pugi::xml_node layout_list(const pugi::xml_document& document) {
    for (auto child : document.document_element().children()) {
        if (opc::local_name(child.name()) == "sldLayoutIdLst") return child;
    }
    return {};
}

}  // namespace

std::vector<unsigned long long> layout_ids(std::string_view master_xml) {
    pugi::xml_document document;
    std::vector<unsigned long long> ids;
    if (!opc::parse_xml(document, master_xml)) return ids;
    for (auto layout : layout_list(document).children()) {
        if (layout.attribute("id")) ids.push_back(number(layout.attribute("id").value()));
    }
    return ids;
}

std::optional<std::string> renumber_layout_ids(std::string_view master_xml, IdPool& pool) {
    pugi::xml_document document;
    if (!opc::parse_xml(document, master_xml)) return std::nullopt;
    bool changed = false;
    for (auto layout : layout_list(document).children()) {
        if (layout.type() != pugi::node_element) continue;
        auto attribute = layout.attribute("id");
        if (!attribute) continue;
        auto id = number(attribute.value());
        if (pool.fits(id) && !pool.in_use(id)) {
            pool.use(id);
            continue;
        }
        attribute.set_value(pool.take());
        changed = true;
    }
    if (!changed) return std::nullopt;
    return opc::write_xml(document);
}

}  // namespace hapchigi::pml
