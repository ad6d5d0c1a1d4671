#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hapchigi::testing {

// One entry of a hand-assembled zip: whatever libzip would refuse to write (duplicate names,
// sizes the central directory lies about) can be put down byte by byte.
struct RawEntry {
    std::string name;
    std::string data;
    bool deflate = true;
    std::optional<std::uint32_t> claimed_size; // the uncompressed size written in the headers
    std::optional<std::uint32_t> claimed_crc;  // the checksum written in the headers
    // Index of an earlier entry whose local header and data this one's central header names,
    // in place of its own.
    std::optional<std::size_t> shares_data_of;
};

std::uint32_t crc_of(const std::string& data);

// The bytes of a zip archive holding `entries` in order.
std::string raw_zip(const std::vector<RawEntry>& entries);

} // namespace hapchigi::testing
