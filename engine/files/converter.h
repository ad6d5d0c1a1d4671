#pragma once

#include "engine/files/signal_cleanup.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace hapchigi::files {

// A private folder (mode 0700) under the system's temporary folder, removed with everything in
// it when the object goes, however the work that used it ends, a stopping signal included.
class TemporaryFolder {
public:
    TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();
    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
    SignalCleanup cleanup_;
};

// What LibreOffice is asked to do: read every input with `input_filter` (or the filter it finds
// for each, when that is empty) and write it with
// `output_filter` ("pptx:Impress MS PowerPoint 2007 XML", "pdf:impress_pdf_Export", ...), the
// extension before the colon naming the converted files.
struct Conversion {
    std::string input_filter;
    std::string output_filter;
    std::chrono::seconds time_limit{120};
    // Where LibreOffice sees the inputs, and so what their relative links name: each in its own
    // folder when empty.
    std::filesystem::path seen_in{};
};

// Converts all `inputs` in one headless LibreOffice run, with a throw-away profile, in a sandbox
// that shows it the system, `folder` and the inputs alone (where none can be made, it runs
// without, saying so on standard error, and without network where the system lets a process
// give up its own), and the whole run killed at the time limit or by a stopping signal.
// Everything it writes stays inside `folder`; links it writes are as the inputs name them. Returns,
// input by input, the converted file, or an empty path for an input LibreOffice could not read.
// Throws Error when LibreOffice is not installed, cannot start or runs out of time.
std::vector<std::filesystem::path> convert(const std::vector<std::filesystem::path>& inputs,
                                           const Conversion& conversion,
                                           const TemporaryFolder& folder);

// Writes the profile LibreOffice starts with: links to files are written as the converted file
// names them, not made relative to the private folder it writes in.
void write_converter_profile(const std::filesystem::path& profile);

// The package to install when LibreOffice is missing.
inline constexpr std::string_view converter_package = "libreoffice-impress";

} // namespace hapchigi::files
