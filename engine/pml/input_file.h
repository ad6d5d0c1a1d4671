#pragma once

#include "engine/opc/source_package.h"

#include <filesystem>
#include <memory>

namespace hapchigi::pml {

// Opens a file the user named as a presentation to read, or throws pml::Error saying in plain
// words why it cannot be one: missing, a folder, a legacy binary or encrypted file, not a
// zip archive, a damaged archive.
std::unique_ptr<opc::SourcePackage> open_input(const std::filesystem::path& file);

// Turns a package-layer failure on `file` into the presentation layer's error.
[[noreturn]] void rethrow_package_error(const std::filesystem::path& file);

}  // namespace hapchigi::pml
