#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace hapchigi::cli {

// Slides of one input, counted from 1, both ends included: to the last slide when `last` is
// empty, backwards when it comes before `first`.
struct SlideSpan {
    long long first = 1;
    std::optional<long long> last;
    friend bool operator==(const SlideSpan&, const SlideSpan&) = default;
};

struct Input {
    std::filesystem::path file;    // a presentation, or a folder of them
    std::vector<SlideSpan> slides; // every slide when empty
};

struct MergeRequest {
    std::filesystem::path output;
    std::vector<Input> inputs;
    bool destination_theme = false; // inserted slides take the design of the slide they follow
};
struct HelpRequest {};
struct VersionRequest {};

using Request = std::variant<MergeRequest, HelpRequest, VersionRequest>;

// A command line that does not say what to do; the message fits after "hapchigi-merge: ".
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Request parse_command_line(const std::vector<std::string>& arguments);

std::string usage_text();

} // namespace hapchigi::cli
