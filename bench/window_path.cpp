// Times the window's way of merging against the command line's merge of the same files, in
// turns: the merger's automation calls (Open, SaveAs, the inserts, Save, Quit), each a
// late-bound call that waits while the window would paint, with the server's progress window
// on, against hapchigi-merge run as a script would run it. The command line writes beside the
// output, under the output's name with ".command-line" put before its extension.
// Usage: window_path RUNS HAPCHIGI-MERGE OUTPUT INPUT...
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/Merge.h"
#include "com/registry.h"
#include "engine/automation/server.h"
#include "engine/files/time_zone.h"
#include "server_window/progress_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

// Returns whether the command ended well.
bool run(std::vector<std::string> command) {
    std::vector<char*> argv;
    for (auto& argument : command)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: window_path RUNS HAPCHIGI-MERGE OUTPUT INPUT...\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CoInitialize(nullptr);
    // as the window program sets itself up
    hapchigi::files::read_time_zone_once();
    hapchigi::automation::register_server();
    hapchigi::automation::set_progress_view_factory(hapchigi::server_window::make_progress_window);

    const int runs = std::stoi(argv[1]);
    const std::string merge = argv[2];
    const std::filesystem::path output = argv[3];
    const std::vector<std::string> inputs(argv + 4, argv + argc);
    auto by_command_line = output;
    by_command_line.replace_extension(".command-line" + output.extension().string());
    std::vector<std::string> command{merge, "-o", by_command_line.string()};
    command.insert(command.end(), inputs.begin(), inputs.end());
    std::vector<double> command_lines, windows;
    for (int run_number = 0; run_number < runs; ++run_number) {
        // each writes a new output, and starts from a quiet disk
        std::filesystem::remove(by_command_line);
        ::sync();
        auto start = Clock::now();
        if (!run(command))
            return 1;
        command_lines.push_back(seconds_since(start));
        std::filesystem::remove(output);
        TStringList list;
        for (const auto& input : inputs)
            list.Add(UnicodeString(input));
        ::sync();
        start = Clock::now();
        if (!TMerge().pptmerge(&list, UnicodeString(output.string())))
            return 1;
        windows.push_back(seconds_since(start));
    }
    const double command_line = median(command_lines), window = median(windows);
    std::printf("command line %6.3f s  window's path %6.3f s  ratio %5.2f\n", command_line, window,
                window / command_line);
    return 0;
}
