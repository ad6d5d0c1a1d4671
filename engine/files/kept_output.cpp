#include "engine/files/kept_output.h"

#include "engine/files/error.h"
#include "engine/files/output_file.h"
#include "i18n/messages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hapchigi::files {
namespace {

std::filesystem::path random_name_beside(const std::filesystem::path& file) {
    static constexpr std::string_view letters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 random{std::random_device{}()};
    std::string name(kept_prefix);
    for (int i = 0; i < 6; ++i)
        name += letters[random() % letters.size()];
    return folder_of(file) / name;
}

// A second name for `file` beside it; a copy with its mode and owner where hard links are not
// to be had (FAT and some network file systems).
std::filesystem::path keep(const std::filesystem::path& file, const OutputTarget& standing,
                           const std::filesystem::path& requested) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto kept = random_name_beside(file);
        if (::link(file.c_str(), kept.c_str()) == 0)
            return kept;
        if (errno == EEXIST)
            continue;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK)
            break;
        std::error_code error;
        if (!std::filesystem::copy_file(file, kept, error)) {
            if (error == std::errc::file_exists)
                continue;
            throw Error(requested,
                        i18n::translate("cannot keep the previous file: %1$s", {error.message()}));
        }
        [[maybe_unused]] int ignored = ::chown(kept.c_str(), standing.owner, standing.group);
        ::chmod(kept.c_str(), standing.mode);
        return kept;
    }
    throw Error(requested,
                i18n::translate("cannot keep the previous file: %1$s", {std::strerror(errno)}));
}

bool reached_disk(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    flush_folder_of(file);
    return flushed;
}

FileIdentity identity_of(const std::filesystem::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0)
        return {};
    return {status.st_dev, status.st_ino};
}

} // namespace

KeptOutput::KeptOutput(const SaveTarget& target) {
    const auto& requested = target.requested();
    const auto& standing = target.standing();
    target_ = standing.file;
    if (!standing.exists) {
        undo_ = SignalCleanup::remove_written(target_);
        return;
    }
    SignalsHeld held;
    had_content_ = standing.has_content;
    // The lock keeps another save in this folder from taking the kept file for stale; one that
    // came in the moment before it took the name away, and the file is kept anew.
    for (int attempt = 0;; ++attempt) {
        kept_ = keep(target_, standing, requested);
        lock_ = ::open(kept_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (lock_ < 0 && errno != ENOENT)
            break; // a file its owner may not read is kept unlocked
        if (lock_ >= 0 && lock_named(lock_, kept_))
            break;
        if (lock_ >= 0)
            ::close(lock_);
        lock_ = -1;
        if (attempt == 100)
            throw Error(requested, i18n::translate("cannot keep the previous file: another "
                                                   "program removed it, again and again"));
    }
    try {
        undo_ = SignalCleanup::put_back(kept_, target_, identity_of(kept_));
    } catch (...) {
        ::unlink(kept_.c_str());
        if (lock_ >= 0)
            ::close(lock_);
        throw;
    }
}

KeptOutput::~KeptOutput() {
    undo_.run_now();
    if (lock_ >= 0)
        ::close(lock_);
}

void KeptOutput::saved() {
    if (kept_.empty())
        undo_.written(identity_of(target_));
}

void KeptOutput::finish() noexcept {
    SignalsHeld held;
    undo_.disarm();
    // The previous content goes only once what replaced it is on the disk: a later save over
    // the work's own first one does not wait for the disk itself. Should that fail, the
    // previous file stays under its hidden name rather than be lost.
    if (!kept_.empty() && (!had_content_ || reached_disk(target_)))
        ::unlink(kept_.c_str());
}

} // namespace hapchigi::files
