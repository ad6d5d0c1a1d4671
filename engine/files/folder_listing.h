#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace hapchigi::files {

// Whether `file` is named as the window takes a presentation: an extension beginning with
// ".ppt" (.ppt, .pptx, .pptm), or an OpenDocument presentation's, in any case.
bool has_presentation_name(const std::filesystem::path& file);

// Whether the name `a` comes before `b` as a Korean file manager lists them: numbers by their
// value ("2" before "10"), Hangul before Latin letters, case only between names otherwise
// equal.
bool comes_before(std::string_view a, std::string_view b);

// The presentations directly in `folder` (not in folders inside it), by comes_before() of
// their names. Throws std::filesystem::filesystem_error when the folder cannot be listed.
std::vector<std::filesystem::path> presentations_in(const std::filesystem::path& folder);

} // namespace hapchigi::files
