#include "engine/files/spooled_input.h"

#include "engine/files/error.h"
#include "engine/files/output_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace hapchigi::files {

bool is_stream(const std::filesystem::path& file) {
    std::error_code error;
    return is_stream(std::filesystem::status(file, error));
}

bool is_stream(const std::filesystem::file_status& status) {
    return status.type() == std::filesystem::file_type::fifo ||
           status.type() == std::filesystem::file_type::socket;
}

SpooledInput::SpooledInput(const std::filesystem::path& stream) {
    auto pattern = (std::filesystem::temp_directory_path() / "hapchigi-input-XXXXXX").string();
    std::optional<SignalsHeld> held(std::in_place);
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        throw Error(stream,
                    std::string("cannot be copied to a temporary file: ") + std::strerror(errno));
    copy_ = pattern;
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{fd};
    try {
        cleanup_ = SignalCleanup::remove(copy_);
        held.reset();
        copy_file_to(stream, fd, copy_.string());
    } catch (...) {
        ::unlink(copy_.c_str());
        throw;
    }
}

SpooledInput::~SpooledInput() {
    cleanup_.run_now();
}

} // namespace hapchigi::files
