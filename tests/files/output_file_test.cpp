#include "engine/files/error.h"
#include "engine/files/kept_output.h"
#include "engine/files/output_file.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace hapchigi::files {
namespace {

using testing::ScratchDir;

// Every save starts with a sweep of the folder for files that stopped saves left; the sweep of
// one save must never take the temporary or kept file of another that has just made it.
TEST(OutputFile, saves_side_by_side_in_one_folder_never_disturb_each_other) {
    ScratchDir dir;
    constexpr int writers = 4;
    constexpr int saves = 100;
    std::atomic<int> failures{0};
    std::vector<std::string> first_failure(writers);
    std::vector<std::thread> threads;
    for (int writer = 0; writer < writers; ++writer) {
        threads.emplace_back([&, writer] {
            auto target = dir / ("out" + std::to_string(writer) + ".bin");
            for (int save = 0; save < saves; ++save) {
                try {
                    const SaveTarget where(target);
                    KeptOutput kept(where);
                    OutputFile output(where);
                    std::fputs(std::to_string(save).c_str(), output.stream());
                    output.commit();
                    kept.saved();
                    kept.finish();
                } catch (const Error& error) {
                    if (failures++ == 0)
                        first_failure[writer] = error.what();
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0) << ::testing::PrintToString(first_failure);
    EXPECT_EQ(dir.files(),
              (std::vector<std::string>{"out0.bin", "out1.bin", "out2.bin", "out3.bin"}));
}

} // namespace
} // namespace hapchigi::files
