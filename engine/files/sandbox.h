#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hapchigi::files {

// Where `name` is on the search path (PATH), as the shell would find it; nothing when it is not.
std::optional<std::filesystem::path> find_program(const std::string& name);

// A program run under bubblewrap (bwrap), as desktop thumbnailers run untrusted documents: it
// sees the system's own folders read-only and, of everything else, only what it is shown. No
// home, no other temporary files, no network, no other processes; it dies with the thread that
// started it, and nothing in it can take the terminal.
class Sandbox {
public:
    // Why no sandbox can be made here (bwrap missing, user namespaces refused); nothing when one
    // can. Tried once a process for each bwrap found.
    static std::optional<std::string> unavailable();

    // `folder` at its own path, read-write.
    void show_writable(const std::filesystem::path& folder);
    // `folder` at its own path, read-only.
    void show_read_only(const std::filesystem::path& folder);
    // `file` read-only as `seen_as`.
    void show_file_as(const std::filesystem::path& file, const std::filesystem::path& seen_as);
    // Whether a file can be shown in `folder`: not inside a folder shown already (of the system
    // or of the run), where it would have to be made on the disk.
    bool can_show_in(const std::filesystem::path& folder) const;

    // The command line that runs `command` (a program and its arguments) inside.
    std::vector<std::string> wrap(const std::vector<std::string>& command) const;

private:
    struct Mount {
        std::filesystem::path source;
        std::filesystem::path seen_as;
        bool writable = false;
    };
    std::vector<Mount> mounts_;
};

} // namespace hapchigi::files
