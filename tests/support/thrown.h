#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace hapchigi::testing {

// The `Failure` that `call` throws, for the test to look into. When it throws none, the test
// fails with `what` (streamed as gtest messages are) and there is nothing to look into.
template <typename Failure, typename Call, typename... What>
std::optional<Failure> thrown(Call&& call, const What&... what) {
    try {
        std::forward<Call>(call)();
    } catch (const Failure& failure) {
        return failure;
    }
    ::testing::Message message;
    ((message << what), ...);
    ADD_FAILURE() << message;
    return std::nullopt;
}

} // namespace hapchigi::testing
