#include "engine/automation/presentation_object.h"

#include "engine/automation/object_support.h"
#include "engine/automation/slides.h"

namespace hapchigi::automation {

PresentationObject::PresentationObject(pml::Presentation presentation)
    : DispatchObject(kSource), presentation_(std::move(presentation)),
      closed_file_(presentation_->file()) {
    // FileFormat and EmbedTrueTypeFonts are accepted; the format follows the extension.
    method(u"SaveAs", 1, 3, [this](const com::Arguments& args) {
        this->presentation().save_as(path_argument(args, 0));
        closed_file_ = presentation_->file();
        return com::OwnedVariant{};
    });
    method(u"Save", 0, 0, [this](const com::Arguments&) {
        this->presentation().save();
        return com::OwnedVariant{};
    });
    getter(u"Slides", [this] {
        auto slides = com::make_object<Slides>(com::ComPtr<PresentationObject>(this));
        return com::OwnedVariant::dispatch(slides.get());
    });
    getter(u"FullName",
           [this] { return com::OwnedVariant::string(this->presentation().file().u16string()); });
}

pml::Presentation& PresentationObject::presentation() {
    if (!presentation_)
        throw pml::Error(closed_file_, "the presentation has been closed");
    return *presentation_;
}

} // namespace hapchigi::automation
