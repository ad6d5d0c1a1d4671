#pragma once

#include "engine/pml/document.h"
#include "engine/pml/slide_scan.h"
#include "engine/pml/source_deck.h"

#include <string>
#include <vector>

namespace hapchigi::pml {

// Tables name their style by GUID from the presentation's table style list; styles the
// imported slides (`scans`, what their text holds) use that the destination lacks are copied
// from the source's list.
void merge_table_styles(Document& destination, const SourceDeck& source,
                        const opc::PartName& source_presentation,
                        const std::vector<const SlideScan*>& scans);

} // namespace hapchigi::pml
