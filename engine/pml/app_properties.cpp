#include "engine/pml/app_properties.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/app_titles.h"
#include "engine/pml/outline.h"
#include "engine/pml/presentation_xml.h"

#include <future>
#include <thread>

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

// Each slide is read once for its title and whether it is hidden; on two threads when there
// are many, as the save has nothing else to do until they are counted. The first damaged slide
// in their order is the one reported.
std::vector<SlideSummary> summarise_slides(const opc::PackageView& model,
                                           const std::vector<opc::PartName>& slides) {
    std::vector<SlideSummary> summaries(slides.size());
    auto summarise = [&](std::size_t from, std::size_t to) {
        for (auto i = from; i < to; ++i)
            summaries[i] = summarise_slide(model, slides[i]);
    };
    constexpr std::size_t worth_a_thread = 64;
    if (slides.size() < worth_a_thread || std::thread::hardware_concurrency() < 2) {
        summarise(0, slides.size());
        return summaries;
    }
    auto half = slides.size() / 2;
    auto second_half = std::async(std::launch::async, summarise, half, slides.size());
    summarise(0, half);
    second_half.get();
    return summaries;
}

void set_child_text(pugi::xml_node parent, std::string_view local, std::size_t value) {
    if (auto child = opc::child_element(parent, local))
        child.text().set(static_cast<unsigned long long>(value));
}

} // namespace

void update_app_properties(Document& document) {
    auto& model = document.model;
    auto package_relationships = model.relationships(opc::PartName::root());
    const auto* relationship = package_relationships.find_type(schema::rel::extended_properties);
    auto part = opc::target_part(opc::PartName::root(), relationship);
    if (!part || !model.contains(*part))
        return;
    pugi::xml_document xml;
    if (!opc::parse_xml(xml, model.read(*part)))
        return;
    auto outline = read_outline(model, {});
    auto summaries = summarise_slides(model, outline.slides);
    auto counts = count_slides(document, outline, summaries);
    auto root = xml.document_element();
    set_child_text(root, "Slides", counts.slides);
    set_child_text(root, "Notes", counts.notes);
    set_child_text(root, "HiddenSlides", counts.hidden);
    write_title_lists(root, document, outline, summaries);
    model.put(*part, opc::write_xml(xml));
}

} // namespace hapchigi::pml
