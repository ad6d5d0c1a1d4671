#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace hapchigi::testing {

// What the engine must make of a hostile file.
enum class Outcome {
    refused,         // opening or inserting it fails
    refused_on_save, // a part copied as it is turns out damaged when the merge is saved
    mended,          // office suites open it: it merges into a sound file
};

// A file a user might drop that is damaged or hostile, and what the engine must make of it.
struct HostileInput {
    std::string name;     // file stem, unique in the table
    std::string expected; // words the error message must hold; none for a mended file
    std::function<void(const std::filesystem::path&)> make;
    Outcome outcome = Outcome::refused;
};

// Names the case in test reports.
void PrintTo(const HostileInput& input, std::ostream* out);

// Damaged, hostile, foreign and absent files, each made from scratch; the fuzzer's seeds start
// here too.
const std::vector<HostileInput>& hostile_inputs();
// Those of the table with that outcome.
std::vector<HostileInput> hostile_inputs(Outcome outcome);

} // namespace hapchigi::testing
