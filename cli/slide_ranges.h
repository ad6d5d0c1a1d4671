#pragma once

#include "cli/command_line.h"

#include <string_view>
#include <vector>

namespace hapchigi::cli {

// Reads the slides an -s option names ("2-3,5", "4-", "5-2"), in the order given. Throws
// UsageError for text that is not a list of slide numbers counted from 1.
std::vector<SlideSpan> parse_slide_ranges(std::string_view text);

} // namespace hapchigi::cli
