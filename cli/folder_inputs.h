#pragma once

#include "cli/command_line.h"

#include <vector>

namespace hapchigi::cli {

// The inputs with each folder among them replaced by the presentations directly in it, in the
// order a file manager lists them. Throws pml::Error naming a folder that holds none or cannot
// be read, and UsageError for slides chosen of a folder.
std::vector<Input> with_folders_opened(const std::vector<Input>& inputs);

} // namespace hapchigi::cli
