#include "cli/command_line.h"
#include "cli/merge_command.h"
#include "engine/opc/signal_cleanup.h"
#include "engine/pml/presentation.h"

#include <iostream>

namespace {

constexpr int merge_failed = 1;
constexpr int usage_failed = 2;

}  // namespace

int main(int argc, char** argv) {
    using namespace hapchigi::cli;
    hapchigi::opc::clean_up_on_signals();
    try {
        auto request = parse_command_line({argv + 1, argv + argc});
        if (std::holds_alternative<HelpRequest>(request)) {
            std::cout << usage_text();
        } else if (std::holds_alternative<VersionRequest>(request)) {
            std::cout << "hapchigi-merge " HAPCHIGI_VERSION "\n";
        } else {
            const auto& merge = std::get<MergeRequest>(request);
            if (run_merge(merge).macros_removed)
                std::cerr << "hapchigi-merge: " << merge.inputs.front().string()
                          << ": its macros were left out, as " << merge.output.string()
                          << " is not macro-enabled (.pptm, .potm, .ppsm keep them)\n";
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
