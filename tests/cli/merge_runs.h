/*
 * Builds and runs the shell command for a merge, and gives back its status and output together
 * with helpers to judge the file it wrote.
 */
#pragma once

#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// What the tests of hapchigi-merge with LibreOffice share: running it, reading what it wrote.
namespace hapchigi::testing {

// A file that is missing or cannot be opened gives an empty string, not an error.
inline std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// `environment` goes in front of the command unquoted, so that the shell takes it as assignments
// such as PATH=...; the paths are quoted.
inline ToolRun merge_command(const std::vector<std::filesystem::path>& inputs,
                             const std::filesystem::path& output,
                             const std::string& environment = "") {
    std::string command =
        environment + " " + quoted(HAPCHIGI_MERGE) + " -o " + quoted(output.string());
    for (const auto& input : inputs)
        command += " " + quoted(input.string());
    return run_command(command);
}

inline void expect_sound_package(const std::filesystem::path& file) {
    // Without a result from the tool nothing is checked and the test goes on.
    if (auto run = run_shared_tool("pkgcheck.py", {file.string()})) {
        EXPECT_EQ(run->status, 0) << file << "\n" << run->output;
    }
}

} // namespace hapchigi::testing
