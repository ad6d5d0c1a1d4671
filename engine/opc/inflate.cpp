/*
 * Inflates raw deflate streams with one libdeflate decompressor per thread, made at its first call
 * and freed when the thread ends.
 */
#include "engine/opc/inflate.h"

#include <libdeflate.h>

#include <memory>
#include <new>

namespace hapchigi::opc {
namespace {

struct DecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const noexcept {
        libdeflate_free_decompressor(decompressor);
    }
};

// One a thread: the server's calls may run on a thread of their own.
libdeflate_decompressor& decompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> made(
        libdeflate_alloc_decompressor());
    if (!made)
        throw std::bad_alloc();
    return *made;
}

} // namespace

std::optional<std::string> inflate_whole(std::string_view compressed, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t produced = 0;
    auto result =
        libdeflate_deflate_decompress(&decompressor(), compressed.data(), compressed.size(),
                                      bytes.data(), bytes.size(), &produced);
    // A stream that ends early still succeeds, with `produced` at, say, 90 of 100 bytes; one that
    // needs more than `size` fails for lack of room.
    if (result != LIBDEFLATE_SUCCESS || produced != size)
        return std::nullopt;
    return bytes;
}

} // namespace hapchigi::opc
