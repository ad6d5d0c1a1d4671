// LibreOffice is started here with fork and execve rather than through a process library:
// the child must lead its own process group (and, without a sandbox, give up its network)
// before it runs, so that the whole run can be killed at once, and nothing in Debian's C++
// libraries does both.
#include "engine/files/converter.h"

#include "engine/files/cancellation.h"
#include "engine/files/error.h"
#include "engine/files/sandbox.h"
#include "i18n/messages.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sched.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace hapchigi::files {
namespace {

using i18n::translate;

[[noreturn]] void fail(const std::string& what) {
    throw Error({}, what);
}

std::filesystem::path find_soffice() {
    if (auto soffice = find_program("soffice"))
        return *soffice;
    fail(translate("LibreOffice (soffice) is not installed; install the package %1$s",
                   {std::string(converter_package)}));
}

std::string file_url(const std::filesystem::path& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

std::string read_log(const std::filesystem::path& log) {
    std::ifstream in(log);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The last line LibreOffice wrote, to say why a run failed.
std::string last_line(const std::string& log) {
    std::string line, last;
    std::istringstream lines(log);
    while (std::getline(lines, line))
        if (!line.empty())
            last = line;
    return last;
}

// LibreOffice says so when it read an input but could not save what it made of it, and still
// leaves a part of the file behind and ends as if all went well.
bool store_failed(const std::string& log, const std::filesystem::path& output) {
    return log.find("impl_store <" + file_url(output) + "> failed") != std::string::npos;
}

// The signal that ended the run, 0 for none: bubblewrap ends with 128 and the number of the one
// that ended what it ran.
int ending_signal(int status, bool sandboxed) {
    if (WIFSIGNALED(status))
        return WTERMSIG(status);
    if (sandboxed && WIFEXITED(status) && WEXITSTATUS(status) > 128)
        return WEXITSTATUS(status) - 128;
    return 0;
}

// A filling disk is the usual reason LibreOffice cannot write in its own folder; it never says
// so itself.
[[noreturn]] void fail_to_write(const std::filesystem::path& folder, const std::string& log) {
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) == 0 &&
        static_cast<unsigned long long>(space.f_bavail) * space.f_frsize < (1u << 20))
        fail(translate("cannot convert in %1$s: %2$s", {folder.string(), std::strerror(ENOSPC)}));
    fail(translate("LibreOffice failed: %1$s", {last_line(log)}));
}

// Everything the child needs is built before fork: after it, in a program with threads, only
// system calls are safe.
struct ChildSetup {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string uid_map;
    std::string gid_map;
    int log = -1;
    int null = -1;
    bool leave_network = true; // a sandbox leaves it itself
};

void write_file(const char* path, const std::string& text) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    [[maybe_unused]] auto written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

// Root may take a new network namespace directly; anyone else first takes a user namespace in
// which they are themselves, where the kernel allows that. Where neither is allowed, the run
// goes on with the network: LibreOffice converting a file does not go looking for it.
void leave_network(const ChildSetup& setup) {
    if (::unshare(CLONE_NEWNET) == 0)
        return;
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return;
    write_file("/proc/self/setgroups", "deny");
    write_file("/proc/self/uid_map", setup.uid_map);
    write_file("/proc/self/gid_map", setup.gid_map);
}

[[noreturn]] void run_child(const ChildSetup& setup, char* const* argv, char* const* envp) {
    ::setpgid(0, 0);
    if (setup.leave_network)
        leave_network(setup);
    ::dup2(setup.null, STDIN_FILENO);
    ::dup2(setup.log, STDOUT_FILENO);
    ::dup2(setup.log, STDERR_FILENO);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Runs the child to its end, the time limit or the caller's cancel, then kills whatever of its
// process group is left (LibreOffice starts helpers of its own). Returns the wait status, or
// nothing when it was stopped.
std::optional<int> run(ChildSetup& setup, std::chrono::seconds time_limit) {
    auto argv = pointers(setup.arguments);
    auto envp = pointers(setup.environment);
    pid_t child = ::fork();
    if (child < 0)
        fail(translate("cannot start LibreOffice: %1$s", {std::strerror(errno)}));
    if (child == 0)
        run_child(setup, argv.data(), envp.data());
    ::setpgid(child, child); // also from here, so that the kill below cannot miss the group
    std::optional<SignalCleanup> on_signal;
    try {
        on_signal = SignalCleanup::kill_group(child);
    } catch (const Error&) {
        ::kill(-child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        throw;
    }
    auto deadline = std::chrono::steady_clock::now() + time_limit;
    std::optional<int> status;
    while (!status) {
        int code = 0;
        pid_t done = ::waitpid(child, &code, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) {
            status = done == child ? code : -1;
        } else if (std::chrono::steady_clock::now() >= deadline ||
                   CancellationScope::stop_requested()) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ::kill(-child, SIGKILL);
    if (!status)
        ::waitpid(child, nullptr, 0);
    return status;
}

// A sandbox that shows LibreOffice the private folder (and its own folder, when that is not
// the system's); where none can be made, nothing, said on standard error once a process for
// each reason, as a merge may start LibreOffice twice.
std::optional<Sandbox> make_sandbox(const std::filesystem::path& soffice,
                                    const TemporaryFolder& folder) {
    if (auto reason = Sandbox::unavailable()) {
        static std::mutex lock;
        static std::set<std::string> said;
        const std::lock_guard hold(lock);
        if (said.insert(*reason).second)
            std::cerr << program_invocation_short_name << ": "
                      << i18n::translate("LibreOffice runs without a sandbox (%1$s): files of "
                                         "yours that a converted file links to can be read "
                                         "into the output",
                                         {*reason})
                      << std::endl;
        return std::nullopt;
    }
    Sandbox sandbox;
    sandbox.show_writable(folder.path());
    std::error_code error;
    auto program = std::filesystem::canonical(soffice, error).parent_path();
    if (!error && sandbox.can_show_in(program))
        sandbox.show_read_only(program);
    return sandbox;
}

std::filesystem::path make_folder(const std::filesystem::path& path) {
    std::filesystem::create_directory(path);
    return path;
}

// A folder of its own for each run, beside the others of the same private folder.
std::filesystem::path make_run_folder(const TemporaryFolder& folder) {
    auto pattern = (folder.path() / "run-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        fail(std::strerror(errno));
    std::filesystem::path run_folder = pattern;
    make_folder(run_folder / "in");
    make_folder(run_folder / "out");
    make_folder(run_folder / "tmp");
    return run_folder;
}

std::vector<std::string> converter_arguments(const std::filesystem::path& soffice,
                                             const Conversion& conversion,
                                             const std::filesystem::path& run_folder) {
    std::vector<std::string> arguments{
        soffice.string(), "-env:UserInstallation=" + file_url(run_folder / "profile"),
        "--headless",     "--invisible",
        "--nologo",       "--nodefault",
        "--norestore",    "--nolockcheck"};
    if (!conversion.input_filter.empty())
        arguments.push_back("--infilter=" + conversion.input_filter);
    arguments.insert(arguments.end(), {"--convert-to", conversion.output_filter, "--outdir",
                                       (run_folder / "out").string()});
    return arguments;
}

// LibreOffice names what it writes after what it reads: numbers for names keep inputs of the
// same name apart. In a sandbox each is seen in its own folder, so that its relative links
// name what they named; without one, a link to it in the private folder stands in for it.
// Returns where each input's output will be.
std::vector<std::filesystem::path> show_inputs(const std::vector<std::filesystem::path>& inputs,
                                               const Conversion& conversion,
                                               std::optional<Sandbox>& sandbox,
                                               const std::filesystem::path& run_folder,
                                               std::vector<std::string>& arguments) {
    auto extension = conversion.output_filter.substr(0, conversion.output_filter.find(':'));
    auto in = run_folder / "in";
    std::vector<std::filesystem::path> outputs;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        auto name = std::to_string(i) + inputs[i].extension().string();
        auto input = std::filesystem::absolute(inputs[i]).lexically_normal();
        if (sandbox) {
            auto seen_in = conversion.seen_in.empty() ? input.parent_path() : conversion.seen_in;
            auto seen = (sandbox->can_show_in(seen_in) ? seen_in : in) / name;
            sandbox->show_file_as(std::filesystem::canonical(input), seen);
            arguments.push_back(seen.string());
        } else {
            std::filesystem::create_symlink(input, in / name);
            arguments.push_back((in / name).string());
        }
        outputs.push_back(run_folder / "out" / (std::to_string(i) + "." + extension));
    }
    return outputs;
}

// LibreOffice under a locale that is not installed cannot name files outside ASCII, and would
// refuse an input under a Korean name as unreadable: it runs under a UTF-8 locale every system
// has, whatever the user's is.
std::vector<std::string> converter_environment(const std::filesystem::path& run_folder,
                                               bool sandboxed) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        std::string_view entry(*variable);
        if (!entry.starts_with("TMPDIR=") && !entry.starts_with("TMP=") &&
            !entry.starts_with("TEMP=") && !entry.starts_with("LANG=") &&
            !entry.starts_with("LANGUAGE=") && !entry.starts_with("LC_") &&
            !(sandboxed && entry.starts_with("HOME=")))
            environment.emplace_back(entry);
    }
    environment.push_back("TMPDIR=" + (run_folder / "tmp").string());
    environment.push_back("LC_ALL=C.UTF-8");
    if (sandboxed) // the home folder is not there
        environment.push_back("HOME=" + (run_folder / "tmp").string());
    return environment;
}

void open_streams(ChildSetup& setup, const std::filesystem::path& log) {
    setup.log = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    setup.null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (setup.log < 0 || setup.null < 0) {
        auto reason = std::string(std::strerror(errno));
        if (setup.log >= 0)
            ::close(setup.log);
        if (setup.null >= 0)
            ::close(setup.null);
        fail(translate("cannot prepare the conversion: %1$s", {reason}));
    }
}

// A run that did not end on its own, could not start or was killed fails whole, in words that
// do not blame the file.
void check_ending(const std::optional<int>& status, const Conversion& conversion,
                  const std::filesystem::path& soffice, bool sandboxed) {
    if (!status && CancellationScope::stop_requested())
        fail(translate("LibreOffice was stopped, as the work was cancelled"));
    if (!status)
        fail(translate("LibreOffice took longer than %1$s s and was stopped",
                       {std::to_string(conversion.time_limit.count())}));
    if (WIFEXITED(*status) && WEXITSTATUS(*status) == 127)
        fail(translate("LibreOffice (%1$s) could not be started", {soffice.string()}));
    // Killed, or crashed: the inputs it had not reached yet are no less sound.
    if (int signal = ending_signal(*status, sandboxed))
        fail(translate("LibreOffice stopped: %1$s", {::strsignal(signal)}));
}

// An output LibreOffice did not write is left empty in the list, for the caller to name its
// input; a store it reported failed, or nothing written by a run that failed, fails whole.
void keep_what_was_written(std::vector<std::filesystem::path>& outputs, int status,
                           const std::string& log, const TemporaryFolder& folder) {
    bool any = false;
    for (auto& output : outputs) {
        if (store_failed(log, output))
            fail_to_write(folder.path().parent_path(), log);
        std::error_code error;
        auto size = std::filesystem::file_size(output, error);
        if (error || size == 0) {
            output.clear();
        } else {
            any = true;
        }
    }
    if (!any && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        fail_to_write(folder.path().parent_path(), log);
}

} // namespace

void write_converter_profile(const std::filesystem::path& profile) {
    std::filesystem::create_directories(profile / "user");
    std::ofstream(profile / "user" / "registrymodifications.xcu")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\">"
           "<item oor:path=\"/org.openoffice.Office.Common/Save/URL\">"
           "<prop oor:name=\"FileSystem\" oor:op=\"fuse\"><value>false</value></prop></item>"
           "</oor:items>\n";
}

TemporaryFolder::TemporaryFolder() {
    std::error_code error;
    auto base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    auto pattern = (base / "hapchigi-XXXXXX").string();
    const SignalsHeld held;
    if (!::mkdtemp(pattern.data()))
        throw Error(base,
                    translate("cannot make a temporary folder: %1$s", {std::strerror(errno)}));
    path_ = pattern;
    try {
        cleanup_ = SignalCleanup::remove_folder(path_);
    } catch (const Error&) {
        std::filesystem::remove(path_, error);
        throw;
    }
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::filesystem::path> convert(const std::vector<std::filesystem::path>& inputs,
                                           const Conversion& conversion,
                                           const TemporaryFolder& folder) {
    auto soffice = find_soffice();
    auto sandbox = make_sandbox(soffice, folder);
    ChildSetup setup;
    setup.leave_network = !sandbox;
    std::filesystem::path run_folder;
    std::vector<std::filesystem::path> outputs;
    try {
        run_folder = make_run_folder(folder);
        setup.arguments = converter_arguments(soffice, conversion, run_folder);
        outputs = show_inputs(inputs, conversion, sandbox, run_folder, setup.arguments);
        write_converter_profile(run_folder / "profile");
        if (sandbox)
            setup.arguments = sandbox->wrap(setup.arguments);
    } catch (const std::filesystem::filesystem_error& error) {
        fail(translate("cannot prepare the conversion: %1$s", {error.code().message()}));
    }
    setup.environment = converter_environment(run_folder, sandbox.has_value());
    setup.uid_map = std::to_string(::getuid()) + " " + std::to_string(::getuid()) + " 1";
    setup.gid_map = std::to_string(::getgid()) + " " + std::to_string(::getgid()) + " 1";
    auto log = run_folder / "log";
    open_streams(setup, log);
    CancellationScope::conversion_starting();
    auto status = run(setup, conversion.time_limit);
    ::close(setup.log);
    ::close(setup.null);
    check_ending(status, conversion, soffice, sandbox.has_value());
    keep_what_was_written(outputs, *status, read_log(log), folder);
    return outputs;
}

} // namespace hapchigi::files
