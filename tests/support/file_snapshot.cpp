/*
 * Records a path's existence, modification time and content; a missing path keeps the member
 * defaults.
 */
#include "tests/support/file_snapshot.h"

#include <fstream>
#include <sstream>

namespace hapchigi::testing {

FileSnapshot::FileSnapshot(const std::filesystem::path& file) {
    std::error_code error;
    auto status = std::filesystem::status(file, error);
    exists = std::filesystem::exists(status);
    if (!exists)
        return;
    modified = std::filesystem::last_write_time(file, error);
    if (std::filesystem::is_regular_file(status)) {
        // An empty file gives an empty string, which compares unequal to the nullopt a folder
        // keeps.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        bytes = std::move(content).str();
    }
}

} // namespace hapchigi::testing
