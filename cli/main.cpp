#include "cli/command_line.h"
#include "cli/merge_command.h"
#include "engine/opc/signal_cleanup.h"
#include "engine/pml/presentation.h"

#include <clocale>
#include <iostream>

namespace {

constexpr int merge_failed = 1;
constexpr int usage_failed = 2;

}  // namespace

int main(int argc, char** argv) {
    using namespace hapchigi::cli;
    // Messages in the user's language; numbers and the rest stay as the engine writes them.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    hapchigi::opc::clean_up_on_signals();
    try {
        auto request = parse_command_line({argv + 1, argv + argc});
        if (std::holds_alternative<HelpRequest>(request)) {
            std::cout << usage_text();
        } else if (std::holds_alternative<VersionRequest>(request)) {
            std::cout << "hapchigi-merge " HAPCHIGI_VERSION "\n";
        } else {
            run_merge(std::get<MergeRequest>(request));
        }
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "hapchigi-merge: " << error.what() << " (see hapchigi-merge --help)\n";
        return usage_failed;
    } catch (const std::exception& error) {
        std::cerr << "hapchigi-merge: " << error.what() << "\n";
        return merge_failed;
    }
}
