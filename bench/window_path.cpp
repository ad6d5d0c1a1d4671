// Times the window's way of merging against a plain copy of the same input bytes, in one
// process: the merger's automation calls (Open, SaveAs, the inserts, Save, Quit), each a
// late-bound call that waits while the window would paint, with the server's progress window
// on. Usage: window_path RUNS OUTPUT INPUT...
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Merge.h"
#include "com/registry.h"
#include "engine/automation/server.h"
#include "engine/automation/window/progress_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

void copy_inputs(const std::vector<std::string>& inputs, const std::string& copy) {
    std::ofstream out(copy, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (const auto& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount())
            out.write(block.data(), in.gcount());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: window_path RUNS OUTPUT INPUT...\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CoInitialize(nullptr);
    hapchigi::automation::register_server();
    hapchigi::automation::set_progress_view_factory(hapchigi::automation::make_progress_window);

    const int runs = std::stoi(argv[1]);
    const std::string output = argv[2];
    const std::vector<std::string> inputs(argv + 3, argv + argc);
    const std::string copy = output + ".copy";
    std::vector<double> copies, merges;
    for (int run = 0; run < runs; ++run) {
        ::sync(); // each of the two starts from a quiet disk
        auto start = Clock::now();
        copy_inputs(inputs, copy);
        copies.push_back(seconds_since(start));
        std::filesystem::remove(copy);
        std::filesystem::remove(output);
        TStringList list;
        for (const auto& input : inputs)
            list.Add(UnicodeString(input));
        ::sync();
        start = Clock::now();
        if (!TMerge().pptmerge(&list, UnicodeString(output)))
            return 1;
        merges.push_back(seconds_since(start));
    }
    const double copied = median(copies), merged = median(merges);
    std::printf("copy %6.3f s  window's path %6.3f s  ratio %5.2f\n", copied, merged,
                merged / copied);
    return 0;
}
