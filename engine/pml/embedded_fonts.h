#pragma once

#include "engine/pml/document.h"
#include "engine/pml/source_deck.h"

#include <vector>

namespace hapchigi::pml {

// Fonts the source embeds and that the imported `slides` (with their layouts, masters and
// themes) use are embedded in the destination too, unless it embeds a font of that name.
// `source_xml`: the source's presentation part, parsed.
void merge_embedded_fonts(Document& destination, const SourceDeck& source,
                          const opc::PartName& source_presentation,
                          const pugi::xml_document& source_xml,
                          const std::vector<opc::PartName>& slides);

} // namespace hapchigi::pml
