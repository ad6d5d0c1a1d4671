#include "engine/pml/carry_over.h"

#include "engine/opc/package_view.h"
#include "engine/pml/custom_shows.h"
#include "engine/pml/embedded_fonts.h"
#include "engine/pml/modern_comment_authors.h"
#include "engine/pml/slide_size_scaling.h"
#include "engine/pml/table_styles.h"

namespace hapchigi::pml {

// The source's presentation part and each imported slide are read once for all that looks
// into them: reading a small part costs more than scanning it.
void carry_over_references(Document& destination, const opc::PendingChanges& insertion,
                           const SourceDeck& source, const opc::PartName& source_presentation,
                           const std::vector<opc::PartName>& slides) {
    pugi::xml_document presentation;
    opc::parse_part(presentation, source, source_presentation, source.display_name());
    std::vector<std::string> slide_xml;
    slide_xml.reserve(slides.size());
    for (const auto& slide : slides)
        slide_xml.push_back(destination.model.read(slide));
    merge_modern_comment_authors(destination, source, source_presentation, slides);
    merge_table_styles(destination, source, source_presentation, slide_xml);
    merge_embedded_fonts(destination, source, source_presentation, presentation, slides);
    drop_custom_show_actions(destination, slides, slide_xml);
    fit_imported_parts(destination, insertion, presentation);
}

} // namespace hapchigi::pml
