/*
 * Exposes one presentation to automation clients and decides when its file is really written.
 * SaveAs, Save and the save left for later resolve a target, keep what stood there, and then write
 * or postpone. InsertFromFile in Slides calls changing() first, which ends the as-opened state and
 * marks a postponed save as out of date. At Quit, write_later_save() must run before close(),
 * which settles the kept files and drops the presentation.
 */
#include "engine/automation/presentation_object.h"

#include "engine/automation/object_support.h"
#include "engine/automation/slides.h"
#include "engine/files/save_target.h"
#include "engine/pml/messages.h"

#include <algorithm>

namespace hapchigi::automation {

PresentationObject::PresentationObject(pml::Presentation presentation,
                                       std::shared_ptr<ProgressDisplay> display)
    : DispatchObject(kSource), presentation_(std::move(presentation)),
      opened_file_(presentation_->file()), closed_file_(opened_file_),
      display_(std::move(display)) {
    // FileFormat and EmbedTrueTypeFonts are accepted; the format follows the extension.
    method(u"SaveAs", 1, 3, [this](const com::Arguments& args) {
        const auto file = path_argument(args, 0);
        return display_->call(file, [&] {
            // An earlier postponed SaveAs still owes its file. After SaveAs to a.pptx and then
            // b.pptx, a.pptx is written here, and b.pptx at once below because as_opened_ is
            // already false.
            write_later_save();
            const auto target = this->presentation().save_target(file);
            if (as_opened_) {
                // Raised before the steps that can throw and lowered after them, so a refusal in
                // between counts as a failed save when close() runs.
                last_save_failed_ = true;
                keep_previous(target);
                this->presentation().save_as_later(target);
                later_save_.emplace();
                last_save_failed_ = false;
            } else {
                save_to(this->presentation(), target);
            }
            as_opened_ = false;
            // Remembered for the error that presentation() throws once the presentation itself is
            // gone.
            closed_file_ = presentation_->file();
            return com::OwnedVariant{};
        });
    });
    method(u"Save", 0, 0, [this](const com::Arguments&) {
        return display_->call(this->presentation().file(), [&] {
            // The presentation as it is now replaces what a SaveAs left for later, unwritten.
            later_save_.reset();
            as_opened_ = false;
            auto& saved = this->presentation();
            save_to(saved, saved.save_target(saved.file()));
            return com::OwnedVariant{};
        });
    });

    getter(u"Slides", [this] {
        // Each read makes a new Slides object, whose reference to this one keeps the presentation
        // object alive while a client holds only the slides.
        auto slides = com::make_object<Slides>(com::ComPtr<PresentationObject>(this));
        return com::OwnedVariant::dispatch(slides.get());
    });
    getter(u"FullName",
           [this] { return com::OwnedVariant::string(this->presentation().file().u16string()); });
}

files::KeptOutput* PresentationObject::keep_previous(const files::SaveTarget& target) {
    auto same =
        std::ranges::find_if(kept_, [&](const auto& item) { return target.is(item->target()); });
    // A second save to the same target reuses the first entry, so what is kept is the state before
    // the first save, not the result of an earlier one.
    if (same != kept_.end())
        return same->get();
    return kept_.emplace_back(std::make_unique<files::KeptOutput>(target)).get();
}

void PresentationObject::save_to(pml::Presentation& saved, const files::SaveTarget& target) {
    last_save_failed_ = true;
    files::KeptOutput* kept = keep_previous(target);
    saved.save_as(target, progress_of(Activity::saving, target.requested()));
    if (kept)
        kept->saved();
    last_save_failed_ = false;
}

void PresentationObject::write_later_save() {
    if (!later_save_)
        return;
    // Read before the reset below destroys it. Resetting ahead of the save means that a failed
    // write is not tried again by a later call.
    const bool changed = later_save_->changed;
    later_save_.reset();
    const auto target = presentation().save_target(presentation().file());
    if (!changed) {
        save_to(presentation(), target);
        return;
    }
    // Slides went in after the SaveAs, and no Save wrote them: the file gets the presentation
    // as SaveAs found it, opened again from the same file.
    auto as_opened = pml::Presentation::open(opened_file_);
    // Written to the SaveAs target but read from opened_file_: open in.pptx, SaveAs out.pptx,
    // insert, then Quit puts the slides of in.pptx alone into out.pptx.
    save_to(as_opened, target);
}

void PresentationObject::changing() noexcept {
    as_opened_ = false;
    if (later_save_)
        later_save_->changed = true;
}

void PresentationObject::close() noexcept {
    // Entries cleared without finish() put their paths back as they were, so one failed last save
    // undoes the outputs of all saves of this presentation.
    if (!last_save_failed_) {
        for (auto& kept : kept_)
            kept->finish();
    }
    kept_.clear();
    presentation_.reset();
}

opc::Progress PresentationObject::progress_of(Activity activity,
                                              const std::filesystem::path& file) const {
    // An empty callback spares the work of reporting when there is no window. Visibility is read
    // once here, so a window shown during the step gets no reports from it.
    if (!display_->visible())
        return {};
    display_->report(activity, file, 0, 1);
    // Holds the display by shared pointer, so the callback doesn't depend on this object's
    // lifetime. Since report() throws after a cancel, the step can be stopped from inside its own
    // progress calls.
    return [display = display_, activity, file](std::size_t done, std::size_t total) {
        display->report(activity, file, done, total);
    };
}

pml::Presentation& PresentationObject::presentation() {
    if (!presentation_)
        throw pml::Error(pml::ErrorKind::request, closed_file_,
                         pml::translate("the presentation has been closed"));
    return *presentation_;
}

} // namespace hapchigi::automation
