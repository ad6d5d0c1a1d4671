#include "engine/opc/copy_workers.h"

#include "engine/opc/copy_check.h"
#include "engine/opc/error.h"
#include "engine/opc/messages.h"
#include "engine/opc/schema.h"
#include "engine/opc/source_package.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <typeinfo>
#include <unistd.h>

namespace hapchigi::opc {
namespace {

constexpr std::size_t block_size = 1 << 20;
// Enough to keep every worker busy; the bytes bound what waiting copies hold in memory.
constexpr std::size_t most_queued = 64;
constexpr std::size_t most_queued_bytes = 8 << 20;
constexpr std::size_t batch_copies = 32;
constexpr std::size_t batch_bytes = 1 << 20;
// What is remembered of the copies handed over, so that a save of many inputs stays small: the
// first seen, which on decks made alike are those met again. Each holds its part's bytes, and
// thousands of themes of their own filled several megabytes that no later copy matched.
constexpr std::size_t most_remembered_bytes = 1 << 20;
// Copies told to a listener (slides, themes) are remembered in a room of their own, a quarter
// as large: they match only where a deck comes twice, and thousands of slides of their own
// kept a megabyte that no later copy matched.
constexpr std::size_t most_remembered_heard_bytes = 256 << 10;

std::size_t worker_count() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

std::size_t held_bytes(const CheckedCopy& copy) {
    return copy.bytes ? copy.bytes->size() : 0;
}

void append_number(std::string& key, std::uint64_t number) {
    key.append(reinterpret_cast<const char*>(&number), sizeof number);
}

// All that the check of a small copy depends on: its entry, and for XML the ids its references
// may name, each after its length, as an id may hold any character. Numbers go in as their
// bytes: a key is made for every small copy a save hands over, thousands of slides among them.
std::string check_key(const CheckedCopy& copy) {
    const auto& entry = copy.entry;
    std::vector<std::string_view> ids;
    if (copy.relationships)
        for (const auto& relationship : copy.relationships->items())
            ids.push_back(relationship.id);
    std::sort(ids.begin(), ids.end());
    std::string key;
    key.reserve(8 * (7 + ids.size()) + copy.bytes->size());
    for (std::uint64_t number : {static_cast<std::uint64_t>(entry.method), std::uint64_t{entry.crc},
                                 entry.size, entry.compressed_size, std::uint64_t{copy.xml},
                                 std::uint64_t{copy.relationships.has_value()}, ids.size()})
        append_number(key, number);
    for (auto id : ids) {
        append_number(key, id.size());
        key += id;
    }
    return key += *copy.bytes;
}

// Whether a copy's listener can be told what another's heard of the same XML.
bool heard_alike(const XmlListener* listener, const XmlListener* heard) {
    if (!listener || !heard)
        return listener == heard;
    return listener != heard && typeid(*listener) == typeid(*heard);
}

} // namespace

CopyWorkers::CopyWorkers(int output, std::function<void(const std::string&)> write_failed)
    : output_(output), write_failed_(std::move(write_failed)) {}

CopyWorkers::~CopyWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    work_.notify_all();
    for (auto& thread : threads_)
        thread.join();
}

bool CopyWorkers::has_room() const {
    return queue_.size() < most_queued && queued_bytes_ < most_queued_bytes;
}

void CopyWorkers::add(CheckedCopy copy) {
    // Started with the first copy: a save without any starts no threads.
    if (threads_.empty())
        for (std::size_t i = 0; i < worker_count(); ++i)
            threads_.emplace_back([this] { run(); });
    const bool large = !copy.bytes;
    if (!large) {
        auto key = check_key(copy);
        if (auto seen = handed_over_.find(key); seen != handed_over_.end()) {
            if (heard_alike(copy.listener, seen->second)) {
                if (copy.listener)
                    heard_as_.emplace_back(copy.listener, seen->second);
                return;
            }
        } else if (auto& remembered = copy.listener ? heard_bytes_ : handed_over_bytes_;
                   remembered <
                   (copy.listener ? most_remembered_heard_bytes : most_remembered_bytes)) {
            remembered += key.size();
            handed_over_.emplace(std::move(key), copy.listener);
        }
    }
    if (large && !hand_over())
        finish();
    gathering_.bytes += held_bytes(copy);
    gathering_.copies.push_back({next_order_++, std::move(copy)});
    if (large || gathering_.copies.size() == batch_copies || gathering_.bytes >= batch_bytes)
        if (!hand_over())
            finish();
}

bool CopyWorkers::hand_over() {
    if (gathering_.copies.empty())
        return true;
    std::vector<Batch> done;
    std::unique_lock lock(mutex_);
    progress_.wait(lock, [this] { return failure_ || has_room(); });
    done.swap(done_);
    if (failure_) {
        gathering_ = {};
        return false;
    }
    queued_bytes_ += gathering_.bytes;
    queue_.push_back(std::exchange(gathering_, {}));
    if (idle_ > 0)
        work_.notify_one();
    lock.unlock();
    return true;
}

void CopyWorkers::finish() {
    hand_over();
    std::vector<Batch> done;
    std::unique_lock lock(mutex_);
    progress_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
    done.swap(done_);
    if (failure_)
        std::rethrow_exception(failure_);
    for (auto [listener, heard] : std::exchange(heard_as_, {}))
        listener->heard_as(*heard);
}

void CopyWorkers::run() {
    std::vector<char> buffer;
    std::unique_lock lock(mutex_);
    while (true) {
        ++idle_;
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        if (stopping_)
            return;
        const bool was_full = !has_room();
        Batch next = std::move(queue_.front());
        queue_.pop_front();
        queued_bytes_ -= next.bytes;
        // After a failure only the copies before it still count.
        const bool wanted = !failed_order_ || next.copies.front().order < *failed_order_;
        ++running_;
        if (was_full)
            progress_.notify_all();
        lock.unlock();
        auto failed = wanted ? work_on(next, buffer) : std::nullopt;
        lock.lock();
        done_.push_back(std::move(next));
        --running_;
        if (failed && (!failed_order_ || failed->first < *failed_order_)) {
            failed_order_ = failed->first;
            failure_ = failed->second;
        }
        if (failed || (queue_.empty() && running_ == 0))
            progress_.notify_all();
    }
}

std::optional<std::pair<std::uint64_t, std::exception_ptr>>
CopyWorkers::work_on(const Batch& batch, std::vector<char>& buffer) {
    for (const auto& [order, copy] : batch.copies) {
        try {
            work_on(copy, buffer);
        } catch (...) {
            return std::pair{order, std::current_exception()};
        }
    }
    return std::nullopt;
}

void CopyWorkers::work_on(const CheckedCopy& copy, std::vector<char>& buffer) {
    const auto& entry = copy.entry;
    std::optional<References> references;
    if (copy.relationships)
        references.emplace(References{schema::rel_ns, *copy.relationships});
    CopyCheck check(entry, copy.xml, references ? &*references : nullptr, copy.listener);
    if (copy.bytes)
        check.feed(*copy.bytes);
    else
        copy_range(copy, check, buffer);
    if (auto fault = check.finish())
        throw Error(ErrorKind::damaged, copy.source->display_name(),
                    translate("part %1$s: %2$s", {entry.name.str(), *fault}), entry.name);
}

// Read and write in large blocks: on ext4 this beats copy_file_range, which splices page by
// page and cannot share blocks anyway, as zip entries do not start on block boundaries.
void CopyWorkers::copy_range(const CheckedCopy& copy, CopyCheck& check, std::vector<char>& buffer) {
    const auto& entry = copy.entry;
    buffer.resize(block_size);
    auto from = static_cast<off_t>(entry.data_offset);
    auto to = static_cast<off_t>(copy.to);
    for (auto left = entry.compressed_size; left > 0;) {
        auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(left, block_size));
        auto moved = ::pread(copy.source->descriptor(), buffer.data(), chunk, from);
        if (moved < 0)
            throw Error(ErrorKind::io, copy.source->display_name(),
                        translate("cannot be read: %1$s", {std::strerror(errno)}));
        if (moved == 0)
            throw Error(ErrorKind::damaged, copy.source->display_name(),
                        translate("entry %1$s is cut short", {entry.name.str()}), entry.name);
        check.feed({buffer.data(), static_cast<std::size_t>(moved)});
        std::lock_guard one_writer(writing_);
        // A filling disk first shows as a short write; only the next one says why.
        for (ssize_t done = 0; done < moved;) {
            auto wrote = ::pwrite(output_, buffer.data() + done,
                                  static_cast<std::size_t>(moved - done), to + done);
            if (wrote <= 0)
                write_failed_(wrote < 0 ? std::strerror(errno)
                                        : translate("nothing could be written"));
            done += wrote;
        }
        from += moved;
        to += moved;
        left -= static_cast<std::uint64_t>(moved);
    }
}

} // namespace hapchigi::opc
