#include "engine/files/error.h"
#include "engine/files/spooled_input.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace hapchigi::files {
namespace {

using testing::ScratchDir;

// The temporary folder of the system, set to `folder` for as long as this object lives.
class TemporaryFolderSetTo {
public:
    explicit TemporaryFolderSetTo(const std::filesystem::path& folder) {
        if (const char* before = std::getenv("TMPDIR"))
            before_ = before;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderSetTo() {
        if (before_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", before_.c_str(), 1);
    }
    TemporaryFolderSetTo(const TemporaryFolderSetTo&) = delete;
    TemporaryFolderSetTo& operator=(const TemporaryFolderSetTo&) = delete;

private:
    std::string before_;
};

// A pipe is copied aside to be read, but never past the limit: without one a pipe without end
// fills the disk. Its copy goes with the object, and at once when it is refused.
TEST(SpooledInput, copies_a_pipe_up_to_its_limit_and_refuses_a_longer_one) {
    constexpr std::uint64_t limit = 1 << 20;
    struct Case {
        std::size_t bytes;
        bool taken;
    };
    const std::vector<Case> cases{{0, true}, {limit, true}, {limit + 1, false}};
    std::signal(SIGPIPE, SIG_IGN);
    for (const auto& test : cases) {
        ScratchDir dir;
        const TemporaryFolderSetTo temporary(dir.path());
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        std::thread writer([&] {
            const std::string bytes(test.bytes, 'x');
            for (std::size_t done = 0; done < bytes.size();) {
                auto wrote = ::write(ends[1], bytes.data() + done, bytes.size() - done);
                if (wrote <= 0)
                    break;
                done += static_cast<std::size_t>(wrote);
            }
            ::close(ends[1]);
        });
        const auto stream = "/dev/fd/" + std::to_string(ends[0]);
        try {
            const SpooledInput spooled(stream, limit);
            EXPECT_TRUE(test.taken) << test.bytes;
            EXPECT_EQ(std::filesystem::file_size(spooled.path()), test.bytes);
        } catch (const Error& error) {
            EXPECT_FALSE(test.taken) << error.what();
            EXPECT_EQ(std::string(error.what()),
                      stream + ": is longer than 1 MB, the most read from a pipe");
        }
        writer.join();
        ::close(ends[0]);
        EXPECT_EQ(dir.files(), std::vector<std::string>{}) << test.bytes;
    }
}

} // namespace
} // namespace hapchigi::files
