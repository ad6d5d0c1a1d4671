#include "engine/pml/presentation_xml.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/schema.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace hapchigi::pml {
using opc::local_name;
namespace {

// The children of p:presentation, in the order the schema requires.
constexpr std::array<std::string_view, 15> child_order{
    "sldMasterIdLst", "notesMasterIdLst", "handoutMasterIdLst", "sldIdLst",   "sldSz",
    "notesSz",        "smartTags",        "embeddedFontLst",    "custShowLst", "photoAlbum",
    "custDataLst",    "kinsoku",          "defaultTextStyle",   "modifyVerifier", "extLst"};

std::size_t order_of(std::string_view local) {
    auto found = std::find(child_order.begin(), child_order.end(), local);
    return static_cast<std::size_t>(found - child_order.begin());
}

unsigned long long number(std::string_view text) {
    unsigned long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string prefix_of(std::string_view qualified) {
    auto colon = qualified.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(qualified.substr(0, colon + 1));
}

pugi::xml_node find_local(pugi::xml_node parent, std::string_view local) {
    for (auto child : parent.children()) {
        if (child.type() == pugi::node_element && local_name(child.name()) == local) return child;
    }
    return {};
}

pugi::xml_node find_descendant(pugi::xml_node root, std::string_view local) {
    for (auto child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        if (local_name(child.name()) == local) return child;
        if (auto found = find_descendant(child, local)) return found;
    }
    return {};
}

}  // namespace

PresentationXml::PresentationXml() : document_(std::make_unique<pugi::xml_document>()) {}

std::optional<PresentationXml> PresentationXml::parse(std::string_view bytes) {
    PresentationXml out;
    if (!opc::parse_xml(*out.document_, bytes)) return std::nullopt;
    auto root = out.document_->document_element();
    if (local_name(root.name()) != "presentation") return std::nullopt;
    out.prefix_ = prefix_of(root.name());
    for (auto attribute : root.attributes()) {
        std::string_view name = attribute.name();
        if (name.starts_with("xmlns:") && attribute.value() == schema::rel_ns)
            out.relation_prefix_ = std::string(name.substr(6)) + ":";
    }
    if (out.relation_prefix_.empty()) {
        root.append_attribute("xmlns:r") = std::string(schema::rel_ns).c_str();
        out.relation_prefix_ = "r:";
    }
    return out;
}

std::string PresentationXml::bytes() const { return opc::write_xml(*document_); }

std::string PresentationXml::qualified(std::string_view local) const {
    return prefix_ + std::string(local);
}

pugi::xml_node PresentationXml::list(std::string_view local) {
    auto root = document_->document_element();
    if (auto found = find_local(root, local)) return found;
    auto rank = order_of(local);
    for (auto child : root.children()) {
        if (child.type() == pugi::node_element && order_of(local_name(child.name())) > rank)
            return root.insert_child_before(qualified(local).c_str(), child);
    }
    return root.append_child(qualified(local).c_str());
}

std::vector<ListedPart> PresentationXml::entries(std::string_view list_name) const {
    std::vector<ListedPart> out;
    auto list = find_local(document_->document_element(), list_name);
    auto id_attribute = relation_prefix_ + "id";
    for (auto child : list.children()) {
        if (child.type() != pugi::node_element) continue;
        out.push_back({number(child.attribute("id").value()),
                       child.attribute(id_attribute.c_str()).value()});
    }
    return out;
}

std::vector<ListedPart> PresentationXml::slides() const { return entries("sldIdLst"); }

std::vector<ListedPart> PresentationXml::masters() const { return entries("sldMasterIdLst"); }

std::optional<std::string> PresentationXml::notes_master() const {
    auto listed = entries("notesMasterIdLst");
    if (listed.empty()) return std::nullopt;
    return listed.front().relationship_id;
}

void PresentationXml::insert_slides(std::size_t position, const std::vector<ListedPart>& slides) {
    auto list = this->list("sldIdLst");
    pugi::xml_node after;
    std::size_t seen = 0;
    for (auto child : list.children()) {
        if (seen == position) break;
        if (child.type() == pugi::node_element) {
            after = child;
            ++seen;
        }
    }
    for (const auto& slide : slides) {
        auto node = after ? list.insert_child_after(qualified("sldId").c_str(), after)
                          : list.prepend_child(qualified("sldId").c_str());
        node.append_attribute("id") = slide.id;
        node.append_attribute((relation_prefix_ + "id").c_str()) = slide.relationship_id.c_str();
        after = node;
    }
}

void PresentationXml::add_master(const ListedPart& master) {
    auto node = list("sldMasterIdLst").append_child(qualified("sldMasterId").c_str());
    node.append_attribute("id") = master.id;
    node.append_attribute((relation_prefix_ + "id").c_str()) = master.relationship_id.c_str();
}

void PresentationXml::set_notes_master(const std::string& relationship_id) {
    auto list = this->list("notesMasterIdLst");
    list.remove_children();
    list.append_child(qualified("notesMasterId").c_str())
        .append_attribute((relation_prefix_ + "id").c_str()) = relationship_id.c_str();
}

void PresentationXml::add_to_sections(std::size_t position,
                                      const std::vector<unsigned long long>& ids) {
    auto extensions = find_local(document_->document_element(), "extLst");
    auto sections = extensions ? find_descendant(extensions, "sectionLst") : pugi::xml_node();
    auto first = find_local(sections, "section");
    if (!first || ids.empty()) return;
    auto existing = slides();
    pugi::xml_node list;
    pugi::xml_node after;
    if (position > 0 && position <= existing.size()) {
        auto wanted = existing[position - 1].id;
        for (auto section : sections.children()) {
            auto slides = find_local(section, "sldIdLst");
            for (auto slide : slides.children()) {
                if (number(slide.attribute("id").value()) == wanted) {
                    list = slides;
                    after = slide;
                }
            }
        }
    }
    if (!list) {
        list = find_local(first, "sldIdLst");
        if (!list) list = first.append_child((prefix_of(first.name()) + "sldIdLst").c_str());
    }
    auto element = prefix_of(list.name()) + "sldId";
    for (auto id : ids) {
        after = after ? list.insert_child_after(element.c_str(), after)
                      : list.prepend_child(element.c_str());
        after.append_attribute("id") = id;
    }
}

}  // namespace hapchigi::pml
