#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace hapchigi::files {

// Every failure of the files layer: the path it met, what went wrong in plain words, and the
// system's own error where one caused it.
class Error : public std::runtime_error {
public:
    Error(std::filesystem::path path, const std::string& what, std::error_code system = {});
    const std::filesystem::path& path() const noexcept { return path_; }
    const std::error_code& system() const noexcept { return system_; }
    // The description without the path in front.
    const std::string& detail() const noexcept { return detail_; }

private:
    std::filesystem::path path_;
    std::string detail_;
    std::error_code system_;
};

} // namespace hapchigi::files
