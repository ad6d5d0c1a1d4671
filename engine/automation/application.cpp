#include "engine/automation/application.h"

#include "engine/automation/object_support.h"

namespace hapchigi::automation {

Application::Application()
    : DispatchObject(kSource), presentations_(com::make_object<Presentations>()) {
    getter(u"Visible", [this] { return com::OwnedVariant::boolean(visible_); });
    // There is no window to show; the flag is kept so that it reads back as set.
    setter(u"Visible", [this](const com::Arguments& args) { visible_ = args.boolean(0); });
    getter(u"Presentations", [this] { return com::OwnedVariant::dispatch(presentations_.get()); });
    method(u"Quit", 0, 0, [this](const com::Arguments&) {
        presentations_->close_all();
        return com::OwnedVariant{};
    });
}

} // namespace hapchigi::automation
