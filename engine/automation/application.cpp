#include "engine/automation/application.h"

#include "engine/automation/object_support.h"

namespace hapchigi::automation {

Application::Application()
    : DispatchObject(kSource), presentations_(com::make_object<Presentations>(display_)) {
    getter(u"Visible", [this] { return com::OwnedVariant::boolean(visible_); });
    // Visible shows how far the work has come, in a window of the server's own.
    setter(u"Visible", [this](const com::Arguments& args) {
        visible_ = args.boolean(0);
        display_->set_visible(visible_);
    });
    getter(u"Presentations", [this] { return com::OwnedVariant::dispatch(presentations_.get()); });
    // A merge cancelled at its very end is cancelled still: its presentations are not closed
    // as a finished work, so what stood at their outputs comes back.
    method(u"Quit", 0, 0, [this](const com::Arguments&) {
        return display_->call({}, [&] {
            presentations_->write_later_saves();
            presentations_->close_all();
            display_->set_visible(false);
            return com::OwnedVariant{};
        });
    });
}

// A caller that goes away without Quit leaves no window behind.
Application::~Application() {
    display_->set_visible(false);
}

} // namespace hapchigi::automation
