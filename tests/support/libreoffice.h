#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hapchigi::testing {

// Whether LibreOffice (soffice) is on the search path; tests that need it skip without.
bool libreoffice_installed();

// Whether this is the build under the sanitizers: what LibreOffice writes does not change with
// them, so tests of that alone run in the other build.
#ifdef __SANITIZE_ADDRESS__
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif

// Converts all `files` to `format` (an extension LibreOffice knows: "ppt", "pptx") in one
// LibreOffice start with a throw-away profile, into `folder`, each named after its input and
// read with `input_filter` when one is given; links to files are written as absolute paths.
// Returns the converted files in order; a file LibreOffice could not convert is not there.
std::vector<std::filesystem::path>
libreoffice_convert(const std::vector<std::filesystem::path>& files, const std::string& format,
                    const std::filesystem::path& folder, const std::string& input_filter = "");

} // namespace hapchigi::testing
