// Linked into a program, mimalloc takes the place of the C library's malloc for the whole
// process. A merge allocates and frees millions of small blocks on three threads at once, often
// each freed on another thread than the one that made it: the C library's allocator searched
// its bins and waited on its arenas' locks for about a quarter of the merge's own thread.
#ifdef HAPCHIGI_MIMALLOC
#include <mimalloc.h>

namespace {

// Pages left empty go back to the system after 5 ms rather than 25: a merge of thousands of
// decks frees as fast as it allocates, and would otherwise hold several megabytes more at its
// peak.
const bool configured = [] {
    mi_option_set(mi_option_decommit_delay, 5);
    return true;
}();

} // namespace
#endif
