#pragma once

#include "engine/files/temporary_file.h"

#include <cstdint>
#include <filesystem>

namespace hapchigi::files {

// Whether `file` is a pipe or a socket (standard input from a pipe, a FIFO, a process
// substitution): something read once, from start to end.
bool is_stream(const std::filesystem::path& file);
// The same, of a file whose status has been looked up already.
bool is_stream(const std::filesystem::file_status& status);

// A package needs random access, so a stream is first copied whole into a temporary file. The
// copy is removed with this object (a package opened from it reads on through its open
// descriptors) and when a stopping signal comes first. A stream longer than `limit` bytes is
// refused rather than copied until the disk is full.
class SpooledInput {
public:
    SpooledInput(const std::filesystem::path& stream, std::uint64_t limit);

    const std::filesystem::path& path() const noexcept { return copy_.path(); }

private:
    TemporaryFile copy_;
};

} // namespace hapchigi::files
