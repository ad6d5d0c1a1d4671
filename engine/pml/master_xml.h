#pragma once

#include "engine/pml/id_pool.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hapchigi::pml {

// The ids of a slide master's p:sldLayoutIdLst.
std::vector<unsigned long long> layout_ids(std::string_view master_xml);

// Gives every layout id that is taken or out of range a fresh one from `pool`, marking all ids
// used. Returns the rewritten part, or nothing when no id had to change.
std::optional<std::string> renumber_layout_ids(std::string_view master_xml, IdPool& pool);

}  // namespace hapchigi::pml
