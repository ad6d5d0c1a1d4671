#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hapchigi::testing {

// The shared folder beside the repository (corpus, checking tools); may be absent.
std::filesystem::path shared_dir();

struct ToolRun {
    int status = -1;
    std::string output; // stdout and stderr
};

// Runs one of the shared checking tools (pkgcheck.py, compare_merge.py) under python3;
// empty when the tool or python3 is not there.
std::optional<ToolRun> run_shared_tool(const std::string& tool,
                                       const std::vector<std::string>& arguments);

// Runs a command line through the shell and collects its output.
ToolRun run_command(const std::string& command);

std::string quoted(const std::string& text);

// Environment variables set for as long as the object lives, then put back as they were.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A fresh empty folder for one test, removed with the object.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Names of the files now in the folder.
    std::vector<std::string> files() const;

private:
    std::filesystem::path path_;
};

} // namespace hapchigi::testing
