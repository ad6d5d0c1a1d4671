#pragma once

#include "engine/pml/document.h"
#include "engine/pml/source_deck.h"

#include <vector>

namespace hapchigi::pml {

// Modern comments name their authors by GUID in the presentation's author list: the authors
// that comments on the imported `slides` name and the destination lacks are added to it.
void merge_modern_comment_authors(Document& destination, const SourceDeck& source,
                                  const opc::PartName& source_presentation,
                                  const std::vector<opc::PartName>& slides);

} // namespace hapchigi::pml
