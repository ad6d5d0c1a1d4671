#include "engine/pml/app_titles.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/outline.h"
#include "engine/pml/related_parts.h"
#include "engine/pml/schema.h"

#include <string>
#include <vector>

namespace hapchigi::pml {
namespace {

using opc::local_name;

// What the office suite lists for a slide without a title.
constexpr const char* untitled = "PowerPoint Presentation";

// The descendants of `node` whose local name is `local`, in document order, not looking inside
// a match. A walk rather than XPath, which compiles its query on every call: this runs for every
// slide of a merge.
template <typename Visit>
void for_each_named(pugi::xml_node node, std::string_view local, const Visit& visit) {
    for (auto child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (local_name(child.name()) == local)
            visit(child);
        else
            for_each_named(child, local, visit);
    }
}

bool is_title_placeholder(pugi::xml_node shape) {
    bool title = false;
    for_each_named(shape, "nvPr", [&](pugi::xml_node properties) {
        for_each_named(properties, "ph", [&](pugi::xml_node placeholder) {
            std::string_view type = placeholder.attribute("type").value();
            title |= type == "title" || type == "ctrTitle";
        });
    });
    return title;
}

std::string slide_title(const pugi::xml_document& xml) {
    std::string found;
    for_each_named(xml, "sp", [&](pugi::xml_node shape) {
        if (!found.empty() || !is_title_placeholder(shape))
            return;
        std::string title;
        for_each_named(shape, "p", [&](pugi::xml_node paragraph) {
            if (!title.empty())
                title += ' ';
            for_each_named(paragraph, "t",
                           [&](pugi::xml_node text) { title += text.text().get(); });
        });
        found = std::move(title);
    });
    return found.empty() ? untitled : found;
}

std::string theme_name(const opc::PackageView& package, const opc::PartName& master) {
    auto theme = opc::linked_part(package, master, schema::rel::theme);
    pugi::xml_document xml;
    if (!theme || !opc::parse_xml(xml, package.read(*theme)))
        return {};
    return xml.document_element().attribute("name").value();
}

// A vt:vector of `type` holding `size` items, replacing the element `local` of `properties`.
pugi::xml_node fresh_vector(pugi::xml_node properties, const std::string& vt,
                            std::string_view local, const char* type, std::size_t size) {
    auto name = opc::sibling_name(properties, local);
    auto old = properties.child(name.c_str());
    auto list = old ? properties.insert_child_before(name.c_str(), old)
                    : properties.append_child(name.c_str());
    if (old)
        properties.remove_child(old);
    auto vector = list.append_child((vt + "vector").c_str());
    vector.append_attribute("size") = static_cast<unsigned long long>(size);
    vector.append_attribute("baseType") = type;
    return vector;
}

} // namespace

SlideSummary summarise_slide(const opc::PackageView& package, const opc::PartName& slide) {
    pugi::xml_document xml;
    if (!opc::parse_xml(xml, package.read(slide)))
        return {untitled, false};
    std::string_view show = xml.document_element().attribute("show").value();
    return {slide_title(xml), show == "0" || show == "false"};
}

void write_title_lists(pugi::xml_node properties, const Document& document, const Outline& outline,
                       const std::vector<SlideSummary>& slides) {
    std::vector<std::pair<std::string, std::vector<std::string>>> groups{{"Theme", {}},
                                                                         {"Slide Titles", {}}};
    for (const auto& master : outline.masters)
        groups[0].second.push_back(theme_name(document.model, master));
    for (const auto& slide : slides)
        groups[1].second.push_back(slide.title);
    auto vt = opc::namespace_prefix(properties, schema::doc_props_vtypes_ns.data(), "vt");
    auto pairs = fresh_vector(properties, vt, "HeadingPairs", "variant", groups.size() * 2);
    std::size_t total = 0;
    for (const auto& [heading, titles] : groups) {
        pairs.append_child((vt + "variant").c_str()).append_child((vt + "lpstr").c_str()).text() =
            heading.c_str();
        pairs.append_child((vt + "variant").c_str()).append_child((vt + "i4").c_str()).text() =
            static_cast<unsigned long long>(titles.size());
        total += titles.size();
    }
    auto names = fresh_vector(properties, vt, "TitlesOfParts", "lpstr", total);
    for (const auto& group : groups) {
        for (const auto& title : group.second)
            names.append_child((vt + "lpstr").c_str()).text() = title.c_str();
    }
}

} // namespace hapchigi::pml
