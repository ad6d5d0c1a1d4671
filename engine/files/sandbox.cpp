// bubblewrap is driven through its command line, as its own documentation intends: Debian ships
// no library for it. The one trial run is started with posix_spawn to read why it failed.
#include "engine/files/sandbox.h"

#include "i18n/messages.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn() so that the trial bwrap runs with this process's own environment.
extern char** environ;

namespace hapchigi::files {
namespace {

// Read-only where they are; LibreOffice needs nothing else of the system (fontconfig's cache
// saves it rebuilding one at every start).
constexpr std::array<const char*, 4> system_folders{"/usr", "/etc", "/opt",
                                                    "/var/cache/fontconfig"};
// What the sandbox makes itself, where nothing can be shown.
constexpr std::array<const char*, 2> own_folders{"/proc", "/dev"};
// Links into /usr where the system has merged it, folders of their own where not.
constexpr std::array<const char*, 6> top_folders{"/bin",   "/sbin",  "/lib",
                                                 "/lib32", "/lib64", "/libx32"};

// Compares whole path components, so "/usr/lib" is within "/usr" but "/usrlocal" is not, and a
// folder is within itself. Links and ".." are not resolved: the paths are taken as written.
bool within(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto [end, ignored] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

std::vector<std::string> system_mounts() {
    std::vector<std::string> arguments;
    for (const char* folder : system_folders)
        arguments.insert(arguments.end(), {"--ro-bind-try", folder, folder});
    // A link is made again with the same target, so "/bin" pointing to "usr/bin" leads into the
    // "/usr" shown above. A name this system does not have passes neither test and adds nothing.
    for (const char* folder : top_folders) {
        std::error_code error;
        if (std::filesystem::is_symlink(folder, error))
            arguments.insert(arguments.end(),
                             {"--symlink", std::filesystem::read_symlink(folder, error), folder});
        else if (std::filesystem::is_directory(folder, error))
            arguments.insert(arguments.end(), {"--ro-bind", folder, folder});
    }
    // These come before the mounts of the run, which wrap() appends: bwrap works through its
    // options in order, so a folder under /tmp must be shown after the empty /tmp or it would be
    // covered.
    arguments.insert(arguments.end(), {"--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp"});
    return arguments;
}

// The first line bwrap wrote, which says why it could not make the sandbox.
std::string first_line(int fd) {
    std::string text;
    char buffer[512];
    ssize_t got = 0;
    // Reads to the end although one line is wanted, so that bwrap is not stopped by a full or
    // closed pipe. After EINTR `got` is -1, which the max() below turns into an append of nothing.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        text.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    text = text.substr(0, text.find('\n'));
    return text.empty() ? i18n::translate("bwrap failed") : text;
}

// Makes an empty sandbox and runs `true` in it, as a conversion would run LibreOffice.
std::optional<std::string> try_sandbox() {
    auto arguments = Sandbox{}.wrap({"/bin/true"});
    // These pointers lead into the strings of `arguments`, which must stay unchanged until the
    // program is started.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipe[2];
    // Close-on-exec keeps both ends out of the child; the copy made by adddup2 does not inherit
    // the flag, so standard error stays open there.
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return i18n::translate("cannot try bwrap");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    pid_t child = -1;
    int failed = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    std::optional<std::string> reason;
    if (failed != 0) {
        reason = i18n::translate("cannot start bwrap");
    } else {
        // Read before waiting: a child blocked on a full pipe would never exit. The end of file
        // can come only because this process has closed its own writing end.
        auto said = first_line(pipe[0]);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // Death by a signal counts as failure too, while text written by a run that ends with 0 is
        // ignored.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            reason = said;
    }
    ::close(pipe[0]);
    return reason;
}

} // namespace

std::optional<std::filesystem::path> find_program(const std::string& name) {
    const char* search = std::getenv("PATH");
    std::string_view folders = search ? search : "/usr/local/bin:/usr/bin:/bin";
    // Takes one entry a round: "/usr/bin::/bin" gives "/usr/bin", an empty entry that is passed
    // over, then "/bin". An unset PATH uses the default list; an empty one finds nothing.
    while (!folders.empty()) {
        auto end = folders.find(':');
        auto folder = folders.substr(0, end);
        folders = end == std::string_view::npos ? std::string_view{} : folders.substr(end + 1);
        if (folder.empty())
            continue;
        auto candidate = std::filesystem::path(folder) / name;
        std::error_code error;
        // Execute permission on a folder means it may be searched, so access() alone would accept
        // a folder called `name`.
        if (::access(candidate.c_str(), X_OK) == 0 &&
            !std::filesystem::is_directory(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Sandbox::unavailable() {
    auto bwrap = find_program("bwrap");
    if (!bwrap)
        return i18n::translate("bwrap is not installed");
    // Held during the trial as well, so that threads asking together wait for one result. Failures
    // are remembered like successes, but a missing bwrap is not, and is looked for again at each
    // call.
    static std::mutex lock;
    static std::map<std::filesystem::path, std::optional<std::string>> tried;
    const std::lock_guard hold(lock);
    auto found = tried.find(*bwrap);
    if (found == tried.end())
        found = tried.emplace(*bwrap, try_sandbox()).first;
    return found->second;
}

void Sandbox::show_writable(const std::filesystem::path& folder) {
    mounts_.push_back({folder, folder, true});
}

void Sandbox::show_read_only(const std::filesystem::path& folder) {
    mounts_.push_back({folder, folder});
}

void Sandbox::show_file_as(const std::filesystem::path& file,
                           const std::filesystem::path& seen_as) {
    mounts_.push_back({file, seen_as});
}

// Looks only upwards: with "/home/a" shown, "/home/a/docs" is refused, but showing "/home/a/docs"
// does not rule out "/home/a". Mounts seen under another path are not counted, and neither is
// /tmp, which is a fresh file system inside.
bool Sandbox::can_show_in(const std::filesystem::path& folder) const {
    auto inside = [&](const std::filesystem::path& shown) { return within(folder, shown); };
    return std::ranges::none_of(system_folders, inside) &&
           std::ranges::none_of(own_folders, inside) && std::ranges::none_of(top_folders, inside) &&
           std::ranges::none_of(mounts_, [&](const Mount& mount) {
               return mount.source == mount.seen_as && inside(mount.seen_as);
           });
}

std::vector<std::string> Sandbox::wrap(const std::vector<std::string>& command) const {
    // The caller's working folder may not exist inside, hence the change to "/".
    std::vector<std::string> arguments{find_program("bwrap").value_or("bwrap").string(),
                                       "--unshare-all",
                                       "--die-with-parent",
                                       "--new-session",
                                       "--chdir",
                                       "/"};
    auto system = system_mounts();
    arguments.insert(arguments.end(), system.begin(), system.end());
    for (const auto& mount : mounts_)
        arguments.insert(arguments.end(), {mount.writable ? "--bind" : "--ro-bind",
                                           mount.source.string(), mount.seen_as.string()});
    // Ends bwrap's own options, so that nothing in `command` is read as one.
    arguments.emplace_back("--");
    arguments.insert(arguments.end(), command.begin(), command.end());
    return arguments;
}

} // namespace hapchigi::files
