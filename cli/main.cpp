/*
 * Runs the command from start to exit status. The parsed command line is one of three requests:
 * help and version print to standard output, a merge has its folders opened and then goes to
 * run_merge. Notes and errors go to standard error, which keeps them out of a presentation sent to
 * standard output. Failures arrive as exceptions and turn into the exit status here.
 */
#include "cli/command_line.h"
#include "cli/folder_inputs.h"
#include "cli/merge_command.h"
#include "engine/files/signal_cleanup.h"
#include "engine/files/time_zone.h"
#include "engine/pml/presentation.h"
#include "engine/pml/printable.h"
#include "i18n/messages.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

constexpr int merge_failed = 1;
constexpr int usage_failed = 2;

// Text a script reads must have arrived, or the script has to learn that it did not: standard
// output on a full disk is a failure like any other.
void print(const std::string& text) {
    // Cleared first, so that a value left by an earlier call is not reported as the cause; if the
    // stream fails without setting errno, EIO stands in.
    errno = 0;
    std::cout << text << std::flush;
    if (!std::cout)
        throw std::runtime_error(hapchigi::i18n::translate("cannot write to standard output: %1$s",
                                                           {std::strerror(errno ? errno : EIO)}));
}

} // namespace

int main(int argc, char** argv) {
    using namespace hapchigi::cli;
    using hapchigi::i18n::translate;
    // Messages in the user's language; numbers and the rest stay as the engine writes them.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    hapchigi::files::read_time_zone_once();
    hapchigi::files::clean_up_on_signals();
    try {
        auto request = parse_command_line({argv + 1, argv + argc});
        if (std::holds_alternative<HelpRequest>(request)) {
            print(usage_text());
        } else if (std::holds_alternative<VersionRequest>(request)) {
            print("hapchigi-merge " HAPCHIGI_VERSION "\n");
        } else {
            auto merge = std::get<MergeRequest>(std::move(request));
            merge.inputs = with_folders_opened(merge.inputs);
            // Copied now because the request is moved into run_merge below, while the macro
            // message still needs both names. front() has an element if the request had one: an
            // opened folder yields at least one file or throws. For a folder given first, this is
            // its first presentation.
            const auto first = merge.inputs.front().file;
            const auto output = merge.output;
            auto report = run_merge(std::move(merge));
            for (const auto& note : report.notes)
                std::cerr << "hapchigi-merge: " << hapchigi::pml::printable(note) << "\n";
            if (report.macros_removed)
                std::cerr << "hapchigi-merge: "
                          << hapchigi::pml::printable(
                                 translate("%1$s: its macros were left out, as %2$s is not "
                                           "macro-enabled (.pptm, .potm, .ppsm keep them)",
                                           {first.string(), output.string()}))
                          << "\n";
        }
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "hapchigi-merge: " << hapchigi::pml::printable(error.what()) << " "
                  << translate("(see hapchigi-merge --help)") << "\n";
        // Status 2 tells a script that the command line was wrong, 1 that the work itself failed.
        return usage_failed;
    } catch (const std::exception& error) {
        std::cerr << "hapchigi-merge: " << hapchigi::pml::printable(error.what()) << "\n";
        return merge_failed;
    }
}
