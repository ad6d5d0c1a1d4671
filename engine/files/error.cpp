/*
 * Joins path and description into what(), reading the path before path_ takes it by move.
 */
#include "engine/files/error.h"

namespace hapchigi::files {

Error::Error(std::filesystem::path path, const std::string& what, std::error_code system)
    : std::runtime_error(path.empty() ? what : path.string() + ": " + what), path_(std::move(path)),
      detail_(what), system_(system) {}

} // namespace hapchigi::files
