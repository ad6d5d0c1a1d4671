#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace hapchigi::files {

enum class CopySide { reading, writing };

// Copies what can be read from `from` to `to`, in large blocks, to its end; false as soon as
// more than `limit` bytes came, with those written. A read or write that fails calls
// `failed` with the side and the system's words for it, which must throw.
bool copy_to_end(int from, int to, std::uint64_t limit,
                 const std::function<void(CopySide, const std::string&)>& failed);

} // namespace hapchigi::files
