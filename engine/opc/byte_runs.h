#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hapchigi::opc {

// A run of a part's bytes and what takes its place.
struct ByteRun {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string text;

    bool operator==(const ByteRun&) const = default;
};

// `bytes` with each run replaced; the runs are in order and do not overlap.
std::string with_runs(std::string_view bytes, const std::vector<ByteRun>& runs);

} // namespace hapchigi::opc
