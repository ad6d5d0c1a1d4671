#pragma once

#include <cstdint>

namespace hapchigi::opc {

// Caps against zip bombs. Generous enough for decks holding several GB of media; the XML the
// engine reads into memory is bounded separately and much more tightly.
struct Limits {
    std::uint64_t max_entries = 100'000;
    std::uint64_t max_entry_size = std::uint64_t{16} << 30;
    std::uint64_t max_package_size = std::uint64_t{64} << 30;
    std::uint64_t max_read_size = std::uint64_t{256} << 20; // one part read into memory
    std::uint64_t max_ratio = 1000; // uncompressed : compressed, for entries above 1 MB
};

} // namespace hapchigi::opc
