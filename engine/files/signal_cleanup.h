#pragma once

#include <csignal>
#include <filesystem>
#include <sys/types.h>

namespace hapchigi::files {

// Undoes the unfinished work of this process when SIGINT, SIGTERM, SIGHUP or SIGPIPE stops it,
// then lets the signal end the process as it would have: programs it runs are killed, temporary
// files and folders removed and kept previous outputs put back. Programs call it once at start; a
// library does not take signals on its own.
void clean_up_on_signals();

// The identity of a file, to undo only what this process itself wrote.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// One undo step, armed while the object lives and taken by the signal handler if a signal comes
// first. Arming throws Error when the path cannot be recorded (too long, too many at once). The
// handler may only make async-signal-safe calls, so each step is a fixed record of paths in a
// static table rather than a callback.
class SignalCleanup {
public:
    SignalCleanup() = default;
    // A file to remove: a temporary one, or one copied from a pipe.
    static SignalCleanup remove(const std::filesystem::path& file);
    // `kept`, another name of `previous`, goes back to `target`; when `target` still is
    // `previous` (nothing was saved yet), `kept` is just removed.
    static SignalCleanup put_back(const std::filesystem::path& kept,
                                  const std::filesystem::path& target, FileIdentity previous);
    // `target` had nothing: the file written there is removed once noted by written().
    static SignalCleanup remove_written(const std::filesystem::path& target);
    // A private folder, with everything in it.
    static SignalCleanup remove_folder(const std::filesystem::path& folder);
    // A program this process runs, with every process of its group.
    static SignalCleanup kill_group(pid_t group);

    SignalCleanup(SignalCleanup&& other) noexcept;
    SignalCleanup& operator=(SignalCleanup&& other) noexcept;
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;
    ~SignalCleanup();

    void written(FileIdentity file) noexcept;
    // Takes the step now, as the handler would, and disarms it.
    void run_now() noexcept;
    void disarm() noexcept;

private:
    explicit SignalCleanup(int slot) : slot_(slot) {}
    int slot_ = -1;
};

// Holds the stopping signals back while a file is made and its undo step armed, so that a
// signal cannot fall in between and leave the file behind; one that came meanwhile is taken
// when this ends, with the step armed.
class SignalsHeld {
public:
    SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    ~SignalsHeld();

private:
    sigset_t previous_;
};

// The number of names this process keeps for putting back `file` (see SignalCleanup::put_back).
int kept_names(FileIdentity file) noexcept;

} // namespace hapchigi::files
