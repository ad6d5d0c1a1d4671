#pragma once

#include "engine/pml/document.h"
#include "engine/pml/source_deck.h"

#include <vector>

namespace hapchigi::pml {

// Runs once the imported slides are listed, each in the section of the slide it follows. When
// the source has sections of its own, those come along instead (new ids, slide ids mapped to
// `new_ids`, given in the order of `source_slides`), splitting the destination's section at the
// insertion point, so that every slide stays in exactly one section, in slide order.
void carry_over_sections(Document& destination, const SourceDeck& source,
                         const opc::PartName& source_presentation,
                         const std::vector<opc::PartName>& source_slides,
                         const std::vector<unsigned long long>& new_ids);

} // namespace hapchigi::pml
