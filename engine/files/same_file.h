#pragma once

#include <filesystem>

namespace hapchigi::files {

// Whether the two paths name one file: the same file by its identity, or, when one of them
// does not exist yet, by the path both resolve to.
bool same_file(const std::filesystem::path& left, const std::filesystem::path& right);

} // namespace hapchigi::files
