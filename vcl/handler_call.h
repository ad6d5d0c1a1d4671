#pragma once

#include <functional>

namespace hapchigi::vcl {

// Runs an event handler the way the message loop does: whatever escapes it goes to the
// application's error display, and the program carries on. False when it threw.
bool call_handler(const std::function<void()>& handler);

} // namespace hapchigi::vcl
