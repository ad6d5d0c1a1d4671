#include "engine/automation/presentation_object.h"

#include "engine/automation/object_support.h"
#include "engine/automation/slides.h"
#include "engine/pml/messages.h"

namespace hapchigi::automation {

PresentationObject::PresentationObject(pml::Presentation presentation,
                                       std::shared_ptr<ProgressDisplay> display)
    : DispatchObject(kSource), presentation_(std::move(presentation)),
      closed_file_(presentation_->file()), display_(std::move(display)) {
    // FileFormat and EmbedTrueTypeFonts are accepted; the format follows the extension.
    method(u"SaveAs", 1, 3, [this](const com::Arguments& args) {
        const auto file = path_argument(args, 0);
        this->presentation().save_as(file, progress_of(Activity::saving, file));
        closed_file_ = presentation_->file();
        return com::OwnedVariant{};
    });
    method(u"Save", 0, 0, [this](const com::Arguments&) {
        auto& presentation = this->presentation();
        presentation.save(progress_of(Activity::saving, presentation.file()));
        return com::OwnedVariant{};
    });
    getter(u"Slides", [this] {
        auto slides = com::make_object<Slides>(com::ComPtr<PresentationObject>(this));
        return com::OwnedVariant::dispatch(slides.get());
    });
    getter(u"FullName",
           [this] { return com::OwnedVariant::string(this->presentation().file().u16string()); });
}

pml::Progress PresentationObject::progress_of(Activity activity,
                                             const std::filesystem::path& file) const {
    if (!display_->visible()) return {};
    display_->report(activity, file, 0, 1);
    return [display = display_, activity, file](std::size_t done, std::size_t total) {
        display->report(activity, file, done, total);
    };
}

pml::Presentation& PresentationObject::presentation() {
    if (!presentation_)
        throw pml::Error(closed_file_, pml::translate("the presentation has been closed"));
    return *presentation_;
}

} // namespace hapchigi::automation
