#pragma once

#include "engine/files/output_target.h"

#include <filesystem>
#include <vector>

namespace hapchigi::files {

// Where one save goes, decided once, before any work: the path as the user named it (for
// messages), what standing there it replaces, by the rules of OutputTarget, and none of the
// files the work reads, which saving over would lose before their turn comes. The output file,
// the kept previous output and the callers all take it as it is; nobody looks again.
class SaveTarget {
public:
    // Throws Error, naming `requested`, for a path no save may go to or one of `inputs`.
    explicit SaveTarget(std::filesystem::path requested,
                        const std::vector<std::filesystem::path>& inputs = {});

    const std::filesystem::path& requested() const noexcept { return requested_; }
    const OutputTarget& standing() const noexcept { return standing_; }
    // The file written: the path with its links followed.
    const std::filesystem::path& file() const noexcept { return standing_.file; }
    // Whether `other` names the file this save writes.
    bool is(const std::filesystem::path& other) const;
    // Throws Error when the save would write one of `inputs`.
    void refuse_any_of(const std::vector<std::filesystem::path>& inputs) const;

private:
    std::filesystem::path requested_;
    OutputTarget standing_;
};

} // namespace hapchigi::files
