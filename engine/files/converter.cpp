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
#include <optional>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace hapchigi::files {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw Error({}, what);
}

std::filesystem::path find_soffice() {
    if (auto soffice = find_program("soffice"))
        return *soffice;
    fail("LibreOffice (soffice) is not installed; install the package " +
         std::string(converter_package));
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

// The last line LibreOffice wrote, to say why a run failed.
std::string last_line(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty())
            last = line;
    return last;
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
        fail(std::string("cannot start LibreOffice: ") + std::strerror(errno));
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
// the system's); where none can be made, nothing, said on standard error.
std::optional<Sandbox> make_sandbox(const std::filesystem::path& soffice,
                                    const TemporaryFolder& folder) {
    if (auto reason = Sandbox::unavailable()) {
        std::cerr << program_invocation_short_name << ": "
                  << i18n::translate("LibreOffice runs without a sandbox (%1$s): files of yours "
                                     "that a converted file links to can be read into the output",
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
        throw Error(base, std::string("cannot make a temporary folder: ") + std::strerror(errno));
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
    auto extension = conversion.output_filter.substr(0, conversion.output_filter.find(':'));
    std::filesystem::path run_folder;
    std::vector<std::filesystem::path> outputs;
    ChildSetup setup;
    auto sandbox = make_sandbox(soffice, folder);
    setup.leave_network = !sandbox;
    try {
        auto pattern = (folder.path() / "run-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            fail(std::strerror(errno));
        run_folder = pattern;
        auto in = make_folder(run_folder / "in");
        auto out = make_folder(run_folder / "out");
        auto temporary = make_folder(run_folder / "tmp");
        setup.arguments = {
            soffice.string(), "-env:UserInstallation=" + file_url(run_folder / "profile"),
            "--headless",     "--invisible",
            "--nologo",       "--nodefault",
            "--norestore",    "--nolockcheck"};
        if (!conversion.input_filter.empty())
            setup.arguments.push_back("--infilter=" + conversion.input_filter);
        setup.arguments.insert(setup.arguments.end(), {"--convert-to", conversion.output_filter,
                                                       "--outdir", out.string()});
        // LibreOffice names what it writes after what it reads: numbers for names keep inputs
        // of the same name apart. In a sandbox each is seen in its own folder, so that its
        // relative links name what they named; without one, a link to it in the private folder
        // stands in for it.
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            auto name = std::to_string(i) + inputs[i].extension().string();
            auto input = std::filesystem::absolute(inputs[i]).lexically_normal();
            if (sandbox) {
                auto seen_in =
                    conversion.seen_in.empty() ? input.parent_path() : conversion.seen_in;
                auto seen = (sandbox->can_show_in(seen_in) ? seen_in : in) / name;
                sandbox->show_file_as(std::filesystem::canonical(input), seen);
                setup.arguments.push_back(seen.string());
            } else {
                std::filesystem::create_symlink(input, in / name);
                setup.arguments.push_back((in / name).string());
            }
            outputs.push_back(out / (std::to_string(i) + "." + extension));
        }
        write_converter_profile(run_folder / "profile");
        if (sandbox)
            setup.arguments = sandbox->wrap(setup.arguments);
    } catch (const std::filesystem::filesystem_error& error) {
        fail(std::string("cannot prepare the conversion: ") + error.code().message());
    }
    for (char** variable = environ; *variable; ++variable) {
        std::string_view entry(*variable);
        if (!entry.starts_with("TMPDIR=") && !entry.starts_with("TMP=") &&
            !entry.starts_with("TEMP=") && !(sandbox && entry.starts_with("HOME=")))
            setup.environment.emplace_back(entry);
    }
    setup.environment.push_back("TMPDIR=" + (run_folder / "tmp").string());
    if (sandbox) // the home folder is not there
        setup.environment.push_back("HOME=" + (run_folder / "tmp").string());
    setup.uid_map = std::to_string(::getuid()) + " " + std::to_string(::getuid()) + " 1";
    setup.gid_map = std::to_string(::getgid()) + " " + std::to_string(::getgid()) + " 1";
    auto log = run_folder / "log";
    setup.log = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    setup.null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (setup.log < 0 || setup.null < 0) {
        auto reason = std::string(std::strerror(errno));
        if (setup.log >= 0)
            ::close(setup.log);
        if (setup.null >= 0)
            ::close(setup.null);
        fail("cannot prepare the conversion: " + reason);
    }
    CancellationScope::conversion_starting();
    auto status = run(setup, conversion.time_limit);
    ::close(setup.log);
    ::close(setup.null);
    if (!status && CancellationScope::stop_requested())
        fail("LibreOffice was stopped, as the work was cancelled");
    if (!status)
        fail("LibreOffice took longer than " + std::to_string(conversion.time_limit.count()) +
             " s and was stopped");
    if (WIFEXITED(*status) && WEXITSTATUS(*status) == 127)
        fail("LibreOffice (" + soffice.string() + ") could not be started");
    bool any = false;
    for (auto& output : outputs) {
        std::error_code error;
        auto size = std::filesystem::file_size(output, error);
        if (error || size == 0) {
            output.clear();
        } else {
            any = true;
        }
    }
    if (!any && !(WIFEXITED(*status) && WEXITSTATUS(*status) == 0))
        fail("LibreOffice failed: " + last_line(log));
    return outputs;
}

} // namespace hapchigi::files
