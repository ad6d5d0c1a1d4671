#include "cli/merge_command.h"

#include "engine/opc/error.h"
#include "engine/opc/output_file.h"
#include "engine/opc/signal_cleanup.h"
#include "engine/pml/converted_inputs.h"
#include "engine/pml/decks_ahead.h"
#include "engine/pml/messages.h"
#include "engine/pml/output_format.h"
#include "engine/pml/output_path.h"
#include "engine/pml/presentation.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace hapchigi::cli {
namespace {

// "-" names standard input or output, as for most commands.
const std::filesystem::path standard_stream = "-";

std::filesystem::path readable(const std::filesystem::path& input) {
    return input == standard_stream ? std::filesystem::path("/dev/stdin") : input;
}

// A package must be finished before any of it can be sent (its directory comes last and
// points back into it), so it is saved to a private temporary file first.
pml::SaveReport send_to_standard_output(pml::Presentation& presentation) {
    if (::isatty(STDOUT_FILENO))
        throw pml::Error(pml::ErrorKind::request, standard_stream,
                         "standard output is a terminal; redirect it to a file or a pipe");
    auto pattern =
        (std::filesystem::temp_directory_path() / "hapchigi-output-XXXXXX.pptx").string();
    std::optional<opc::SignalsHeld> held(std::in_place);
    int fd = ::mkostemps(pattern.data(), 5, O_CLOEXEC);
    if (fd < 0)
        throw pml::Error(pml::ErrorKind::unwritable, pattern,
                         std::string("cannot be created: ") + std::strerror(errno));
    ::close(fd);
    auto remove = opc::SignalCleanup::remove(pattern);
    held.reset();
    struct RemoveAtEnd {
        opc::SignalCleanup& cleanup;
        ~RemoveAtEnd() { cleanup.run_now(); }
    } at_end{remove};
    auto report = presentation.save_as(pattern);
    try {
        opc::copy_file_to(pattern, STDOUT_FILENO, "standard output");
    } catch (const std::exception& error) {
        throw pml::Error(pml::ErrorKind::unwritable, standard_stream, error.what());
    }
    return report;
}

} // namespace

pml::SaveReport run_merge(const MergeRequest& request) {
    if (std::ranges::count(request.inputs, standard_stream) > 1)
        throw pml::Error(pml::ErrorKind::request, standard_stream,
                         "standard input can be read only once");
    bool to_standard_output = request.output == standard_stream;
    // Checked before any work, though saving checks it too: converting legacy inputs alone
    // takes seconds.
    if (!to_standard_output) {
        std::vector<std::filesystem::path> files;
        std::ranges::copy_if(request.inputs, std::back_inserter(files),
                             [](const auto& input) { return input != standard_stream; });
        pml::refuse_input_as_output(request.output, files);
    }
    // An output it may not replace or cannot write is refused before any work: converting
    // legacy inputs alone takes seconds.
    if (!to_standard_output) {
        try {
            opc::resolve_output_target(request.output);
        } catch (const opc::Error& error) {
            throw pml::package_error(error, request.output, pml::Activity::writing);
        }
        pml::output_format(request.output);
    }
    std::vector<std::filesystem::path> inputs;
    std::ranges::transform(request.inputs, std::back_inserter(inputs), readable);
    // Every legacy input in one LibreOffice start, which costs more than converting a file.
    pml::ConvertedInputs converted(inputs);
    // One save at the end: an input that turns out to be bad leaves no output behind.
    pml::DecksAhead ahead({inputs.begin() + 1, inputs.end()}, &converted);
    auto presentation = pml::Presentation::open(inputs.front(), &converted);
    for (std::size_t i = 1; i < inputs.size(); ++i)
        presentation.insert_from_file(inputs[i], presentation.slide_count(),
                                      {.slides = std::nullopt,
                                       .destination_theme = request.destination_theme,
                                       .converted = &converted,
                                       .ahead = &ahead});
    return to_standard_output ? send_to_standard_output(presentation)
                              : presentation.save_as(request.output);
}

} // namespace hapchigi::cli
