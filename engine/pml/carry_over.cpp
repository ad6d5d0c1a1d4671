#include "engine/pml/carry_over.h"

#include "engine/pml/custom_shows.h"
#include "engine/pml/embedded_fonts.h"
#include "engine/pml/modern_comment_authors.h"
#include "engine/pml/slide_size_scaling.h"
#include "engine/pml/table_styles.h"

namespace hapchigi::pml {

// Each imported slide's text is scanned once for all that looks into it, as the source's
// presentation part was read once for its outline: reading a small part costs more than
// scanning it.
void carry_over_references(Document& destination, const opc::PendingChanges& insertion,
                           const SourceDeck& source, const opc::PartName& source_presentation,
                           const pugi::xml_document& presentation_xml,
                           const std::vector<opc::PartName>& source_slides,
                           const std::vector<opc::PartName>& slides) {
    std::vector<const SlideScan*> scans;
    scans.reserve(source_slides.size());
    for (const auto& slide : source_slides)
        scans.push_back(&source.scan(slide));
    merge_modern_comment_authors(destination, source, source_presentation, slides);
    merge_table_styles(destination, source, source_presentation, scans);
    merge_embedded_fonts(destination, source, source_presentation, presentation_xml, slides);
    drop_custom_show_actions(destination, slides, scans);
    fit_imported_parts(destination, insertion, presentation_xml);
}

} // namespace hapchigi::pml
