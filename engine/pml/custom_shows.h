#pragma once

#include "engine/pml/document.h"

#include <string>
#include <vector>

namespace hapchigi::pml {

// An inserted file's custom shows stay behind, so the links on its imported `slides` (whose XML
// is `slide_xml`, in the same order) that start one are removed; the text or shape carrying them
// stays.
void drop_custom_show_actions(Document& destination, const std::vector<opc::PartName>& slides,
                              const std::vector<std::string>& slide_xml);

} // namespace hapchigi::pml
