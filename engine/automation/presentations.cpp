/*
 * Opens files as presentation objects and holds them until the application quits. Each object
 * shares the one display, through which its calls report and are cancelled. Quit first writes the
 * postponed saves, then closes everything.
 */
#include "engine/automation/presentations.h"

#include "engine/automation/object_support.h"

namespace hapchigi::automation {

Presentations::Presentations(std::shared_ptr<ProgressDisplay> display)
    : DispatchObject(kSource), display_(std::move(display)) {
    // ReadOnly, Untitled and WithWindow are accepted; input files are only ever read.
    method(u"Open", 1, 4, [this](const com::Arguments& args) {
        const auto file = path_argument(args, 0);
        return display_->call(file, [&] {
            // Also throws if the user has cancelled, before the file is read.
            display_->report(Activity::opening, file, 0, 0);
            auto opened =
                com::make_object<PresentationObject>(pml::Presentation::open(file), display_);
            // The list's own reference keeps the presentation open after the client lets go of its
            // pointer.
            open_.push_back(opened);
            return com::OwnedVariant::dispatch(opened.get());
        });
    });
    getter(u"Count",
           [this] { return com::OwnedVariant::integer(static_cast<LONG>(open_.size())); });
}

void Presentations::write_later_saves() {
    for (auto& presentation : open_)
        presentation->write_later_save();
}

void Presentations::close_all() noexcept {
    // Closing comes before dropping the references, since a client may still hold one; its later
    // calls then fail instead of reaching an open presentation.
    for (auto& presentation : open_)
        presentation->close();
    open_.clear();
}

} // namespace hapchigi::automation
