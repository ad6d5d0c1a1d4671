#pragma once

#include "engine/pml/document.h"
#include "engine/pml/slide_scan.h"

#include <vector>

namespace hapchigi::pml {

// An inserted file's custom shows stay behind, so the links on its imported `slides` (`scans`
// tells what their text holds, in the same order) that start one are removed; the text or shape
// carrying them stays.
void drop_custom_show_actions(Document& destination, const std::vector<opc::PartName>& slides,
                              const std::vector<const SlideScan*>& scans);

} // namespace hapchigi::pml
