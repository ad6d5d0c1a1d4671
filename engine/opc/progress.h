#pragma once

#include <cstddef>
#include <functional>

namespace hapchigi::opc {

// How far a long step has come: `done` of `total` (slides inserted, parts saved). Called on
// the thread doing the work.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

} // namespace hapchigi::opc
