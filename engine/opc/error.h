#pragma once

#include "engine/opc/package_name.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace hapchigi::opc {

// What went wrong, so that the layer above can word it for its user.
enum class ErrorKind {
    io,        // the file could not be read or written
    not_zip,   // no zip archive at all
    damaged,   // a zip archive, but inconsistent, truncated or with unsafe entry names
    too_large, // a limit against zip bombs was reached
};

// Every failure of the package layer: it names the archive, and the part when one is at fault,
// and says what happened.
class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, std::filesystem::path archive, const std::string& what,
          std::optional<PartName> part = std::nullopt);
    ErrorKind kind() const noexcept { return kind_; }
    const std::filesystem::path& archive() const noexcept { return archive_; }
    const std::optional<PartName>& part() const noexcept { return part_; }
    // The description without the archive name in front.
    const std::string& detail() const noexcept { return detail_; }

private:
    ErrorKind kind_;
    std::filesystem::path archive_;
    std::string detail_;
    std::optional<PartName> part_;
};

} // namespace hapchigi::opc
