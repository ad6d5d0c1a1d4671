#include "engine/automation/progress_view.h"

namespace hapchigi::automation {
namespace {

ProgressViewFactory& installed_factory() {
    static ProgressViewFactory factory;
    return factory;
}

} // namespace

void set_progress_view_factory(ProgressViewFactory factory) {
    installed_factory() = std::move(factory);
}

void ProgressDisplay::set_visible(bool visible) {
    if (!visible)
        view_.reset();
    else if (!view_ && installed_factory())
        view_ = installed_factory()();
}

void ProgressDisplay::report(Activity activity, const std::filesystem::path& file, std::size_t done,
                             std::size_t total) const {
    if (view_)
        view_->report(activity, file, done, total);
}

} // namespace hapchigi::automation
