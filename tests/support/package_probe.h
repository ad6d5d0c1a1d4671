#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace hapchigi::testing {

// What a test wants to know about a written package, read back through the engine's own
// package layer.
struct PackageProbe {
    explicit PackageProbe(const std::filesystem::path& file);

    std::vector<std::string> slide_texts; // all a:t text of each slide, in slide order
    std::vector<std::string> notes_texts; // of each slide's notes, empty when none
    std::vector<unsigned long long> slide_ids;
    std::vector<unsigned long long> master_and_layout_ids;
    std::vector<std::string> part_names;
    std::string main_content_type;
    std::size_t masters = 0;
    std::string app_xml;
    std::string presentation_xml;

    std::size_t count_parts(const std::string& prefix) const;
};

// Every part of a package, unpacked, by part name.
std::map<std::string, std::string> package_contents(const std::filesystem::path& file);

} // namespace hapchigi::testing
