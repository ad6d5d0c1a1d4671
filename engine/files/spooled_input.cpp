#include "engine/files/spooled_input.h"

#include "engine/files/output_file.h"

namespace hapchigi::files {

bool is_stream(const std::filesystem::path& file) {
    std::error_code error;
    return is_stream(std::filesystem::status(file, error));
}

bool is_stream(const std::filesystem::file_status& status) {
    return status.type() == std::filesystem::file_type::fifo ||
           status.type() == std::filesystem::file_type::socket;
}

SpooledInput::SpooledInput(const std::filesystem::path& stream)
    : copy_("hapchigi-input-", "", "a copy of " + stream.string()) {
    copy_file_to(stream, copy_.descriptor(), copy_.path().string());
    copy_.close_descriptor();
}

} // namespace hapchigi::files
