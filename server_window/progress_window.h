#pragma once

#include <functional>
#include <memory>

#include "engine/automation/progress_view.h"

namespace hapchigi::server_window {

// The object name of the window, for finding it among the application's windows.
inline constexpr char kProgressWindowName[] = "hapchigi-progress";

// A small window with the step under way and its file, a progress bar ("n / N", or busy while
// the total is not known) and a 취소 button. It appears only once the work has lasted half a
// second, so that a quick merge does not flash it, and then takes the focus, so that a screen
// reader announces it and Enter or Escape cancels. Its button and its close box call `cancel`.
// Made and fed from any thread; its widgets live on the GUI thread.
std::unique_ptr<automation::ProgressView> make_progress_window(std::function<void()> cancel);

} // namespace hapchigi::server_window
