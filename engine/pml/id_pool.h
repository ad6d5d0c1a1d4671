#pragma once

#include <set>

namespace hapchigi::pml {

// Hands out ids unused in one id space of the format (slide ids; master and layout ids).
class IdPool {
public:
    IdPool(unsigned long long first, unsigned long long last) : first_(first), last_(last) {}
    void use(unsigned long long id) { used_.insert(id); }
    bool in_use(unsigned long long id) const { return used_.contains(id); }
    bool fits(unsigned long long id) const { return id >= first_ && id <= last_; }
    // The next id after the highest in use; a gap when the space's end is reached.
    // Throws std::length_error when the space is full.
    unsigned long long take();

private:
    unsigned long long first_;
    unsigned long long last_;
    std::set<unsigned long long> used_;
};

} // namespace hapchigi::pml
