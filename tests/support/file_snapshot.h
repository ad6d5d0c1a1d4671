#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace hapchigi::testing {

// What a file was at one moment: its bytes (none for a folder) and its modification time.
// Two snapshots compare equal when nothing wrote to the file in between.
struct FileSnapshot {
    explicit FileSnapshot(const std::filesystem::path& file);
    bool exists = false;
    std::optional<std::string> bytes;
    std::filesystem::file_time_type modified{};
    bool operator==(const FileSnapshot&) const = default;
};

} // namespace hapchigi::testing
