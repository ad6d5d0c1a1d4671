#include "cli/merge_command.h"

#include "engine/files/error.h"
#include "engine/files/output_file.h"
#include "engine/files/save_target.h"
#include "engine/files/spooled_input.h"
#include "engine/files/temporary_file.h"
#include "engine/pml/converted_inputs.h"
#include "engine/pml/decks_ahead.h"
#include "engine/pml/input_file.h"
#include "engine/pml/messages.h"
#include "engine/pml/output_format.h"
#include "engine/pml/presentation.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <unistd.h>

namespace hapchigi::cli {
namespace {

// "-" names standard input or output, as for most commands.
const std::filesystem::path standard_stream = "-";
// What "-" is read as: a path, as every input is.
const std::filesystem::path standard_input = "/dev/stdin";

// Slides taken by ranges are read once for each range: a stream, read once, is copied first.
std::filesystem::path readable(const Input& input, std::optional<files::SpooledInput>& spooled) {
    auto file = input.file == standard_stream ? standard_input : input.file;
    if (input.slides.empty() || !files::is_stream(file))
        return file;
    return spooled.emplace(file, pml::max_spooled_size).path();
}

// The slides of `input` after the last slide: one insertion for each range, and one for each
// slide of a range that runs backwards. A range the input does not have is the command line's
// fault.
void append(pml::Presentation& presentation, const Input& input, pml::InsertOptions options) {
    auto insert = [&](std::optional<pml::SlideRange> slides) {
        options.slides = slides;
        presentation.insert_from_file(input.file,
                                      static_cast<long long>(presentation.slide_count()), options);
    };
    if (input.slides.empty())
        return insert(std::nullopt);
    try {
        for (const auto& span : input.slides) {
            if (!span.last || span.first <= *span.last) {
                insert(pml::SlideRange{span.first, span.last});
                continue;
            }
            for (auto slide = span.first; slide >= *span.last; --slide)
                insert(pml::SlideRange{slide, slide});
        }
    } catch (const pml::Error& error) {
        if (error.kind() == pml::ErrorKind::request && error.file() == input.file)
            throw UsageError(error.what());
        throw;
    }
}

// A package must be finished before any of it can be sent (its directory comes last and
// points back into it), so it is saved to a private temporary file first. Errors name the
// output as the user did, "-", never that file.
pml::SaveReport send_to_standard_output(pml::Presentation& presentation) {
    if (::isatty(STDOUT_FILENO))
        throw pml::Error(pml::ErrorKind::request, standard_stream,
                         pml::translate("standard output is a terminal; redirect it to a file or "
                                        "a pipe"));
    try {
        files::TemporaryFile finished("hapchigi-output-", ".pptx");
        finished.close_descriptor();
        auto report = presentation.save_as(finished.path());
        files::copy_file_to(finished.path(), STDOUT_FILENO, pml::translate("standard output"));
        return report;
    } catch (const files::Error& error) {
        throw pml::Error(pml::ErrorKind::unwritable, standard_stream, error.detail());
    } catch (const pml::Error& error) {
        if (error.kind() != pml::ErrorKind::unwritable)
            throw;
        throw error.as_named(standard_stream);
    }
}

// Where the merge goes, decided before any work (converting legacy inputs alone takes
// seconds): an output the save may not replace, cannot write or that names an input is
// refused now.
files::SaveTarget save_target(const MergeRequest& request) {
    std::vector<std::filesystem::path> inputs;
    for (const auto& input : request.inputs) {
        if (input.file != standard_stream)
            inputs.push_back(input.file);
    }
    auto target = [&] {
        try {
            return files::SaveTarget(request.output, inputs);
        } catch (const files::Error& error) {
            throw pml::file_error(error, request.output, pml::Activity::writing);
        }
    }();
    pml::output_format(request.output);
    return target;
}

pml::SaveReport merge(MergeRequest& request, const std::optional<files::SaveTarget>& target) {
    auto& inputs = request.inputs;
    std::optional<files::SpooledInput> spooled;
    for (auto& input : inputs)
        input.file = readable(input, spooled);
    std::vector<std::filesystem::path> files;
    std::ranges::transform(inputs, std::back_inserter(files), &Input::file);
    // Every legacy input in one LibreOffice start, which costs more than converting a file.
    pml::ConvertedInputs converted(files);
    // One save at the end: an input that turns out to be bad leaves no output behind. The
    // names go to the thread ahead rather than being copied: of thousands of files, each copy
    // of their names would be held to the end.
    pml::DecksAhead ahead(
        {std::make_move_iterator(files.begin() + 1), std::make_move_iterator(files.end())},
        &converted);
    files = {};
    const pml::InsertOptions options{.slides = std::nullopt,
                                     .destination_theme = request.destination_theme,
                                     .converted = &converted,
                                     .ahead = &ahead};
    const auto& first = inputs.front();
    auto presentation = first.slides.empty()
                            ? pml::Presentation::open(first.file, &converted)
                            : pml::Presentation::open_without_slides(first.file, &converted);
    if (!first.slides.empty())
        append(presentation, first, options);
    for (std::size_t i = 1; i < inputs.size(); ++i)
        append(presentation, inputs[i], options);
    // The save needs none of the names given: thousands of them would be held through it.
    std::vector<Input>().swap(inputs);
    return target ? presentation.save_as(*target) : send_to_standard_output(presentation);
}

} // namespace

pml::SaveReport run_merge(MergeRequest request) {
    auto is_standard_input = [](const Input& input) { return input.file == standard_stream; };
    const auto standard_inputs = std::ranges::count_if(request.inputs, is_standard_input);
    if (standard_inputs > 1)
        throw pml::Error(pml::ErrorKind::request, standard_stream,
                         pml::translate("standard input can be read only once"));
    std::optional<files::SaveTarget> target;
    if (request.output != standard_stream)
        target.emplace(save_target(request));
    try {
        return merge(request, target);
    } catch (const pml::Error& error) {
        if (error.file() != standard_input || standard_inputs == 0)
            throw;
        throw error.as_named(standard_stream);
    }
}

} // namespace hapchigi::cli
