#pragma once

#include <memory>

#include "engine/automation/progress_view.h"

namespace hapchigi::automation {

// The object name of the window, for finding it among the application's windows.
inline constexpr char kProgressWindowName[] = "hapchigi-progress";

// A small window with the file being worked on, a progress bar and "n / N". It appears only
// once the work has lasted half a second, so that a quick merge does not flash it. Made and
// fed from any thread; its widgets live on the GUI thread.
std::unique_ptr<ProgressView> make_progress_window();

} // namespace hapchigi::automation
