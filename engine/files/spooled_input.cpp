/*
 * Turns input that can be read only once into a temporary file that can be read at will. The
 * constructor opens the stream, copies it up to the limit and closes the copy's descriptor,
 * leaving the file to be reached by its path. Failures to open, read or copy are reported as an
 * Error naming the stream, not the copy.
 */
#include "engine/files/spooled_input.h"

#include "engine/files/byte_copy.h"
#include "engine/files/descriptor.h"
#include "engine/files/error.h"
#include "engine/files/output_target.h"
#include "i18n/messages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace hapchigi::files {

bool is_stream(const std::filesystem::path& file) {
    // A failed look-up gives a type that is neither of the two, so the answer is false. Links are
    // followed.
    std::error_code error;
    return is_stream(std::filesystem::status(file, error));
}

bool is_stream(const std::filesystem::file_status& status) {
    return status.type() == std::filesystem::file_type::fifo ||
           status.type() == std::filesystem::file_type::socket;
}

SpooledInput::SpooledInput(const std::filesystem::path& stream, std::uint64_t limit)
    : copy_("hapchigi-input-", "") {
    auto cannot_read = [&](const std::string& why) {
        throw Error(stream, i18n::translate("cannot be read: %1$s", {why}));
    };
    Descriptor from(::open(stream.c_str(), O_RDONLY | O_CLOEXEC));
    if (from.get() < 0)
        cannot_read(std::strerror(errno));
    bool whole = copy_to_end(
        from.get(), copy_.descriptor(), limit, [&](CopySide side, const std::string& why) {
            if (side == CopySide::reading)
                cannot_read(why);
            throw Error(stream, i18n::translate("cannot be copied into a temporary file in %1$s, "
                                                "as it must be to be read: %2$s",
                                                {folder_of(copy_.path()).string(), why}));
        });
    // The shift gives whole units of 1048576 bytes, rounded down: 268435456 is shown as 256.
    if (!whole)
        throw Error(stream, i18n::translate("is longer than %1$s MB, the most read from a pipe",
                                            {std::to_string(limit >> 20)}));
    copy_.close_descriptor();
}

} // namespace hapchigi::files
