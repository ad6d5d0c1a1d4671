#include "engine/pml/id_pool.h"

#include <stdexcept>

namespace hapchigi::pml {

unsigned long long IdPool::take() {
    auto candidate = first_;
    if (!used_.empty() && *used_.rbegin() >= first_)
        candidate = *used_.rbegin() + 1;
    // Past the end, or wrapped round when the largest number there is was in use.
    if (candidate > last_ || candidate < first_ || used_.contains(candidate)) {
        candidate = first_;
        while (candidate <= last_ && used_.contains(candidate))
            ++candidate;
        if (candidate > last_)
            throw std::length_error("no free id left");
    }
    used_.insert(candidate);
    return candidate;
}

} // namespace hapchigi::pml
