/*
 * Keeps a per-thread stack of scopes, linked through outer_, so that code deep in a call can ask
 * the innermost one without being handed it.
 */
#include "engine/files/cancellation.h"

namespace hapchigi::files {
namespace {
thread_local CancellationScope* innermost = nullptr;
}

CancellationScope::CancellationScope(std::stop_token stop, std::function<void()> on_conversion)
    : stop_(std::move(stop)), on_conversion_(std::move(on_conversion)), outer_(innermost) {
    innermost = this;
}

CancellationScope::~CancellationScope() {
    // Right only while scopes end in reverse order of their making.
    innermost = outer_;
}

bool CancellationScope::stop_requested() noexcept {
    return innermost && innermost->stop_.stop_requested();
}

void CancellationScope::conversion_starting() {
    if (innermost && innermost->on_conversion_)
        innermost->on_conversion_();
}

} // namespace hapchigi::files
