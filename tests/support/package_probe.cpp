/*
 * Opens a written package through the engine and copies what tests compare into plain fields. The
 * constructor goes from the entry list to the outline, then follows it to the presentation,
 * masters, slides and notes; exceptions from the engine pass to the caller. A second route skips
 * the deck and unpacks the entries straight from the package.
 */
#include "tests/support/package_probe.h"

#include "engine/opc/source_package.h"
#include "engine/opc/xml_text.h"
#include "engine/pml/input_file.h"
#include "engine/pml/master_xml.h"
#include "engine/pml/outline.h"
#include "engine/pml/source_deck.h"

#include <algorithm>

namespace hapchigi::testing {
namespace {

// Matches by local name, so the prefix does not matter. Texts "A" and "B" give "A|B"; an empty
// first text adds no bar.
std::string all_text(const std::string& xml) {
    pugi::xml_document document;
    if (!opc::parse_xml(document, xml))
        return "<malformed>";
    std::string out;
    for (auto node : document.select_nodes("//*[local-name()='t']")) {
        if (!out.empty())
            out += '|';
        out += node.node().text().get();
    }
    return out;
}

} // namespace

PackageProbe::PackageProbe(const std::filesystem::path& file) {
    pml::SourceDeck deck(pml::open_input(file));
    for (const auto& entry : deck.package().entries())
        part_names.push_back(entry.name.str());
    auto outline = pml::read_outline(deck, file);
    main_content_type = deck.content_type(outline.presentation).value_or("");
    presentation_xml = deck.read(outline.presentation);
    auto xml = pml::read_presentation_xml(deck, outline.presentation, file);
    for (const auto& slide : xml.slides())
        slide_ids.push_back(slide.id);
    // Master ids come first, then the layout ids master by master.
    for (const auto& master : xml.masters())
        master_and_layout_ids.push_back(master.id);
    masters = outline.masters.size();
    for (const auto& master : outline.masters) {
        auto ids = pml::layout_ids(deck.read(master));
        master_and_layout_ids.insert(master_and_layout_ids.end(), ids.begin(), ids.end());
    }
    for (const auto& slide : outline.slides) {
        slide_texts.push_back(all_text(deck.read(slide)));
        auto relationships = deck.relationships(slide);
        const auto* notes = relationships.find_type(
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesSlide");
        // Pushes a value for each slide, so notes_texts[i] belongs to slide_texts[i].
        notes_texts.push_back(notes ? all_text(deck.read(*slide.resolve(notes->target))) : "");
    }
    opc::PartName app("/docProps/app.xml");
    if (deck.contains(app))
        app_xml = deck.read(app);
}

std::size_t PackageProbe::count_parts(const std::string& prefix) const {
    // The prefix is matched literally: "/ppt/slides/" also counts names under
    // "/ppt/slides/_rels/".
    return static_cast<std::size_t>(
        std::count_if(part_names.begin(), part_names.end(),
                      [&](auto& name) { return name.starts_with(prefix); }));
}

std::map<std::string, std::string> package_contents(const std::filesystem::path& file) {
    opc::SourcePackage package(file);
    std::map<std::string, std::string> out;
    for (const auto& entry : package.entries())
        out[entry.name.str()] = package.read(entry);
    return out;
}

} // namespace hapchigi::testing
