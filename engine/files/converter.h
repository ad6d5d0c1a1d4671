#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace hapchigi::files {

// A private folder (mode 0700) under the system's temporary folder, removed with everything in
// it when the object goes, however the work that used it ends.
class TemporaryFolder {
public:
    TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();
    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

// What LibreOffice is asked to do: read every input with `input_filter` (or the filter it finds
// for each, when that is empty) and write it with
// `output_filter` ("pptx:Impress MS PowerPoint 2007 XML", "pdf:impress_pdf_Export", ...), the
// extension before the colon naming the converted files.
struct Conversion {
    std::string input_filter;
    std::string output_filter;
    std::chrono::seconds time_limit{120};
};

// Converts all `inputs` in one headless LibreOffice run, with a throw-away profile, no network
// where the system lets a process give up its own, and the whole run killed at the time limit.
// Everything it writes stays inside `folder`. Returns, input by input, the converted file, or an
// empty path for an input LibreOffice could not read. Throws Error when
// LibreOffice is not installed, cannot start or runs out of time.
std::vector<std::filesystem::path> convert(const std::vector<std::filesystem::path>& inputs,
                                           const Conversion& conversion,
                                           const TemporaryFolder& folder);

// The package to install when LibreOffice is missing.
inline constexpr std::string_view converter_package = "libreoffice-impress";

} // namespace hapchigi::files
