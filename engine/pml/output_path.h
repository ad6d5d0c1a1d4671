#pragma once

#include <filesystem>
#include <vector>

namespace hapchigi::pml {

// Refuses an output that names one of `inputs`: saving over an input before its slides are
// read would lose that file.
void refuse_input_as_output(const std::filesystem::path& output,
                            const std::vector<std::filesystem::path>& inputs);

} // namespace hapchigi::pml
