/*
 * Makes the file, arms its removal and owns its descriptor; the destructor closes that first, then
 * runs the armed cleanup early.
 */
#include "engine/files/temporary_file.h"

#include "engine/files/error.h"
#include "i18n/messages.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace hapchigi::files {

TemporaryFile::TemporaryFile(std::string_view prefix, std::string_view suffix) {
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    if (error)
        folder = "/tmp";
    auto pattern = (folder / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
    // Held until the constructor ends, so that no stopping signal falls between making the file
    // and arming its cleanup.
    SignalsHeld held;
    // mkostemps writes the chosen characters over the X's in `pattern` itself, and the suffix
    // length tells it where they end.
    descriptor_ = ::mkostemps(pattern.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (descriptor_ < 0) {
        std::error_code system(errno, std::system_category());
        throw Error(folder,
                    i18n::translate("cannot make a temporary file in %1$s: %2$s",
                                    {folder.string(), system.message()}),
                    system);
    }
    path_ = pattern;
    // A constructor that throws gets no destructor call, so the file and descriptor are let go
    // here.
    try {
        cleanup_ = SignalCleanup::remove(path_);
    } catch (...) {
        ::unlink(path_.c_str());
        close_descriptor();
        throw;
    }
}

TemporaryFile::~TemporaryFile() {
    close_descriptor();
    cleanup_.run_now();
}

void TemporaryFile::close_descriptor() noexcept {
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

} // namespace hapchigi::files
