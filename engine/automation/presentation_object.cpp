#include "engine/automation/presentation_object.h"

#include "engine/automation/object_support.h"
#include "engine/automation/slides.h"
#include "engine/opc/output_target.h"
#include "engine/pml/messages.h"

#include <algorithm>

namespace hapchigi::automation {

PresentationObject::PresentationObject(pml::Presentation presentation,
                                       std::shared_ptr<ProgressDisplay> display)
    : DispatchObject(kSource), presentation_(std::move(presentation)),
      closed_file_(presentation_->file()), display_(std::move(display)) {
    // FileFormat and EmbedTrueTypeFonts are accepted; the format follows the extension.
    method(u"SaveAs", 1, 3, [this](const com::Arguments& args) {
        save_to(path_argument(args, 0));
        closed_file_ = presentation_->file();
        return com::OwnedVariant{};
    });
    method(u"Save", 0, 0, [this](const com::Arguments&) {
        save_to(this->presentation().file());
        return com::OwnedVariant{};
    });
    getter(u"Slides", [this] {
        auto slides = com::make_object<Slides>(com::ComPtr<PresentationObject>(this));
        return com::OwnedVariant::dispatch(slides.get());
    });
    getter(u"FullName",
           [this] { return com::OwnedVariant::string(this->presentation().file().u16string()); });
}

void PresentationObject::save_to(const std::filesystem::path& file) {
    auto& open = presentation();
    last_save_failed_ = true;
    opc::KeptOutput* kept = nullptr;
    if (!file.empty()) {
        auto target = opc::resolve_output_target(file).file;
        auto same = std::ranges::find_if(kept_, [&](const auto& item) {
            return std::filesystem::weakly_canonical(item->target()) ==
                   std::filesystem::weakly_canonical(target);
        });
        if (same == kept_.end()) {
            kept_.push_back(std::make_unique<opc::KeptOutput>(file));
            same = std::prev(kept_.end());
        }
        kept = same->get();
    }
    open.save_as(file, progress_of(Activity::saving, file));
    if (kept)
        kept->saved();
    last_save_failed_ = false;
}

void PresentationObject::close() noexcept {
    if (!last_save_failed_) {
        for (auto& kept : kept_)
            kept->finish();
    }
    kept_.clear();
    presentation_.reset();
}

opc::Progress PresentationObject::progress_of(Activity activity,
                                              const std::filesystem::path& file) const {
    if (!display_->visible())
        return {};
    display_->report(activity, file, 0, 1);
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
