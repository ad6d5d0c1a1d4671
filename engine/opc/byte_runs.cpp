/*
 * Copies the bytes between runs and each run's text in one pass: "abcdef" with {2, 3, "X"} gives
 * "abXf".
 */
#include "engine/opc/byte_runs.h"

#include <stdexcept>

namespace hapchigi::opc {

std::string with_runs(std::string_view bytes, const std::vector<ByteRun>& runs) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t copied = 0;
    for (const auto& run : runs) {
        // Length is compared with what follows the offset, as their sum could overflow.
        if (run.offset < copied || run.offset > bytes.size() ||
            run.length > bytes.size() - run.offset)
            throw std::logic_error("byte runs out of order or past the end");
        out.append(bytes.substr(copied, run.offset - copied));
        out += run.text;
        copied = run.offset + run.length;
    }
    out.append(bytes.substr(copied));
    return out;
}

} // namespace hapchigi::opc
