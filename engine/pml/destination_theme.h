#pragma once

#include "engine/pml/document.h"

#include <vector>

namespace hapchigi::pml {

// The office suite's own way of inserting: the imported `slides` (already listed at `index`)
// take the master of the slide they follow (of the slide after them when they come first).
// Each takes that master's layout of the same name as its own, else one of the same type;
// a layout without a match comes along into that master. Masters, layouts and themes that
// the import brought and no slide uses any more are dropped again (`insertion` tells what the
// import added).
void apply_destination_theme(Document& destination, const opc::PendingChanges& insertion,
                             std::size_t index, const std::vector<opc::PartName>& slides);

} // namespace hapchigi::pml
