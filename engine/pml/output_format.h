#pragma once

#include <filesystem>
#include <string_view>

namespace hapchigi::pml {

// What an output file's extension asks for. The engine writes the presentation formats itself;
// the others are converted by LibreOffice from the finished presentation.
struct OutputFormat {
    std::string_view main_content_type;
    bool keeps_macros = false;
    std::string_view converter_filter; // empty: written by the engine
};

// Throws pml::Error listing the formats for an extension that names none of them, or none.
OutputFormat output_format(const std::filesystem::path& file);

} // namespace hapchigi::pml
