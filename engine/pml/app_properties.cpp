/*
 * Brings the counts and title lists of app.xml up to date from what is heard while a save goes
 * through the slides and themes. The constructor parses the part and prepares one listener per
 * slide and per distinct theme; watch() hands these out by part name, and write() gathers what
 * they heard into the parsed tree. An empty part_ turns both calls into no-ops.
 */
#include "engine/pml/app_properties.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/outline.h"

namespace hapchigi::pml {
namespace {

// An element the part lacks is left out, not added.
void set_child_text(pugi::xml_node parent, std::string_view local, std::size_t value) {
    if (auto child = opc::child_element(parent, local))
        child.text().set(static_cast<unsigned long long>(value));
}

} // namespace

AppProperties::AppProperties(const Document& document) : document_(document) {
    const auto& model = document.model;
    auto package_relationships = model.relationships(opc::PartName::root());
    const auto* relationship = package_relationships.find_type(schema::rel::extended_properties);
    auto part = opc::target_part(opc::PartName::root(), relationship);
    if (!part || !model.contains(*part) || !opc::parse_xml(xml_, model.read(*part)))
        return;
    // Set only after the parse succeeds, since the other methods take it as proof that xml_ is
    // usable.
    part_ = std::move(part);
    auto outline = read_outline(model, {});
    masters_ = std::move(outline.masters);
    for (const auto& master : masters_)
        themes_.push_back(opc::linked_part(static_cast<const opc::PackageView&>(model), master,
                                           schema::rel::theme));
    // Masters sharing a theme share one namer, as try_emplace keeps the existing entry.
    for (const auto& theme : themes_)
        if (theme)
            theme_namers_.try_emplace(*theme);
    opc::PartNameRefMap<std::size_t> listed;
    for (std::size_t i = 0; i < outline.slides.size(); ++i)
        listed.emplace(outline.slides[i], i);
    // Sized once and for all: listener() gives out pointers into these elements, so the vector
    // must not grow afterwards.
    slides_ = std::vector<Slide>(outline.slides.size());
    slide_index_.reserve(listed.size());
    for (const auto& name : model.names()) {
        if (auto found = listed.find(name); found != listed.end()) {
            slide_index_.emplace(name, found->second);
            slides_[found->second].name = &name;
        }
    }
}

opc::PartWatch AppProperties::watch() {
    if (!part_)
        return {};
    // The callback captures this, so the object must outlive the save that uses it.
    return {.listener =
                [this](const opc::PartName& part, const opc::Relationships* relationships) {
                    return listener(part, relationships);
                },
            .held_back = part_};
}

opc::XmlListener* AppProperties::listener(const opc::PartName& part,
                                          const opc::Relationships* relationships) {
    auto found = slide_index_.find(part);
    if (found == slide_index_.end()) {
        auto theme = theme_namers_.find(part);
        return theme == theme_namers_.end() ? nullptr : &theme->second;
    }
    auto& slide = slides_[found->second];
    // Without relationships has_notes stays empty, which differs from false: write() then looks
    // them up itself.
    if (relationships)
        slide.has_notes = relationships->has_type(schema::rel::notes_slide);
    return &slide.summariser;
}

void AppProperties::write(opc::PackageWriter& writer) {
    if (!part_)
        return;
    std::vector<std::string> titles;
    titles.reserve(slides_.size());
    std::size_t notes = 0, hidden = 0;
    for (auto& slide : slides_) {
        // Moves the title out, so a second write() would lose it.
        auto summary = slide.summariser.take_summary();
        titles.push_back(std::move(summary.title));
        hidden += summary.hidden ? 1 : 0;
        if (!slide.has_notes && slide.name)
            slide.has_notes =
                document_.model.relationships(*slide.name).has_type(schema::rel::notes_slide);
        notes += slide.has_notes.value_or(false) ? 1 : 0;
    }
    auto root = xml_.document_element();
    // Hidden slides count here too: three slides with one hidden give Slides 3 and HiddenSlides 1.
    set_child_text(root, "Slides", slides_.size());
    set_child_text(root, "Notes", notes);
    set_child_text(root, "HiddenSlides", hidden);
    std::vector<std::string> theme_names;
    theme_names.reserve(masters_.size());
    for (std::size_t i = 0; i < masters_.size(); ++i) {
        // A theme the save did not check as XML is read for its name.
        const auto* heard = themes_[i] ? &theme_namers_.at(*themes_[i]).name() : nullptr;
        // A theme heard without a name attribute yields an empty string, not an empty optional,
        // and is not read again.
        theme_names.push_back(heard && *heard ? **heard : theme_name(document_.model, masters_[i]));
    }
    write_title_lists(root, std::move(theme_names), std::move(titles));
    writer.add_bytes(*part_, opc::write_xml(xml_));
}

} // namespace hapchigi::pml
