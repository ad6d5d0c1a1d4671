#pragma once

#include "engine/files/save_target.h"
#include "engine/files/signal_cleanup.h"

#include <filesystem>

namespace hapchigi::files {

// Keeps the file standing at an output path (its links followed, as a save follows them) until
// the work that saves there ends, so that work which fails half-way leaves the path as it found
// it. The file is kept under a second, short hidden name beside it (a hard link, made at once
// whatever the size; a copy where the file system has no hard links). finish() says the work
// ended well and drops that name, once the file saved in its place is on the disk; otherwise the
// destructor, or a stopping signal, puts the previous file back, or removes the file saved where
// there was none.
class KeptOutput {
public:
    explicit KeptOutput(const SaveTarget& target);
    KeptOutput(const KeptOutput&) = delete;
    KeptOutput& operator=(const KeptOutput&) = delete;
    ~KeptOutput();

    // The path saves go to, to tell whether a later save goes to the same file.
    const std::filesystem::path& target() const noexcept { return target_; }
    // To call after each save to the target: notes the file written there.
    void saved();
    void finish() noexcept;

private:
    std::filesystem::path target_;
    std::filesystem::path kept_;
    bool had_content_ = false;
    int lock_ = -1; // on the kept file, so that no other save takes it for stale
    SignalCleanup undo_;
};

} // namespace hapchigi::files
