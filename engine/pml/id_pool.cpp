/*
 * Keeps the ids in use as separate runs, mapping first id to last: 5, 6, 7 and 9 are held as 5 to
 * 7 and 9 to 9. use() merges neighbours so that no two runs touch, and take() relies on this.
 */
#include "engine/pml/id_pool.h"

#include <iterator>
#include <stdexcept>

namespace hapchigi::pml {

std::map<unsigned long long, unsigned long long>::const_iterator
IdPool::run_of(unsigned long long id) const {
    // The run before the first one starting past `id` is the only one that can hold it.
    auto after = used_.upper_bound(id);
    if (after == used_.begin())
        return used_.end();
    auto run = std::prev(after);
    return run->second >= id ? run : used_.end();
}

bool IdPool::in_use(unsigned long long id) const {
    return run_of(id) != used_.end();
}

void IdPool::use(unsigned long long id) {
    auto after = used_.upper_bound(id);
    bool joins_next = after != used_.end() && after->first == id + 1;
    if (after != used_.begin()) {
        auto run = std::prev(after);
        if (run->second >= id)
            return;
        if (run->second + 1 == id) {
            // Using 8 between 5 to 7 and 9 to 9 leaves the single run 5 to 9.
            run->second = joins_next ? after->second : id;
            if (joins_next)
                used_.erase(after);
            return;
        }
    }
    if (joins_next) {
        auto last = after->second;
        // A map key cannot change, so the run is entered again under its new first id.
        used_.erase(after);
        used_.emplace(id, last);
        return;
    }
    used_.emplace(id, id);
}

unsigned long long IdPool::take() {
    auto candidate = first_;
    if (!used_.empty() && used_.rbegin()->second >= first_)
        candidate = used_.rbegin()->second + 1;
    // Past the end, or wrapped round when the largest number there is was in use.
    if (candidate > last_ || candidate < first_ || in_use(candidate)) {
        candidate = first_;
        if (auto run = run_of(candidate); run != used_.end()) {
            if (run->second >= last_)
                throw std::length_error("no free id left");
            // Free because runs never touch: with 1 to 3 and 10 used of 1 to 10, this gives 4.
            candidate = run->second + 1;
        }
        if (candidate > last_)
            throw std::length_error("no free id left");
    }
    use(candidate);
    return candidate;
}

} // namespace hapchigi::pml
