#pragma once

#include "engine/opc/package_name.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace hapchigi::files {
class Error;
}
namespace hapchigi::opc {
class Error;
}

namespace hapchigi::pml {

// What kind of failure it is, so that callers can tell failures apart without reading words.
enum class ErrorKind {
    unreadable,       // missing, or failing to be read
    not_presentation, // a folder, a device, an empty file, a zip of other files...
    damaged,          // a presentation package with a fault the merge cannot mend
    refused,          // refused on purpose: password-protected, a zip bomb, no free ids left
    converter,        // LibreOffice is missing, failed, or ran too long
    request,          // what was asked cannot be done: a slide range or index, an output path
    unwritable,       // the output could not be written
};

// Raised for every failure a user can meet: the message names the file and says, in plain
// words, what is wrong with it ("deck.pptx: not a presentation package").
class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, std::filesystem::path file, const std::string& what,
          std::optional<opc::PartName> part = std::nullopt);
    ErrorKind kind() const noexcept { return kind_; }
    const std::filesystem::path& file() const noexcept { return file_; }
    // The part at fault, when the failure is one part's.
    const std::optional<opc::PartName>& part() const noexcept { return part_; }
    // The same failure told of `file`: the name the user gave what was read or written under
    // another (standard input, read as /dev/stdin).
    Error as_named(std::filesystem::path file) const;

private:
    ErrorKind kind_;
    std::filesystem::path file_;
    std::string detail_;
    std::optional<opc::PartName> part_;
};

// Whether a package-layer failure met an input being read or the output being written: the
// same failure reads differently.
enum class Activity { reading, writing };

// The one wording of the package layer's failures, naming `file`.
Error package_error(const opc::Error& error, const std::filesystem::path& file, Activity activity);
// Memory ran out while `file` was read or written: the allocator's own failure names no file.
Error out_of_memory(const std::filesystem::path& file, Activity activity);
// The wording of a files-layer failure: a file that could not be read, or written.
Error file_error(const files::Error& error, const std::filesystem::path& file, Activity activity);
// A fault in an input's `part` that the merge cannot mend, worded as the package layer's are.
Error damaged_input(const std::filesystem::path& file, const opc::PartName& part,
                    const std::string& detail);

} // namespace hapchigi::pml
