#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace hapchigi::testing {

// A file a user might drop that is no presentation the engine can take, and what the error
// about it must say.
struct HostileInput {
    std::string name;      // file stem, unique in the table
    std::string expected;  // words the error message must hold
    std::function<void(const std::filesystem::path&)> make;
};

// Names the case in test reports.
void PrintTo(const HostileInput& input, std::ostream* out);

// Damaged, hostile and foreign files, each made from scratch; the fuzzer's seeds start here too.
const std::vector<HostileInput>& hostile_inputs();

}  // namespace hapchigi::testing
