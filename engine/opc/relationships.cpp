#include "engine/opc/relationships.h"

#include "engine/opc/xml_text.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace hapchigi::opc {
namespace {

constexpr const char* rels_namespace = "http://schemas.openxmlformats.org/package/2006/relationships";


}  // namespace

std::optional<Relationships> Relationships::parse(std::string_view xml) {
    pugi::xml_document document;
    if (!parse_xml(document, xml)) return std::nullopt;
    auto root = document.document_element();
    if (local_name(root.name()) != "Relationships") return std::nullopt;
    Relationships out;
    std::unordered_set<std::string> ids;
    for (auto node : root.children()) {
        if (node.type() != pugi::node_element || local_name(node.name()) != "Relationship")
            continue;
        Relationship relationship{node.attribute("Id").value(), node.attribute("Type").value(),
                                  node.attribute("Target").value(),
                                  std::string_view(node.attribute("TargetMode").value()) ==
                                      "External"};
        if (relationship.id.empty() || !ids.insert(relationship.id).second) return std::nullopt;
        out.items_.push_back(std::move(relationship));
    }
    return out;
}

std::string Relationships::to_xml() const {
    pugi::xml_document document;
    auto root = start_document(document, "Relationships", rels_namespace);
    for (const auto& item : items_) {
        auto node = root.append_child("Relationship");
        node.append_attribute("Id") = item.id.c_str();
        node.append_attribute("Type") = item.type.c_str();
        node.append_attribute("Target") = item.target.c_str();
        if (item.external) node.append_attribute("TargetMode") = "External";
    }
    return write_xml(document);
}

const Relationship* Relationships::find(std::string_view id) const& {
    auto found = std::find_if(items_.begin(), items_.end(), [&](auto& r) { return r.id == id; });
    return found == items_.end() ? nullptr : &*found;
}

const Relationship* Relationships::find_type(std::string_view type) const& {
    auto found =
        std::find_if(items_.begin(), items_.end(), [&](auto& r) { return r.type == type; });
    return found == items_.end() ? nullptr : &*found;
}

bool Relationships::has_type(std::string_view type) const {
    return std::any_of(items_.begin(), items_.end(), [&](auto& r) { return r.type == type; });
}

std::string Relationships::add(std::string type, std::string target, bool external) {
    unsigned highest = 0;
    for (const auto& item : items_) {
        std::string_view id = item.id;
        if (id.size() > 3 && id.substr(0, 3) == "rId") {
            unsigned number = 0;
            auto [end, error] = std::from_chars(id.data() + 3, id.data() + id.size(), number);
            if (error == std::errc() && end == id.data() + id.size())
                highest = std::max(highest, number);
        }
    }
    auto id = "rId" + std::to_string(highest + 1);
    items_.push_back({id, std::move(type), std::move(target), external});
    return id;
}

void Relationships::add_with_id(Relationship relationship) {
    items_.push_back(std::move(relationship));
}

void Relationships::remove(std::string_view id) {
    std::erase_if(items_, [&](auto& r) { return r.id == id; });
}

}  // namespace hapchigi::opc
