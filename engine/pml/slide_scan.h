#pragma once

#include <set>
#include <string>
#include <string_view>

namespace hapchigi::pml {

// What an insertion looks for in the text of each slide it takes: a scan of the bytes finds
// it, as most slides have none of it, and the thread that opens decks ahead of their turn can
// make it before the insertion asks.
struct SlideScan {
    std::set<std::string, std::less<>> table_style_ids; // of a:tableStyleId elements
    bool starts_custom_show = false;                    // an action link into a custom show
};

SlideScan scan_slide(std::string_view xml);

// The start of an action link that opens one of the presentation's custom shows.
inline constexpr std::string_view custom_show_action = "ppaction://customshow";

} // namespace hapchigi::pml
