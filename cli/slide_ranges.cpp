/*
 * Turns the text of a slide option into spans by cutting it at commas, then each piece at its
 * first dash. "2-3,5" gives {2,3} and {5,5}, "4-" gives {4, no end}, and "5-2" stays {5,2}, as
 * order is not checked here. Errors quote the whole text, not just the piece at fault.
 */
#include "cli/slide_ranges.h"

#include <charconv>
#include <optional>
#include <string>

#include "i18n/messages.h"

namespace hapchigi::cli {
namespace {

using i18n::translate;

UsageError bad_ranges(std::string_view text, const std::string& why) {
    return UsageError(translate("option -s (--slides) takes slide numbers like 2-3,5 or 4-; "
                                "\"%1$s\" %2$s",
                                {std::string(text), why}));
}

long long slide_number(std::string_view digits, std::string_view text) {
    long long number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error == std::errc::result_out_of_range)
        throw bad_ranges(text, translate("names a slide number too large"));
    // An empty piece, as in "2,,3" or before the dash of "-3", ends here, as do trailing
    // characters. from_chars accepts a minus, so the second half of "2--3" has to be refused by
    // its first character.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        digits.front() == '-')
        throw bad_ranges(text, translate("is not one"));
    if (number < 1)
        throw bad_ranges(text, translate("names a slide 0; slides are counted from 1"));
    return number;
}

void add_range(std::string_view range, std::string_view text, std::vector<SlideSpan>& ranges) {
    const auto dash = range.find('-');
    const auto first = slide_number(range.substr(0, dash), text);
    if (dash == std::string_view::npos) {
        ranges.push_back({first, first});
        return;
    }
    if (dash + 1 == range.size()) {
        ranges.push_back({first, std::nullopt});
        return;
    }
    ranges.push_back({first, slide_number(range.substr(dash + 1), text)});
}

} // namespace

std::vector<SlideSpan> parse_slide_ranges(std::string_view text) {
    std::vector<SlideSpan> ranges;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        // Without a further comma the count is huge, and substr cuts it to the rest of the text.
        add_range(text.substr(start, comma - start), text, ranges);
        if (comma == std::string_view::npos)
            return ranges;
        start = comma + 1;
    }
}

} // namespace hapchigi::cli
