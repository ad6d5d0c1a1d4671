#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace hapchigi::cli {

struct MergeRequest {
    std::filesystem::path output;
    std::vector<std::filesystem::path> inputs;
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
