#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace hapchigi::opc {

// Deflates the parts a save writes anew on a thread of its own, in the order they are given,
// while the save goes on with the parts after them: deflating thousands of small relationships
// parts and renumbered masters took a sixth of a merge's own thread.
class Deflater {
public:
    using Ticket = std::uint64_t;
    struct Packed {
        std::string bytes;     // none when the part could not be deflated
        std::uint32_t crc = 0; // of the part as given
        std::uint64_t size = 0;
    };

    // Run on the thread before a part is deflated: the bytes to write in its place, if any. What
    // it throws is thrown when the part is taken.
    using Check = std::function<std::optional<std::string>(std::string_view)>;

    Deflater() = default;
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    // Parts not yet taken are dropped.
    ~Deflater();

    Ticket add(std::string bytes, Check check = {});
    // Deflates `bytes` on the caller's thread, as the thread deflates each part.
    static Packed deflate_here(std::string_view bytes);
    // Whether the part of `ticket`, the next to take, is deflated.
    bool ready(Ticket ticket);
    // The next part, `ticket`, once deflated; throws what deflating it threw.
    Packed take(Ticket ticket);

private:
    struct Done {
        Packed packed;
        std::exception_ptr failure;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable work_; // the thread: a part to deflate, or stopping
    std::condition_variable done_; // take(): a part deflated
    std::deque<std::pair<std::string, Check>> given_;
    std::deque<Done> done_parts_; // in order, from the next to take on
    Ticket next_ = 0;             // the ticket add() gives next
    Ticket finished_ = 0;         // parts deflated so far
    bool stopping_ = false;
    std::thread thread_; // started with the first part
};

} // namespace hapchigi::opc
