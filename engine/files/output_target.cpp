#include "engine/files/output_target.h"

#include "engine/files/error.h"
#include "i18n/messages.h"

#include <cerrno>
#include <cstring>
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

bool followed_in(const std::filesystem::path& link, const struct stat& link_status) {
    struct stat folder {};
    if (::stat(folder_of(link).c_str(), &folder) != 0)
        return true;
    bool shared_sticky = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared_sticky || link_status.st_uid == ::geteuid() ||
           link_status.st_uid == folder.st_uid;
}

} // namespace

std::filesystem::path folder_of(const std::filesystem::path& file) {
    auto folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

OutputTarget resolve_output_target(const std::filesystem::path& requested) {
    auto refuse = [&](const std::string& why) { throw Error(requested, why); };
    if (requested.empty())
        refuse(translate("the output path is empty"));
    OutputTarget target;
    target.file = requested;
    struct stat status {};
    bool found = false;
    for (int links = 0;; ++links) {
        if (::lstat(target.file.c_str(), &status) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                refuse(translate("cannot be written: %1$s", {std::strerror(errno)}));
            break;
        }
        if (!S_ISLNK(status.st_mode)) {
            found = true;
            break;
        }
        if (links == max_links)
            refuse(translate("cannot be written: too many levels of symbolic links"));
        if (!followed_in(target.file, status))
            refuse(translate("is a symbolic link in a shared folder, owned by another user; it is "
                             "not followed"));
        std::error_code error;
        auto named = std::filesystem::read_symlink(target.file, error);
        if (error)
            refuse(translate("cannot be written: %1$s", {error.message()}));
        target.file = named.is_absolute() ? named : folder_of(target.file) / named;
    }

    // Links under /proc (/dev/stdout, /proc/self/fd/1) name no path, yet the system reaches
    // through them a pipe, a terminal or an open file.
    struct stat reached {};
    if (!found && ::stat(requested.c_str(), &reached) == 0) {
        if (!S_ISREG(reached.st_mode))
            refuse(refused_kind(reached.st_mode));
        refuse(translate("leads to an open file, not to a path; give the file's own path"));
    }
    auto folder = std::filesystem::absolute(target.file).parent_path();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        refuse(translate("the folder %1$s does not exist", {folder.string()}));
    if (found) {
        if (S_ISDIR(status.st_mode))
            refuse(translate("is a folder; give a file name for the output"));
        if (!S_ISREG(status.st_mode))
            refuse(refused_kind(status.st_mode));
        target.identity = {status.st_dev, status.st_ino};
        auto other_names = static_cast<long>(status.st_nlink) - 1 - kept_names(target.identity);
        if (other_names > 0)
            refuse(translate("has %1$s other name(s) (hard links); replacing it would part this "
                             "name from them, so save under a new name or remove the other links "
                             "first",
                             {std::to_string(other_names)}));
        target.exists = true;
        target.has_content = status.st_size > 0;
        target.mode = status.st_mode & 0777;
        target.owner = status.st_uid;
        target.group = status.st_gid;
    }
    if (::access(folder.c_str(), W_OK) != 0)
        refuse(translate("cannot be written: the folder %1$s is not writable (%2$s)",
                         {folder.string(), std::strerror(errno)}));
    return target;
}

} // namespace hapchigi::files
