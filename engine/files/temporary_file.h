#pragma once

#include "engine/files/signal_cleanup.h"

#include <filesystem>
#include <string_view>

namespace hapchigi::files {

// A new private file (mode 0600) under the system's temporary folder, named `prefix` and six
// random characters then `suffix`. It is removed with this object, and when a stopping signal
// comes first: it is armed for that before a signal can fall in. A file opened from it reads
// on through its open descriptor once it is gone.
class TemporaryFile {
public:
    // Throws Error, naming the folder, when the file cannot be made there.
    TemporaryFile(std::string_view prefix, std::string_view suffix);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    const std::filesystem::path& path() const noexcept { return path_; }
    // Open for writing until close_descriptor() or the object goes.
    int descriptor() const noexcept { return descriptor_; }
    void close_descriptor() noexcept;

private:
    std::filesystem::path path_;
    int descriptor_ = -1;
    SignalCleanup cleanup_;
};

} // namespace hapchigi::files
