/*
 * Connects running work to an optional progress window and turns the user's cancel into E_ABORT.
 * The window's button sets a stop request; report() and call() check it, and the cancellation
 * scope carries its token to conversions. The request is not reset, so a cancelled display stays
 * cancelled.
 */
#include "engine/automation/progress_view.h"

#include "com/dispatch_object.h"
#include "com/hresult.h"
#include "engine/files/cancellation.h"
#include "engine/pml/messages.h"

namespace hapchigi::automation {
namespace {

ProgressViewFactory& installed_factory() {
    static ProgressViewFactory factory;
    return factory;
}

com::ServerError cancelled() {
    return com::ServerError(E_ABORT, pml::translate("cancelled by the user"));
}

} // namespace

void set_progress_view_factory(ProgressViewFactory factory) {
    installed_factory() = std::move(factory);
}

void ProgressDisplay::set_visible(bool visible) {
    if (!visible)
        view_.reset();
    else if (!view_ && installed_factory())
        view_ = installed_factory()([stop = stop_]() mutable { stop.request_stop(); });
}

void ProgressDisplay::report(Activity activity, const std::filesystem::path& file, std::size_t done,
                             std::size_t total) const {
    if (stop_.stop_requested())
        throw cancelled();
    if (view_)
        view_->report(activity, file, done, total);
}

com::OwnedVariant ProgressDisplay::call(const std::filesystem::path& file,
                                        const std::function<com::OwnedVariant()>& work) {
    if (stop_.stop_requested())
        throw cancelled();
    try {
        const files::CancellationScope scope(
            stop_.get_token(), [this, file] { report(Activity::converting, file, 0, 0); });
        return work();
    } catch (...) {
        // Stopped work may fail with some unrelated error; after a cancel, any exception is
        // reported as the cancel.
        if (stop_.stop_requested())
            throw cancelled();
        throw;
    }
}

} // namespace hapchigi::automation
