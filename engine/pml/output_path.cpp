#include "engine/pml/output_path.h"

#include "engine/pml/error.h"
#include "engine/pml/messages.h"

namespace hapchigi::pml {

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

void refuse_input_as_output(const std::filesystem::path& output,
                            const std::vector<std::filesystem::path>& inputs) {
    // A new output, the usual case, is no file yet: an input that is one cannot be it, and
    // telling so costs one look-up, not two and a resolving of both paths for each input.
    std::error_code error;
    bool output_exists = std::filesystem::exists(output, error);
    for (const auto& input : inputs) {
        if (!output_exists && !error && std::filesystem::exists(input, error))
            continue;
        if (same_file(output, input))
            throw Error(ErrorKind::request, output,
                        translate("is one of the input files; choose another output"));
    }
}

} // namespace hapchigi::pml
