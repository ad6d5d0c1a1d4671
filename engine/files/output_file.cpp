#include "engine/files/output_file.h"

#include "engine/files/byte_copy.h"
#include "engine/files/descriptor.h"
#include "engine/files/error.h"
#include "i18n/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hapchigi::files {
namespace {

constexpr std::size_t block_size = 1 << 20;

mode_t created_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Opens `file` locked when no running save holds it (every save locks its temporary file, and
// every kept previous output, for as long as it needs them); -1 otherwise.
int lock_if_unheld(const std::filesystem::path& file, struct stat& status) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    ::close(fd);
    return -1;
}

// Copies all of `source` to `to`; a failed write is reported through `write_failed`, which throws.
void copy_bytes(const std::filesystem::path& source, int to,
                const std::function<void(const std::string&)>& write_failed) {
    Descriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (from.get() < 0)
        throw Error(source, i18n::translate("cannot be read: %1$s", {std::strerror(errno)}));
    copy_to_end(from.get(), to, std::numeric_limits<std::uint64_t>::max(),
                [&](CopySide side, const std::string& why) {
                    if (side == CopySide::reading)
                        throw Error(source, i18n::translate("cannot be read: %1$s", {why}));
                    write_failed(why);
                });
}

} // namespace

bool lock_named(int fd, const std::filesystem::path& name) {
    ::flock(fd, LOCK_EX);
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void flush_folder_of(const std::filesystem::path& file) {
    int folder = ::open(folder_of(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

bool replaces_existing_file(const std::filesystem::path& requested) {
    struct stat status {};
    return ::stat(requested.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

FileStamp stamp_from(const struct stat& status) {
    return FileStamp{
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::uint64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

std::optional<FileStamp> stamp_of(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return std::nullopt;
    return stamp_from(status);
}

bool must_reach_disk(const std::filesystem::path& requested,
                     const std::optional<FileStamp>& own_file) {
    return replaces_existing_file(requested) && !(own_file && stamp_of(requested) == own_file);
}

void remove_stale_temporaries(const std::filesystem::path& target) {
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator(folder_of(target), ignored)) {
        auto name = item.path().filename().string();
        bool temporary = name.starts_with(temporary_prefix);
        if (!temporary && !name.starts_with(kept_prefix))
            continue;
        struct stat status {};
        Descriptor held(lock_if_unheld(item.path(), status));
        if (held.get() < 0)
            continue;
        // A kept previous output is the user's file: it goes only while another name (the
        // output, when the save was stopped before replacing it) still holds the same file.
        // It goes while still locked, so that a save that has just made it and waits for its
        // lock finds its name gone and makes another, rather than losing it afterwards.
        if (temporary || status.st_nlink > 1)
            std::filesystem::remove(item.path(), ignored);
    }
}

OutputFile::OutputFile(const SaveTarget& target, std::optional<FileStamp> own_file)
    : requested_(target.requested()), target_(target.standing()), own_file_(own_file) {
    remove_stale_temporaries(target_.file);
    SignalsHeld held;
    int fd = make_locked_temporary();
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
        ::close(fd);
        cleanup_.run_now();
        fail(std::strerror(errno));
    }
    std::setvbuf(stream_, nullptr, _IOFBF, block_size);
}

int OutputFile::make_locked_temporary() {
    auto pattern = (folder_of(target_.file) / (std::string(temporary_prefix) + "XXXXXX")).string();
    for (int attempt = 0;; ++attempt) {
        auto name = pattern;
        int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            fail(std::strerror(errno));
        temporary_ = name;
        try {
            cleanup_ = SignalCleanup::remove(temporary_);
        } catch (...) {
            ::close(fd);
            std::filesystem::remove(temporary_);
            throw;
        }
        // The lock keeps another save in this folder from taking the file for stale; one that
        // came in the moment before it took the file away, and a new one is made.
        if (lock_named(fd, temporary_))
            return fd;
        ::close(fd);
        cleanup_.disarm();
        if (attempt == 100)
            fail(i18n::translate("the temporary file was removed by another program, again and "
                                 "again"));
    }
}

OutputFile::~OutputFile() {
    if (stream_)
        std::fclose(stream_);
    cleanup_.run_now();
}

void OutputFile::fail(const std::string& what) const {
    throw Error(requested_, i18n::translate("cannot write: %1$s", {what}));
}

void OutputFile::reserve(std::uint64_t bytes) {
    // Only a hint: where the file system cannot, or the disk has not that much room, the file
    // grows as it is written, and a disk that fills says so then.
    reserved_ = bytes > 0 && ::fallocate(::fileno(stream_), 0, 0, static_cast<off_t>(bytes)) == 0;
}

FileStamp OutputFile::commit() {
    int fd = ::fileno(stream_);
    if (std::fflush(stream_) != 0)
        fail(std::strerror(errno));
    if (reserved_) {
        auto end = ::ftello(stream_);
        if (end < 0 || ::ftruncate(fd, end) != 0)
            fail(std::strerror(errno));
    }
    // The owner first: changing it clears set-id bits, and the mode below is the last word.
    if (target_.exists && (target_.owner != ::geteuid() || target_.group != ::getegid())) {
        if (::geteuid() == 0) {
            if (::fchown(fd, target_.owner, target_.group) != 0)
                fail(std::strerror(errno));
        } else {
            // An ordinary user may still give the file a group of theirs; else it becomes theirs.
            [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), target_.group);
        }
    }
    if (::fchmod(fd, target_.exists ? target_.mode : created_file_mode()) != 0)
        fail(std::strerror(errno));
    // Waiting for the disk costs several times the copy itself on a deck of pictures, and only
    // pays when a file with content is replaced: a file system may commit the rename before
    // the new bytes, so a system crash in between would leave the user an empty file where
    // their previous one was. A brand-new output has nothing to lose that way, and the rename
    // alone keeps it whole against a killed process. Nor has a file an earlier save of the
    // same work wrote itself, unchanged since (the first save of a merge, replaced by the
    // last): what a crash could cost there is that work's own interim state, never what the
    // user had before, which the earlier save, if it replaced anything, already flushed.
    bool flush_to_disk = target_.has_content && must_reach_disk(target_.file, own_file_);
    if (flush_to_disk && ::fsync(fd) != 0)
        fail(std::strerror(errno));
    struct stat written {};
    if (::fstat(fd, &written) != 0)
        fail(std::strerror(errno));
    // The lock goes with the last descriptor of the file, and a sweep by another save in this
    // folder would take the file for stale between its close and its rename.
    Descriptor lock(::dup(fd));
    int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (closed != 0)
        fail(std::strerror(errno));
    put_in_place(flush_to_disk);
    cleanup_.disarm();
    if (flush_to_disk)
        flush_folder_of(target_.file);
    return stamp_from(written);
}

void OutputFile::put_in_place(bool flushed) {
    // ext4 (under its default auto_da_alloc) starts writing a file out in full, within the
    // rename, when the rename puts it in place of another, so that a crash cannot leave it
    // empty: a wait that a save which does not wait for the disk has no use for. Exchanging
    // the two names keeps the target whole at every moment without it; the previous file then
    // goes from the temporary name, which a stopping signal still removes.
    if (!flushed && target_.exists &&
        ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.file.c_str(),
                    RENAME_EXCHANGE) == 0) {
        ::unlink(temporary_.c_str());
        return;
    }
    // Where names cannot be exchanged (some file systems), or the target has gone meanwhile.
    if (::rename(temporary_.c_str(), target_.file.c_str()) != 0)
        fail(std::strerror(errno));
}

void save_finished_file(const std::filesystem::path& finished, const SaveTarget& target) {
    OutputFile output(target);
    auto write_failed = [&](const std::string& why) { output.fail(why); };
    if (std::fflush(output.stream()) != 0)
        write_failed(std::strerror(errno));
    copy_bytes(finished, ::fileno(output.stream()), write_failed);
    output.commit();
}

void copy_file_to(const std::filesystem::path& finished, int descriptor,
                  const std::string& destination) {
    copy_bytes(finished, descriptor, [&](const std::string& why) {
        throw Error(destination, i18n::translate("cannot write: %1$s", {why}));
    });
}

} // namespace hapchigi::files
