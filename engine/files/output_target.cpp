#include "engine/files/output_target.h"

#include "engine/files/error.h"
#include "i18n/messages.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace hapchigi::files {
namespace {

using i18n::translate;

// As the kernel's own limit on links followed in one path.
constexpr int max_links = 40;

// Why a file of this kind cannot be the output.
std::string refused_kind(mode_t mode) {
    if (S_ISDIR(mode))
        return translate("is a folder; the output must be a regular file");
    if (S_ISCHR(mode))
        return translate("is a character device; the output must be a regular file");
    if (S_ISBLK(mode))
        return translate("is a block device; the output must be a regular file");
    if (S_ISFIFO(mode))
        return translate("is a FIFO (named pipe); the output must be a regular file");
    if (S_ISSOCK(mode))
        return translate("is a socket; the output must be a regular file");
    return translate("is not a regular file; the output must be a regular file");
}

// A folder everyone may write to, where only an entry's owner may remove it (/tmp): there the
// kernel, when told to (protected_symlinks, protected_regular), follows no link and opens no
// file of a third user. A save applies both rules whatever the machine says.
bool in_shared_sticky_folder(const std::filesystem::path& folder, uid_t entry_owner) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        return false;
    bool shared_sticky = (status.st_mode & S_ISVTX) && (status.st_mode & S_IWOTH);
    return shared_sticky && entry_owner != ::geteuid() && entry_owner != status.st_uid;
}

std::deque<std::string> components_of(const std::filesystem::path& path) {
    std::deque<std::string> names;
    for (const auto& name : path.relative_path())
        names.push_back(name.string());
    return names;
}

// Walks `requested` one name at a time, as the kernel does when it opens a path, following
// every link on the way, in the middle of the path as at its end.
class PathWalk {
public:
    explicit PathWalk(const std::filesystem::path& requested) : requested_(requested) {
        auto absolute = std::filesystem::absolute(requested);
        reached_ = absolute.root_path();
        ahead_ = components_of(absolute);
    }

    // Follows the path to its last name; `status` then describes what stands there, if anything.
    void walk() {
        while (!ahead_.empty()) {
            auto name = std::move(ahead_.front());
            ahead_.pop_front();
            if (name.empty() || name == ".")
                continue;
            if (name == "..") {
                reached_ = reached_.parent_path();
                continue;
            }
            step_into(reached_ / name);
        }
    }

    const std::filesystem::path& reached() const noexcept { return reached_; }
    bool found() const noexcept { return found_; }
    const struct stat& status() const noexcept { return status_; }

private:
    [[noreturn]] void refuse(const std::string& why) const { throw Error(requested_, why); }

    void step_into(const std::filesystem::path& next) {
        const bool last = ahead_.empty();
        found_ = false;
        if (::lstat(next.c_str(), &status_) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                refuse(translate("cannot be written: %1$s", {std::strerror(errno)}));
            if (!last)
                refuse(translate("the folder %1$s does not exist", {next.string()}));
            reached_ = next;
            return;
        }
        if (S_ISLNK(status_.st_mode)) {
            follow(next);
            return;
        }
        if (!last && !S_ISDIR(status_.st_mode))
            refuse(translate("the folder %1$s does not exist", {next.string()}));
        found_ = true;
        reached_ = next;
    }

    void follow(const std::filesystem::path& link) {
        if (++links_ > max_links)
            refuse(translate("cannot be written: too many levels of symbolic links"));
        if (in_shared_sticky_folder(reached_, status_.st_uid))
            refuse(ahead_.empty()
                       ? translate("is a symbolic link in a shared folder, owned by another user; "
                                   "it is not followed")
                       : translate("passes through %1$s, a symbolic link in a shared folder, "
                                   "owned by another user; it is not followed",
                                   {link.string()}));
        std::error_code error;
        auto named = std::filesystem::read_symlink(link, error);
        if (error)
            refuse(translate("cannot be written: %1$s", {error.message()}));
        if (named.is_absolute())
            reached_ = named.root_path();
        auto names = components_of(named);
        ahead_.insert(ahead_.begin(), names.begin(), names.end());
    }

    const std::filesystem::path& requested_;
    std::filesystem::path reached_;
    std::deque<std::string> ahead_;
    struct stat status_ {};
    bool found_ = false;
    int links_ = 0;
};

// Links under /proc (/dev/stdout, /proc/self/fd/1) name no path, yet the system reaches through
// them a pipe, a terminal or an open file.
void refuse_open_file_behind(const std::filesystem::path& requested) {
    struct stat reached {};
    if (::stat(requested.c_str(), &reached) != 0)
        return;
    if (!S_ISREG(reached.st_mode))
        throw Error(requested, refused_kind(reached.st_mode));
    throw Error(requested,
                translate("leads to an open file, not to a path; give the file's own path"));
}

// What a save may replace: a regular file with no other name, of the saver's in a shared folder.
void describe_standing_file(const std::filesystem::path& requested, const struct stat& status,
                            OutputTarget& target) {
    if (S_ISDIR(status.st_mode))
        throw Error(requested, translate("is a folder; give a file name for the output"));
    if (!S_ISREG(status.st_mode))
        throw Error(requested, refused_kind(status.st_mode));
    if (in_shared_sticky_folder(folder_of(target.file), status.st_uid))
        throw Error(requested, translate("is a file of another user in a shared folder; it is "
                                         "not replaced, so save under a new name"));
    target.identity = {status.st_dev, status.st_ino};
    auto other_names = static_cast<long>(status.st_nlink) - 1 - kept_names(target.identity);
    if (other_names > 0)
        throw Error(requested,
                    translate("has %1$s other name(s) (hard links); replacing it would part this "
                              "name from them, so save under a new name or remove the other links "
                              "first",
                              {std::to_string(other_names)}));
    target.exists = true;
    target.has_content = status.st_size > 0;
    target.mode = status.st_mode & 0777;
    target.owner = status.st_uid;
    target.group = status.st_gid;
}

void refuse_unwritable_folder(const std::filesystem::path& requested,
                              const std::filesystem::path& folder) {
    if (::access(folder.c_str(), W_OK) != 0)
        throw Error(requested,
                    translate("cannot be written: the folder %1$s is not writable (%2$s)",
                              {folder.string(), std::strerror(errno)}));
}

} // namespace

std::filesystem::path folder_of(const std::filesystem::path& file) {
    auto folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

OutputTarget resolve_output_target(const std::filesystem::path& requested) {
    if (requested.empty())
        throw Error(requested, translate("the output path is empty"));
    PathWalk walk(requested);
    walk.walk();
    OutputTarget target;
    target.file = walk.reached();
    if (!walk.found())
        refuse_open_file_behind(requested);
    else
        describe_standing_file(requested, walk.status(), target);
    refuse_unwritable_folder(requested, folder_of(target.file));
    return target;
}

} // namespace hapchigi::files
