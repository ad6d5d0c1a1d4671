#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hapchigi::opc {

// Inflates a whole raw deflate stream whose inflated size is known, in one call. libdeflate
// does this several times faster than a zlib stream, whose set-up alone outweighs inflating a
// small part, and a package is mostly small parts. Nothing when the data is damaged or
// inflates to another size.
std::optional<std::string> inflate_whole(std::string_view compressed, std::size_t size);

} // namespace hapchigi::opc
