/*
 * Gives tests shell commands, temporary folders and temporary environment variables. Arguments
 * pass through quoted() into one command line, which run_command() hands to the shell; the shared
 * Python tools take the same route. The two scoped classes undo their work in their destructors,
 * so a test that leaves early is covered too.
 */
#include "tests/support/tools.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace hapchigi::testing {

std::filesystem::path shared_dir() {
    return HAPCHIGI_SHARED_DIR;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    // A single quote closes the string, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

ToolRun run_command(const std::string& command) {
    ToolRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer;
    std::size_t got;
    // Read to the end before pclose(), or a command with much output could block on a full pipe.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), got);
    int status = ::pclose(pipe);
    // Death by a signal gives -1, as does a failed popen(); a command the shell cannot find gives
    // 127.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::optional<ToolRun> run_shared_tool(const std::string& tool,
                                       const std::vector<std::string>& arguments) {
    auto script = shared_dir() / "tools" / tool;
    if (!std::filesystem::exists(script) || run_command("python3 -c pass").status != 0)
        return std::nullopt;
    std::string command = "python3 " + quoted(script.string());
    for (const auto& argument : arguments)
        command += " " + quoted(argument);
    return run_command(command);
}

ScratchDir::ScratchDir() {
    auto base = std::filesystem::temp_directory_path() / "hapchigi-test-XXXXXX";
    std::string pattern = base.string();
    // mkdtemp() overwrites the six X in place, so it needs a writable buffer, which then holds the
    // real path.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // Owner rights come back first, since a folder without them cannot be emptied.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDir::files() const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(path_))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ScopedEnvironment::ScopedEnvironment(
    const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, value] : values) {
        const char* before = std::getenv(name.c_str());
        saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    // Backwards, so a name listed twice ends at the value it had before the first change.
    for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
        if (saved->second)
            ::setenv(saved->first.c_str(), saved->second->c_str(), 1);
        else
            ::unsetenv(saved->first.c_str());
    }
}

} // namespace hapchigi::testing
