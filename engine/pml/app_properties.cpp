#include "engine/pml/app_properties.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/app_titles.h"
#include "engine/pml/outline.h"
#include "engine/pml/presentation_xml.h"

#include <future>
#include <memory>

namespace hapchigi::pml {
namespace {

struct SlideCounts {
    std::size_t slides = 0;
    std::size_t notes = 0;
    std::size_t hidden = 0;
};

SlideCounts count_slides(const Document& document, const Outline& outline,
                         const std::vector<SlideSummary>& summaries) {
    SlideCounts counts{.slides = outline.slides.size()};
    for (std::size_t i = 0; i < outline.slides.size(); ++i) {
        if (document.model.relationships(outline.slides[i]).has_type(schema::rel::notes_slide))
            ++counts.notes;
        counts.hidden += summaries[i].hidden ? 1 : 0;
    }
    return counts;
}

std::vector<SlideSummary> summarise_slides(const opc::PackageView& model,
                                           const std::vector<opc::PartName>& slides) {
    std::vector<SlideSummary> summaries;
    summaries.reserve(slides.size());
    for (const auto& slide : slides)
        summaries.push_back(summarise_slide(model, slide));
    return summaries;
}

void set_child_text(pugi::xml_node parent, std::string_view local, std::size_t value) {
    if (auto child = opc::child_element(parent, local))
        child.text().set(static_cast<unsigned long long>(value));
}

// The part's bytes as they are, when they cannot be read as XML.
std::string app_properties_xml(const Document& document, const opc::PartName& part) {
    const auto& model = document.model;
    auto bytes = model.read(part);
    pugi::xml_document xml;
    if (!opc::parse_xml(xml, bytes))
        return bytes;
    auto outline = read_outline(model, {});
    auto summaries = summarise_slides(model, outline.slides);
    auto counts = count_slides(document, outline, summaries);
    auto root = xml.document_element();
    set_child_text(root, "Slides", counts.slides);
    set_child_text(root, "Notes", counts.notes);
    set_child_text(root, "HiddenSlides", counts.hidden);
    write_title_lists(root, document, outline, summaries);
    return opc::write_xml(xml);
}

} // namespace

std::optional<opc::LatePart> app_properties(const Document& document) {
    const auto& model = document.model;
    auto package_relationships = model.relationships(opc::PartName::root());
    const auto* relationship = package_relationships.find_type(schema::rel::extended_properties);
    auto part = opc::target_part(opc::PartName::root(), relationship);
    if (!part || !model.contains(*part))
        return std::nullopt;
    // Shared, as the part is copied about; the last copy to go waits for the thread.
    auto bytes = std::make_shared<std::future<std::string>>(
        std::async(std::launch::async,
                   [&document, part = *part] { return app_properties_xml(document, part); }));
    return opc::LatePart{*part, [bytes] { return bytes->get(); }};
}

} // namespace hapchigi::pml
