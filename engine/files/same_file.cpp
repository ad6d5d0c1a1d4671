#include "engine/files/same_file.h"

namespace hapchigi::files {

bool same_file(const std::filesystem::path& left, const std::filesystem::path& right) {
    std::error_code error;
    if (std::filesystem::equivalent(left, right, error))
        return true;
    // Two files that both exist and are not one differ whatever their paths; only a path with
    // nothing there yet is compared by where it resolves to, which costs a look-up a component.
    if (!error)
        return false;
    auto canonical_left = std::filesystem::weakly_canonical(left, error);
    if (error)
        return false;
    auto canonical_right = std::filesystem::weakly_canonical(right, error);
    return !error && canonical_left == canonical_right;
}

} // namespace hapchigi::files
