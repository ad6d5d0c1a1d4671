#pragma once

#include <filesystem>
#include <vector>

namespace hapchigi::pml {

// Whether the two paths name one file: the same file by its identity, or, when one of them
// does not exist yet, by the path both resolve to.
bool same_file(const std::filesystem::path& left, const std::filesystem::path& right);

// Refuses an output that names one of `inputs`: saving over an input before its slides are
// read would lose that file.
void refuse_input_as_output(const std::filesystem::path& output,
                            const std::vector<std::filesystem::path>& inputs);

} // namespace hapchigi::pml
