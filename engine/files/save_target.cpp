#include "engine/files/save_target.h"

#include "engine/files/error.h"
#include "engine/files/same_file.h"
#include "i18n/messages.h"

namespace hapchigi::files {

SaveTarget::SaveTarget(std::filesystem::path requested,
                       const std::vector<std::filesystem::path>& inputs)
    : requested_(std::move(requested)), standing_(resolve_output_target(requested_)) {
    refuse_any_of(inputs);
}

void SaveTarget::refuse_any_of(const std::vector<std::filesystem::path>& inputs) const {
    for (const auto& input : inputs) {
        // A new output, the usual case, is no file yet: an input that is one cannot be it, and
        // telling so costs one look-up, not a resolving of its path.
        std::error_code error;
        if (!standing_.exists && std::filesystem::exists(input, error))
            continue;
        if (is(input))
            throw Error(requested_,
                        i18n::translate("is one of the input files; choose another output"));
    }
}

bool SaveTarget::is(const std::filesystem::path& other) const {
    return same_file(standing_.file, other);
}

} // namespace hapchigi::files
