#include "cli/merge_command.h"

#include "engine/pml/messages.h"
#include "engine/pml/presentation.h"

namespace hapchigi::cli {
namespace {

bool same_file(const std::filesystem::path& left, const std::filesystem::path& right) {
    std::error_code error;
    if (std::filesystem::equivalent(left, right, error)) return true;
    auto canonical_left = std::filesystem::weakly_canonical(left, error);
    if (error) return false;
    auto canonical_right = std::filesystem::weakly_canonical(right, error);
    return !error && canonical_left == canonical_right;
}

}  // namespace

void run_merge(const MergeRequest& request) {
    for (const auto& input : request.inputs) {
        if (same_file(request.output, input))
            throw pml::Error(request.output,
                             pml::translate("is one of the input files; choose another output"));
    }
    // One save at the end: an input that turns out to be bad leaves no output behind.
    auto presentation = pml::Presentation::open(request.inputs.front());
    for (std::size_t i = 1; i < request.inputs.size(); ++i)
        presentation.insert_from_file(
            request.inputs[i], presentation.slide_count(),
            {.slides = std::nullopt, .destination_theme = request.destination_theme});
    presentation.save_as(request.output);
}

}  // namespace hapchigi::cli
