#pragma once

#include "engine/opc/limits.h"
#include "engine/opc/source_package.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace hapchigi::pml {

class ConvertedInputs;
class SourceDeck;

// The most of a pipe copied into a temporary file to be read: more is no package the merge
// would read, and would only fill the disk.
inline constexpr std::uint64_t max_spooled_size = opc::Limits{}.max_package_size;

// What LibreOffice converts: legacy binary presentations and OpenDocument ones.
enum class InputKind { package, legacy, open_document, stream };

// Tells a package from a legacy binary presentation or an OpenDocument one (packaged or flat)
// by the file's first bytes, or throws
// pml::Error when the file is neither: missing, a folder, empty, password-protected. A stream
// (a pipe) is not read here: it can be read only once, when it is opened.
InputKind inspect_input(const std::filesystem::path& file);

// Opens a file the user named as a presentation to read, or throws pml::Error saying in plain
// words why it cannot be one: missing, a folder, an encrypted file, not a zip archive, a
// damaged archive. A legacy or OpenDocument file is read as the package LibreOffice converts it to:
// the one in `converted` when it is there, else one converted now. A file `converted` found to
// be a package is opened as one without a second look.
std::unique_ptr<opc::SourcePackage> open_input(const std::filesystem::path& file,
                                               const ConvertedInputs* converted = nullptr);

// Opens the input as open_input() does, its Strict markup translated, and refuses it when its
// damage cannot be mended.
std::unique_ptr<SourceDeck> open_deck(const std::filesystem::path& file,
                                      const ConvertedInputs* converted = nullptr);

// Opens `package_file` as the package of the input `file`, which errors name.
std::unique_ptr<opc::SourcePackage> open_package(const std::filesystem::path& file,
                                                 const std::filesystem::path& package_file);

// Turns a package-layer failure on `file` into the presentation layer's error.
[[noreturn]] void rethrow_package_error(const std::filesystem::path& file);

} // namespace hapchigi::pml
