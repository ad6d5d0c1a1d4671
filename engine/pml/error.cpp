#include "engine/pml/presentation.h"

namespace hapchigi::pml {

Error::Error(std::filesystem::path file, const std::string& what)
    : std::runtime_error(file.empty() ? what : file.string() + ": " + what),
      file_(std::move(file)) {}

} // namespace hapchigi::pml
