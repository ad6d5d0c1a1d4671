#include "engine/pml/carry_over.h"

#include "engine/pml/custom_shows.h"
#include "engine/pml/embedded_fonts.h"
#include "engine/pml/modern_comment_authors.h"
#include "engine/pml/slide_size_scaling.h"
#include "engine/pml/table_styles.h"

namespace hapchigi::pml {

void carry_over_references(Document& destination, const opc::PendingChanges& insertion,
                           const SourceDeck& source, const opc::PartName& source_presentation,
                           const std::vector<opc::PartName>& slides) {
    merge_modern_comment_authors(destination, source, source_presentation, slides);
    merge_table_styles(destination, source, source_presentation, slides);
    merge_embedded_fonts(destination, source, source_presentation, slides);
    drop_custom_show_actions(destination, slides);
    fit_imported_parts(destination, insertion, source, source_presentation);
}

} // namespace hapchigi::pml
