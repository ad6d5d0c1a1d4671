#pragma once

#include <filesystem>
#include <string_view>

namespace hapchigi::pml {

// What an output file's extension asks for; an unknown extension, or none, gets a
// presentation (.pptx) under exactly the name given.
struct OutputFormat {
    std::string_view main_content_type;
    bool keeps_macros = false;
};

OutputFormat output_format(const std::filesystem::path& file);

}  // namespace hapchigi::pml
