#pragma once

#include "engine/opc/relationships.h"
#include "engine/opc/source_package.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hapchigi::opc {

class CopyCheck;
class XmlListener;

// An entry copied to an output as its compressed bytes, checked on the way (see CopyCheck).
struct CheckedCopy {
    const SourcePackage* source = nullptr;
    Entry entry;
    bool xml = false;
    // With `xml`: the part's relationships, the only ids its XML may name.
    std::optional<Relationships> relationships = std::nullopt;
    // With `xml`: told of the part's XML as it is checked, or of the same XML another copy's
    // listener heard (XmlListener::heard_as); it must live until finish() returns, and be
    // given to no other copy.
    XmlListener* listener = nullptr;
    // The compressed bytes when the save wrote them itself; else the worker reads them from the
    // input and writes them to the output at `to`.
    std::optional<std::string> bytes = std::nullopt;
    std::uint64_t to = 0;
};

// Copies and checks entries on threads of their own while a save goes on writing the rest of
// its package. A large entry goes from its input straight to its place in the output, fixed in
// advance; a small one, written with the rest, is only checked here. On two cores a deck of
// pictures then costs about one copy of its bytes rather than a read and a write in turn, and
// checking the XML of many small decks no longer holds up what comes after it.
//
// The sources must stay open until finish() returns or the workers are destroyed.
class CopyWorkers {
public:
    // `output`: the file the large entries are written to. `write_failed` is called on a
    // worker with the reason a write failed, and throws the error to report.
    CopyWorkers(int output, std::function<void(const std::string&)> write_failed);
    CopyWorkers(const CopyWorkers&) = delete;
    CopyWorkers& operator=(const CopyWorkers&) = delete;
    // Without finish(), copies not yet started are dropped.
    ~CopyWorkers();

    // Throws when an earlier copy is found to have failed.
    void add(CheckedCopy copy);
    // Returns once every copy is done; throws the failure of the first copy added that failed,
    // so that the error reported does not depend on which worker was quicker.
    void finish();

private:
    struct Queued {
        std::uint64_t order;
        CheckedCopy copy;
    };
    // Copies handed over together, in the order they were added. The small copies a save
    // writes itself go a batch at a time: handing each over on its own cost more than its check.
    struct Batch {
        std::vector<Queued> copies;
        std::size_t bytes = 0; // held in memory
    };
    void run();
    bool has_room() const;
    // Queues the batch being gathered; false when an earlier copy has failed.
    bool hand_over();
    // Runs a batch's copies in order up to the first that fails: its order and failure.
    std::optional<std::pair<std::uint64_t, std::exception_ptr>> work_on(const Batch& batch,
                                                                        std::vector<char>& buffer);
    void copy_range(const CheckedCopy& copy, CopyCheck& check, std::vector<char>& buffer);
    void work_on(const CheckedCopy& copy, std::vector<char>& buffer);

    int output_;
    std::function<void(const std::string&)> write_failed_;
    // One worker writes at a time: ext4 lets one write into a file at a time anyway, and a
    // worker waiting there spins on a core that another could read and check on meanwhile.
    std::mutex writing_;
    std::mutex mutex_;
    // Each side is woken only when there is something for it: a save of many small parts
    // adds a copy every few microseconds, and waking every thread for each would cost more
    // than the checks.
    std::condition_variable work_;     // workers: a copy queued, or stopping
    std::condition_variable progress_; // add() and finish(): room, a failure, or all done
    Batch gathering_;                  // by add(), not yet queued
    // The small copies handed over, by what the check depends on, with the listener told of
    // each: one with the same compressed bytes, and the same relationship ids to name, passes
    // or fails with the first, and the save fails if that one does. Decks made on one template
    // hold the same relationships part for slide after slide, decks whose templates differ only
    // in their themes the same master and layouts, and a deck merged with itself every slide
    // twice.
    std::unordered_map<std::string, XmlListener*> handed_over_;
    // Listeners of copies not checked again, each with the listener of the copy checked in
    // their place, told once the checks are done.
    std::vector<std::pair<XmlListener*, const XmlListener*>> heard_as_;
    std::size_t handed_over_bytes_ = 0; // of the copies without a listener
    std::size_t heard_bytes_ = 0;       // of those with one
    std::deque<Batch> queue_;
    // Batches done with, freed by the thread that filled them: freed on a worker, each of
    // their blocks would take that thread's allocator lock while it writes the package.
    std::vector<Batch> done_;
    std::size_t queued_bytes_ = 0;
    std::size_t running_ = 0;
    std::size_t idle_ = 0; // workers waiting for a copy
    std::uint64_t next_order_ = 0;
    std::optional<std::uint64_t> failed_order_;
    std::exception_ptr failure_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace hapchigi::opc
