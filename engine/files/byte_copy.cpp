#include "engine/files/byte_copy.h"

#include "i18n/messages.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace hapchigi::files {

bool copy_to_end(int from, int to, std::uint64_t limit,
                 const std::function<void(CopySide, const std::string&)>& failed) {
    constexpr std::size_t block_size = 1 << 20;
    std::vector<char> buffer(block_size);
    std::uint64_t copied = 0;
    while (true) {
        // One byte past the limit tells a source of exactly `limit` bytes from a longer one.
        const auto left = limit - copied;
        auto wanted = left < buffer.size() ? static_cast<std::size_t>(left) + 1 : buffer.size();
        auto got = ::read(from, buffer.data(), wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failed(CopySide::reading, std::strerror(errno));
        if (got == 0)
            return true;
        if (static_cast<std::uint64_t>(got) > limit - copied)
            return false;
        for (ssize_t done = 0; done < got;) {
            auto wrote = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            // A filling disk first shows as a short write; only the next one says why.
            if (wrote <= 0)
                failed(CopySide::writing, wrote < 0 ? std::strerror(errno)
                                                    : i18n::translate("nothing could be written"));
            done += wrote;
        }
        copied += static_cast<std::uint64_t>(got);
    }
}

} // namespace hapchigi::files
