#include "engine/pml/presentation.h"
#include "tests/support/deck_builder.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace hapchigi::testing {
namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr bool address_sanitizer = true; // its quarantine holds freed memory on purpose
#else
constexpr bool address_sanitizer = false;
#endif

std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A leak check, not a speed test: once the allocator has warmed up, a thousand more merges
// must leave the process about as large as it was.
TEST(RepeatedMerges, do_not_grow_the_process) {
    if (address_sanitizer)
        GTEST_SKIP() << "the address sanitizer checks leaks itself";
    ScratchDir dir;
    write_deck(dir / "a.pptx",
               {.slides = {{.text = "a", .picture = picture_bytes(1, 20'000), .notes = "n"}}});
    write_deck(dir / "b.pptx", {.slides = {{.text = "b", .picture = picture_bytes(2, 20'000)}},
                                .theme = "Other",
                                .accent = "00FF00"});
    auto merge = [&] {
        auto presentation = pml::Presentation::open(dir / "a.pptx");
        presentation.insert_from_file(dir / "b.pptx", presentation.slide_count());
        presentation.save_as(dir / "out.pptx");
    };
    for (int i = 0; i < 50; ++i)
        merge();
    auto warm = resident_bytes();
    for (int i = 0; i < 1000; ++i)
        merge();
    auto grown = static_cast<long long>(resident_bytes()) - static_cast<long long>(warm);
    EXPECT_LT(grown, 4ll << 20) << "grew by " << grown << " bytes";
}

} // namespace
} // namespace hapchigi::testing
