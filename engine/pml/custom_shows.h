#pragma once

#include "engine/pml/document.h"

#include <vector>

namespace hapchigi::pml {

// An inserted file's custom shows stay behind, so the links on its imported `slides` that
// start one are removed; the text or shape carrying them stays.
void drop_custom_show_actions(Document& destination, const std::vector<opc::PartName>& slides);

} // namespace hapchigi::pml
