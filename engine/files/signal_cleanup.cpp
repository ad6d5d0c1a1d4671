#include "engine/files/signal_cleanup.h"

#include "engine/files/error.h"
#include "i18n/messages.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hapchigi::files {
namespace {

enum class Step { kill_group, remove, remove_folder, put_back, remove_written };
enum State : int { free_slot, being_written, armed };

// Only a handful of saves run at once in one process.
constexpr std::size_t slot_count = 32;

struct Slot {
    std::atomic<int> state{free_slot};
    Step step = Step::remove;
    std::array<char, PATH_MAX> path{}; // removed, or the target to put back to
    std::array<char, PATH_MAX> kept{}; // put_back: the name that keeps the previous file
    FileIdentity identity;             // put_back: the previous file; remove_written: the new
    bool identity_known = false;
    pid_t group = 0; // kill_group
};

std::array<Slot, slot_count> slots;
// SIGPIPE too: a reader of standard output that goes away stops the program as Ctrl-C does.
constexpr std::array<int, 4> stopping_signals{SIGINT, SIGTERM, SIGHUP, SIGPIPE};

bool copy_path(std::array<char, PATH_MAX>& to, const std::filesystem::path& from) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(from, error).string();
    if (error || absolute.size() >= to.size())
        return false;
    std::memcpy(to.data(), absolute.c_str(), absolute.size() + 1);
    return true;
}

int claim(Step step, const std::filesystem::path& path, const std::filesystem::path& kept,
          FileIdentity identity, bool identity_known, pid_t group = 0) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        auto& slot = slots[i];
        int expected = free_slot;
        if (!slot.state.compare_exchange_strong(expected, being_written))
            continue;
        slot.step = step;
        slot.identity = identity;
        slot.identity_known = identity_known;
        slot.group = group;
        if (!copy_path(slot.path, path) ||
            (step == Step::put_back && !copy_path(slot.kept, kept))) {
            slot.state.store(free_slot);
            throw Error(path, i18n::translate("cannot be written: the path is too long"));
        }
        slot.state.store(armed);
        return static_cast<int>(i);
    }
    throw Error(path, i18n::translate("cannot be written: too many saves at once"));
}

bool is(const char* path, FileIdentity identity) {
    struct stat status {};
    return ::lstat(path, &status) == 0 && status.st_dev == identity.device &&
           status.st_ino == identity.inode;
}

// Everything under the folder open as `folder`, read with getdents64 and removed with unlinkat:
// the handler may make no calls but system calls, so std::filesystem and opendir are out.
// Deeper than `depth` levels is left, far below what a private folder holds. Returns whether
// it removed anything.
bool empty_folder(int folder, int depth) noexcept {
    bool removed = false;
    alignas(dirent64) char buffer[1024];
    ssize_t got = 0;
    while ((got = ::getdents64(folder, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            if (::unlinkat(folder, name, 0) != 0 && errno == EISDIR && depth > 0) {
                int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (inner >= 0) {
                    empty_folder(inner, depth - 1);
                    ::close(inner);
                }
                ::unlinkat(folder, name, AT_REMOVEDIR);
            }
            removed = true;
        }
    }
    return removed;
}

// The programs just killed may still finish a write or two: read the folder again until it
// can go, for half a second at most.
void remove_folder_now(const char* path) noexcept {
    for (int round = 0; round < 50 && ::rmdir(path) != 0 && errno == ENOTEMPTY; ++round) {
        int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            return;
        bool removed = empty_folder(folder, 32);
        ::close(folder);
        if (!removed)
            ::poll(nullptr, 0, 10);
    }
}

void take(const Slot& slot) noexcept {
    switch (slot.step) {
    case Step::kill_group:
        // Never 0 or 1: kill() would take them for this process's group or for every process.
        if (slot.group > 1)
            ::kill(-slot.group, SIGKILL);
        break;
    case Step::remove_folder:
        remove_folder_now(slot.path.data());
        break;
    case Step::remove:
        ::unlink(slot.path.data());
        break;
    case Step::put_back:
        // rename() between two names of one file does nothing and would leave both.
        if (is(slot.path.data(), slot.identity))
            ::unlink(slot.kept.data());
        else
            ::rename(slot.kept.data(), slot.path.data());
        break;
    case Step::remove_written:
        if (slot.identity_known && is(slot.path.data(), slot.identity))
            ::unlink(slot.path.data());
        break;
    }
}

// Programs first, so that they write nothing more; then temporary files, then the outputs, so
// that nothing half-written is left at any time.
void undo(Step step) {
    for (auto& slot : slots) {
        if (slot.state.load() == armed && slot.step == step)
            take(slot);
    }
}

extern "C" void undo_and_stop(int signal) {
    int saved_errno = errno;
    undo(Step::kill_group);
    undo(Step::remove);
    undo(Step::remove_folder);
    undo(Step::put_back);
    undo(Step::remove_written);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    ::sigaction(signal, &default_action, nullptr);
    // Delivered once the handler returns, so the process ends with the status of the signal.
    ::raise(signal);
    errno = saved_errno;
}

} // namespace

void clean_up_on_signals() {
    struct sigaction action {};
    action.sa_handler = undo_and_stop;
    sigemptyset(&action.sa_mask);
    for (int signal : stopping_signals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : stopping_signals) {
        struct sigaction previous {};
        ::sigaction(signal, nullptr, &previous);
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

SignalCleanup SignalCleanup::remove(const std::filesystem::path& file) {
    return SignalCleanup(claim(Step::remove, file, {}, {}, false));
}

SignalCleanup SignalCleanup::put_back(const std::filesystem::path& kept,
                                      const std::filesystem::path& target, FileIdentity previous) {
    return SignalCleanup(claim(Step::put_back, target, kept, previous, true));
}

SignalCleanup SignalCleanup::remove_written(const std::filesystem::path& target) {
    return SignalCleanup(claim(Step::remove_written, target, {}, {}, false));
}

SignalCleanup SignalCleanup::remove_folder(const std::filesystem::path& folder) {
    return SignalCleanup(claim(Step::remove_folder, folder, {}, {}, false));
}

SignalCleanup SignalCleanup::kill_group(pid_t group) {
    return SignalCleanup(claim(Step::kill_group, "/", {}, {}, false, group));
}

SignalCleanup::SignalCleanup(SignalCleanup&& other) noexcept : slot_(other.slot_) {
    other.slot_ = -1;
}

SignalCleanup& SignalCleanup::operator=(SignalCleanup&& other) noexcept {
    if (this != &other) {
        disarm();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

SignalCleanup::~SignalCleanup() {
    disarm();
}

void SignalCleanup::written(FileIdentity file) noexcept {
    if (slot_ < 0)
        return;
    auto& slot = slots[static_cast<std::size_t>(slot_)];
    slot.state.store(being_written);
    slot.identity = file;
    slot.identity_known = true;
    slot.state.store(armed);
}

void SignalCleanup::run_now() noexcept {
    if (slot_ < 0)
        return;
    auto& slot = slots[static_cast<std::size_t>(slot_)];
    slot.state.store(being_written); // the handler must not take it a second time meanwhile
    take(slot);
    disarm();
}

void SignalCleanup::disarm() noexcept {
    if (slot_ < 0)
        return;
    slots[static_cast<std::size_t>(slot_)].state.store(free_slot);
    slot_ = -1;
}

SignalsHeld::SignalsHeld() {
    sigset_t stopping;
    sigemptyset(&stopping);
    for (int signal : stopping_signals)
        sigaddset(&stopping, signal);
    ::pthread_sigmask(SIG_BLOCK, &stopping, &previous_);
}

SignalsHeld::~SignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

int kept_names(FileIdentity file) noexcept {
    int count = 0;
    for (const auto& slot : slots) {
        if (slot.state.load() == armed && slot.step == Step::put_back && slot.identity == file &&
            is(slot.kept.data(), file))
            ++count;
    }
    return count;
}

} // namespace hapchigi::files
