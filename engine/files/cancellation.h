#pragma once

#include <functional>
#include <stop_token>

namespace hapchigi::files {

// What the caller of long work on this thread wants: to stop it (a cancel button) and to hear
// when it hands over to LibreOffice, which reports no progress of its own. Set for the length
// of one call; the work looks at it where stopping leaves nothing half done, and a program it
// runs is killed at once.
class CancellationScope {
public:
    CancellationScope(std::stop_token stop, std::function<void()> on_conversion);
    ~CancellationScope();
    CancellationScope(const CancellationScope&) = delete;
    CancellationScope& operator=(const CancellationScope&) = delete;

    // Of the innermost scope on this thread; false without one.
    static bool stop_requested() noexcept;
    // Tells the innermost scope's caller that LibreOffice starts.
    static void conversion_starting();

private:
    std::stop_token stop_;
    std::function<void()> on_conversion_;
    CancellationScope* outer_;
};

} // namespace hapchigi::files
