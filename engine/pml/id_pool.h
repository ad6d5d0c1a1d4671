#pragma once

#include <map>

namespace hapchigi::pml {

// Hands out ids unused in one id space of the format (slide ids; master and layout ids).
class IdPool {
public:
    IdPool(unsigned long long first, unsigned long long last) : first_(first), last_(last) {}
    void use(unsigned long long id);
    bool in_use(unsigned long long id) const;
    bool fits(unsigned long long id) const { return id >= first_ && id <= last_; }
    // The next id after the highest in use; a gap when the space's end is reached.
    // Throws std::length_error when the space is full.
    unsigned long long take();

private:
    // The run of ids in use that holds `id`, if any.
    std::map<unsigned long long, unsigned long long>::const_iterator
    run_of(unsigned long long id) const;

    unsigned long long first_;
    unsigned long long last_;
    // The ids in use as runs, first to last, none touching another: ids are mostly handed out
    // one after another, and an output of thousands of slides and layouts held a block for each.
    std::map<unsigned long long, unsigned long long> used_;
};

} // namespace hapchigi::pml
