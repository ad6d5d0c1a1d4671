#include "engine/pml/output_path.h"

#include "engine/files/same_file.h"
#include "engine/pml/error.h"
#include "engine/pml/messages.h"

namespace hapchigi::pml {

void refuse_input_as_output(const std::filesystem::path& output,
                            const std::vector<std::filesystem::path>& inputs) {
    // A new output, the usual case, is no file yet: an input that is one cannot be it, and
    // telling so costs one look-up, not two and a resolving of both paths for each input.
    std::error_code error;
    bool output_exists = std::filesystem::exists(output, error);
    for (const auto& input : inputs) {
        if (!output_exists && !error && std::filesystem::exists(input, error))
            continue;
        if (files::same_file(output, input))
            throw Error(ErrorKind::request, output,
                        translate("is one of the input files; choose another output"));
    }
}

} // namespace hapchigi::pml
