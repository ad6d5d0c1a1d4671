#include "engine/files/error.h"
#include "engine/files/save_target.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hapchigi::files {
namespace {

using testing::ScratchDir;

void write_file(const std::filesystem::path& file) {
    std::ofstream(file) << "theirs";
}

// The message a save to `output` is refused with; empty when it may go there.
std::string refusal(const std::filesystem::path& output) {
    try {
        SaveTarget target(output);
        return {};
    } catch (const Error& error) {
        return error.what();
    }
}

// Links are followed wherever they stand in the path, as the system follows them when it opens
// the path, relative ones from the folder they are in.
TEST(SaveTarget, follows_links_in_the_middle_of_the_path_as_at_its_end) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / "real" / "inner");
    std::filesystem::create_directory(dir / "other");
    std::filesystem::create_directory_symlink("real", dir / "to-real");
    std::filesystem::create_directory_symlink("../other", dir / "real" / "up");
    std::filesystem::create_symlink("inner/final.pptx", dir / "real" / "named.pptx");
    struct Case {
        std::filesystem::path requested;
        std::filesystem::path written;
    };
    const std::vector<Case> cases{
        {dir / "to-real" / "out.pptx", dir / "real" / "out.pptx"},
        {dir / "to-real" / "up" / "out.pptx", dir / "other" / "out.pptx"},
        {dir / "to-real" / "up" / ".." / "real" / "inner" / "out.pptx",
         dir / "real" / "inner" / "out.pptx"},
        {dir / "to-real" / "named.pptx", dir / "real" / "inner" / "final.pptx"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(SaveTarget(test.requested).file(), test.written) << test.requested;
    EXPECT_NE(refusal(dir / "to-real" / "none" / "out.pptx").find("does not exist"),
              std::string::npos);
}

// A user made for one test and removed after it; none where users cannot be made here.
class OtherUser {
public:
    OtherUser() : name_("hapchigi-t" + std::to_string(::getpid())) {
        if (::geteuid() != 0 || std::system(("useradd --no-create-home --shell /usr/sbin/nologin " +
                                             name_ + " >/dev/null 2>&1")
                                                .c_str()) != 0) {
            name_.clear();
            return;
        }
        if (const auto* entry = ::getpwnam(name_.c_str()))
            uid_ = entry->pw_uid;
    }
    ~OtherUser() {
        if (!name_.empty()) [[maybe_unused]]
            int ignored = std::system(("userdel " + name_ + " >/dev/null 2>&1").c_str());
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    bool made() const noexcept { return !name_.empty() && uid_ != 0; }
    // Gives `entry` (a link itself, not what it names) to this user.
    void owns(const std::filesystem::path& entry) const {
        ASSERT_EQ(::lchown(entry.c_str(), uid_, static_cast<gid_t>(-1)), 0) << entry;
    }

private:
    std::string name_;
    uid_t uid_ = 0;
};

// In a folder everyone may write to and only owners remove from (/tmp), another user's link
// could send the save anywhere and another user's file would keep their ownership and so
// their access to what is saved: neither is followed or replaced, anywhere in the path, however
// the machine sets the kernel's own protections. The saver's own, and anything outside such a
// folder, are.
TEST(SaveTarget, in_a_shared_sticky_folder_refuses_links_and_files_of_another_user) {
    OtherUser other;
    if (!other.made())
        GTEST_SKIP() << "no second user can be made here (needs root and useradd)";
    ScratchDir dir;
    const auto shared = dir / "shared";
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared,
                                 std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    std::filesystem::create_directory(dir / "elsewhere");
    write_file(dir / "elsewhere" / "victim.pptx");
    std::filesystem::create_directory_symlink(dir / "elsewhere", shared / "their-folder");
    other.owns(shared / "their-folder");
    std::filesystem::create_symlink(dir / "elsewhere" / "victim.pptx", shared / "their-link.pptx");
    other.owns(shared / "their-link.pptx");
    write_file(shared / "theirs.pptx");
    other.owns(shared / "theirs.pptx");
    std::filesystem::create_directory_symlink(dir / "elsewhere", shared / "my-folder");
    std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "their-plain-link");
    other.owns(dir / "their-plain-link");
    struct Case {
        std::filesystem::path requested;
        std::string refused; // empty: saved to
    };
    const std::vector<Case> cases{
        {shared / "their-folder" / "victim.pptx",
         "passes through " + (shared / "their-folder").string() +
             ", a symbolic link in a shared folder, owned by another user"},
        {shared / "their-link.pptx",
         "is a symbolic link in a shared folder, owned by another user"},
        {shared / "theirs.pptx",
         "is a file of another user in a shared folder; it is not replaced"},
        {shared / "my-folder" / "victim.pptx", ""},
        {dir / "their-plain-link" / "victim.pptx", ""},
        {shared / "new.pptx", ""},
    };
    for (const auto& test : cases) {
        auto message = refusal(test.requested);
        if (test.refused.empty())
            EXPECT_EQ(message, "") << test.requested;
        else
            EXPECT_TRUE(message.starts_with(test.requested.string() + ": " + test.refused))
                << message;
    }
}

} // namespace
} // namespace hapchigi::files
