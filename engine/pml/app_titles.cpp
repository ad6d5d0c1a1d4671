#include "engine/pml/app_titles.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/outline.h"
#include "engine/pml/related_parts.h"
#include "engine/pml/schema.h"

#include <string>
#include <utility>
#include <vector>

namespace hapchigi::pml {
namespace {

// What the office suite lists for a slide without a title.
constexpr const char* untitled = "PowerPoint Presentation";

// The local name of an element or attribute as expat names it.
std::string_view local_part(std::string_view name) {
    auto space = name.rfind(' ');
    return space == std::string_view::npos ? name : name.substr(space + 1);
}

std::string_view attribute(const char* const* attributes, std::string_view name) {
    for (; *attributes; attributes += 2)
        if (name == attributes[0])
            return attributes[1];
    return {};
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

void SlideSummariser::begin() {
    *this = SlideSummariser();
}

// A shape is looked into only while no title has been found, and a shape within a shape is
// part of it; what it holds is read as the office suite reads a title: the placeholder type
// from the shape's properties, each paragraph's runs of text.
void SlideSummariser::start_element(std::string_view name, const char* const* attributes) {
    ++depth_;
    auto local = local_part(name);
    if (depth_ == 1) {
        auto show = attribute(attributes, "show");
        hidden_ = show == "0" || show == "false";
    }
    if (shape_ == 0) {
        if (local == "sp" && !found_) {
            shape_ = depth_;
            title_shape_ = false;
            text_.clear();
        }
        return;
    }
    if (properties_ == 0 && local == "nvPr") {
        properties_ = depth_;
    } else if (properties_ != 0 && placeholder_ == 0 && local == "ph") {
        placeholder_ = depth_;
        auto type = attribute(attributes, "type");
        title_shape_ |= type == "title" || type == "ctrTitle";
    }
    if (paragraph_ == 0 && local == "p") {
        paragraph_ = depth_;
        if (!text_.empty())
            text_ += ' ';
    } else if (paragraph_ != 0 && run_text_ == 0 && local == "t") {
        run_text_ = depth_;
    }
}

void SlideSummariser::end_element() {
    for (auto* open : {&run_text_, &paragraph_, &placeholder_, &properties_})
        if (*open == depth_)
            *open = 0;
    if (shape_ == depth_) {
        shape_ = 0;
        found_ = title_shape_ && !text_.empty();
        // The text of a shape that gives no title is let go: thousands of slides wait for the
        // end of a save, each holding what it kept.
        if (!found_)
            text_ = std::string();
    }
    --depth_;
}

void SlideSummariser::text(std::string_view characters) {
    if (run_text_ != 0 && run_text_ == depth_)
        text_ += characters;
}

void SlideSummariser::heard_as(const opc::XmlListener& heard) {
    *this = static_cast<const SlideSummariser&>(heard);
}

SlideSummary SlideSummariser::take_summary() {
    return {found_ ? std::move(text_) : untitled, hidden_};
}

void ThemeNamer::begin() {
    *this = ThemeNamer();
}

void ThemeNamer::start_element(std::string_view, const char* const* attributes) {
    if (std::exchange(started_, true))
        return;
    name_ = std::string(attribute(attributes, "name"));
}

void ThemeNamer::heard_as(const opc::XmlListener& heard) {
    *this = static_cast<const ThemeNamer&>(heard);
}

std::string theme_name(const opc::PackageView& package, const opc::PartName& master) {
    auto theme = opc::linked_part(package, master, schema::rel::theme);
    pugi::xml_document xml;
    if (!theme || !opc::parse_xml(xml, package.read(*theme)))
        return {};
    return xml.document_element().attribute("name").value();
}

void write_title_lists(pugi::xml_node properties, std::vector<std::string> theme_names,
                       std::vector<std::string> slide_titles) {
    std::vector<std::pair<std::string, std::vector<std::string>>> groups{
        {"Theme", std::move(theme_names)}, {"Slide Titles", std::move(slide_titles)}};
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
