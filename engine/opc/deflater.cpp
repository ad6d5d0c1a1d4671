#include "engine/opc/deflater.h"

#include <libdeflate.h>

#include <memory>
#include <new>
#include <string_view>

namespace hapchigi::opc {
namespace {

struct CompressorFree {
    void operator()(libdeflate_compressor* compressor) const noexcept {
        libdeflate_free_compressor(compressor);
    }
};

// Fresh bytes from this size on are first deflated into less room than they might need.
constexpr std::size_t packed_whole = 256 << 10;

// libdeflate rather than zlib: a zlib stream clears its tables on every reset, which costs more
// than deflating a small part. Its fastest level: the parts written fresh are XML, which it
// packs almost as small as the default level does, in a third of the time.
Deflater::Packed deflated(libdeflate_compressor* compressor, std::string_view bytes) {
    Deflater::Packed packed;
    // XML packs to a fraction of its size: a large part is given room for a quarter of its
    // bytes first, and for the most they can come to only when that is too little, so that a
    // list of megabytes is not held about twice while it is written.
    const auto bound = libdeflate_deflate_compress_bound(compressor, bytes.size());
    packed.bytes.resize(bytes.size() < packed_whole ? bound : bound / 4);
    auto size = libdeflate_deflate_compress(compressor, bytes.data(), bytes.size(),
                                            packed.bytes.data(), packed.bytes.size());
    if (size == 0 && packed.bytes.size() < bound) {
        packed.bytes.assign(bound, '\0');
        size = libdeflate_deflate_compress(compressor, bytes.data(), bytes.size(),
                                           packed.bytes.data(), packed.bytes.size());
    }
    packed.bytes.resize(size == 0 && !bytes.empty() ? 0 : size);
    packed.crc = static_cast<std::uint32_t>(libdeflate_crc32(0, bytes.data(), bytes.size()));
    packed.size = bytes.size();
    return packed;
}

using OwnedCompressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

OwnedCompressor fastest_compressor() {
    OwnedCompressor compressor(libdeflate_alloc_compressor(1));
    if (!compressor)
        throw std::bad_alloc();
    return compressor;
}

} // namespace

Deflater::Packed Deflater::deflate_here(std::string_view bytes) {
    return deflated(fastest_compressor().get(), bytes);
}

Deflater::~Deflater() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

Deflater::Ticket Deflater::add(std::string bytes, Check check) {
    {
        std::lock_guard lock(mutex_);
        given_.emplace_back(std::move(bytes), std::move(check));
    }
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    work_.notify_one();
    return next_++;
}

bool Deflater::ready(Ticket ticket) {
    std::lock_guard lock(mutex_);
    return ticket < finished_;
}

Deflater::Packed Deflater::take(Ticket ticket) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return ticket < finished_; });
    auto done = std::move(done_parts_.front());
    done_parts_.pop_front();
    lock.unlock();
    if (done.failure)
        std::rethrow_exception(done.failure);
    return std::move(done.packed);
}

void Deflater::run() {
    OwnedCompressor compressor;
    std::unique_lock lock(mutex_);
    while (true) {
        work_.wait(lock, [this] { return stopping_ || !given_.empty(); });
        if (stopping_)
            return;
        Done done;
        {
            auto [bytes, check] = std::move(given_.front());
            given_.pop_front();
            lock.unlock();
            try {
                if (check)
                    if (auto replaced = check(bytes))
                        bytes = std::move(*replaced);
                if (!compressor)
                    compressor = fastest_compressor();
                done.packed = deflated(compressor.get(), bytes);
            } catch (...) {
                done.failure = std::current_exception();
            }
        }
        lock.lock();
        done_parts_.push_back(std::move(done));
        ++finished_;
        done_.notify_all();
    }
}

} // namespace hapchigi::opc
