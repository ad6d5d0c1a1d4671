/*
 * Checks an IdPool from outside: a table of cases marks some ids used and compares what take()
 * then returns with an expected sequence, and a second test walks values at and beyond both
 * bounds. The order of the expected ids matters, because a take() also marks its id used and so
 * changes what the next one can return. Between them the tests tie use(), take(), fits() and
 * in_use() together: marking is independent of the range, handing out is not.
 */
#include "engine/pml/id_pool.h"
#include "engine/pml/schema.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace hapchigi::pml {
namespace {

constexpr auto largest = std::numeric_limits<unsigned long long>::max();

struct TakeCase {
    std::string name;
    unsigned long long first, last;
    std::vector<unsigned long long> used;
    std::vector<std::optional<unsigned long long>> taken; // in order; none: the space is full
};

void PrintTo(const TakeCase& test, std::ostream* out) {
    *out << test.name;
}

class IdPoolTake : public ::testing::TestWithParam<TakeCase> {};

TEST_P(IdPoolTake, hands_out_unused_ids_within_the_space) {
    const auto& test = GetParam();
    IdPool pool(test.first, test.last);
    for (auto id : test.used)
        pool.use(id);
    // With the space 1 to 4 and ids 1 and 4 used, no id follows the highest, so the gaps 2 and 3
    // come in turn and the third take() throws.
    for (const auto& expected : test.taken) {
        // The loop goes on after a throw, so a case can list two empty values to show that a
        // failed take() leaves the pool as full as it was.
        if (!expected) {
            EXPECT_THROW(pool.take(), std::length_error);
            continue;
        }
        auto id = pool.take();
        EXPECT_EQ(id, *expected);
        EXPECT_TRUE(pool.in_use(id)) << "a taken id must not be handed out again";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdPoolTake,
    ::testing::Values(
        TakeCase{"fresh_space_starts_at_its_first_id", 256, 1000, {}, {256, 257, 258}},
        TakeCase{"follows_the_highest_rather_than_filling_gaps", 256, 1000, {300, 260}, {301, 302}},
        // Ids below the space (a slide id read where a master id belongs) are not its own.
        TakeCase{"ignores_used_ids_below_the_space", 256, 1000, {5, 17}, {256, 257}},
        TakeCase{"above_the_space_falls_back_to_the_first_gap", 256, 1000, {256, 5000}, {257}},
        TakeCase{"at_the_end_fills_the_gaps_then_is_full", 1, 4, {1, 4}, {2, 3, std::nullopt}},
        TakeCase{"single_id_space", 7, 7, {}, {7, std::nullopt}},
        // Ids used out of order join into runs from either side.
        TakeCase{"gaps_between_runs_joined_out_of_order", 1, 6, {6, 2, 4, 3}, {1, 5, std::nullopt}},
        TakeCase{"full_space_stays_full", 1, 2, {1, 2}, {std::nullopt, std::nullopt}},
        TakeCase{"master_space_ends_at_its_last_id",
                 schema::first_master_id,
                 schema::last_master_id,
                 {schema::last_master_id - 1},
                 {schema::last_master_id, schema::first_master_id}},
        // A file may claim the largest number there is: the next one must not wrap to zero.
        TakeCase{"largest_number_in_use",
                 schema::first_slide_id,
                 schema::last_slide_id,
                 {largest},
                 {schema::first_slide_id}}),
    [](const auto& info) { return info.param.name; });

TEST(IdPool, fits_its_bounds_and_use_does_not_move_them) {
    struct Case {
        unsigned long long id;
        bool fits;
    };
    // Both bounds belong to the space; one below the first and one above the last do not.
    const std::vector<Case> cases{
        {schema::first_slide_id - 1, false},
        {schema::first_slide_id, true},
        {schema::last_slide_id, true},
        {schema::last_slide_id + 1, false},
        {0, false},
        {largest, false},
    };
    IdPool pool(schema::first_slide_id, schema::last_slide_id);
    for (const auto& test : cases) {
        EXPECT_EQ(pool.fits(test.id), test.fits) << test.id;
        // Looked at before use() as well, so that the later true can only come from marking this
        // id.
        EXPECT_FALSE(pool.in_use(test.id)) << test.id;
        pool.use(test.id);
        EXPECT_TRUE(pool.in_use(test.id)) << test.id;
        EXPECT_EQ(pool.fits(test.id), test.fits) << test.id;
    }
}

} // namespace
} // namespace hapchigi::pml
