#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hapchigi::testing {

// Whether LibreOffice (soffice) is on the search path; tests that need it skip without.
bool libreoffice_installed();

// Converts all `files` to `format` (an extension LibreOffice knows: "ppt", "pptx") in one
// LibreOffice start with a throw-away profile, into `folder`, each named after its input and
// read with `input_filter` when one is given. Returns the converted files in order; a file
// LibreOffice could not convert is not there.
std::vector<std::filesystem::path>
libreoffice_convert(const std::vector<std::filesystem::path>& files, const std::string& format,
                    const std::filesystem::path& folder, const std::string& input_filter = "");

} // namespace hapchigi::testing
