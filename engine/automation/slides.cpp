#include "engine/automation/slides.h"

#include "engine/automation/object_support.h"

namespace hapchigi::automation {
namespace {

// SlideStart and SlideEnd as the object model has them: 1-based, inclusive, -1 for
// "to the last slide". The presentation refuses a range that does not fit the file.
std::optional<pml::SlideRange> slide_range(const com::Arguments& args) {
    const bool has_start = args.has(2);
    const bool has_end = args.has(3) && args.integer(3) != -1;
    if (!has_start && !has_end)
        return std::nullopt;
    return pml::SlideRange{has_start ? args.integer(2) : 1,
                           has_end ? std::optional<long long>(args.integer(3)) : std::nullopt};
}

} // namespace

Slides::Slides(com::ComPtr<PresentationObject> owner)
    : DispatchObject(kSource), owner_(std::move(owner)) {
    getter(u"Count", [this] {
        return com::OwnedVariant::integer(static_cast<LONG>(owner_->presentation().slide_count()));
    });
    // Returns how many slides went in.
    method(u"InsertFromFile", 2, 4, [this](const com::Arguments& args) {
        const std::filesystem::path file = path_argument(args, 0);
        return owner_->display().call(file, [&] {
            pml::Presentation& target = owner_->presentation();
            const std::size_t before = target.slide_count();
            pml::InsertOptions options;
            options.slides = slide_range(args);
            owner_->changing();
            target.insert_from_file(file, args.integer(1), options,
                                    owner_->progress_of(Activity::inserting, file));
            return com::OwnedVariant::integer(static_cast<LONG>(target.slide_count() - before));
        });
    });
}

} // namespace hapchigi::automation
