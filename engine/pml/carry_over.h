#pragma once

#include "engine/pml/document.h"
#include "engine/pml/source_deck.h"

#include <vector>

namespace hapchigi::pml {

// Once the `source_slides` of `source` are imported into `destination` as its `slides`, in the
// same order (`insertion` tells what the import added; `presentation_xml` is the source's
// presentation part as read): what they name
// outside their own parts (table styles, embedded fonts, comment authors) joins the destination's
// presentation-wide lists, links to what stays behind (custom shows) are dropped, and the new parts
// are fitted to the destination's slide size.
void carry_over_references(Document& destination, const opc::PendingChanges& insertion,
                           const SourceDeck& source, const opc::PartName& source_presentation,
                           const pugi::xml_document& presentation_xml,
                           const std::vector<opc::PartName>& source_slides,
                           const std::vector<opc::PartName>& slides);

} // namespace hapchigi::pml
