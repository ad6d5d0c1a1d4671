#include "engine/automation/slides.h"

#include <limits>
#include <string>

#include "engine/automation/object_support.h"

namespace hapchigi::automation {
namespace {

// SlideStart and SlideEnd as the object model has them: 1-based, inclusive, -1 for
// "to the last slide".
std::optional<pml::SlideRange> slide_range(const com::Arguments& args,
                                           const std::filesystem::path& file) {
    const bool has_start = args.has(2);
    const bool has_end = args.has(3) && args.integer(3) != -1;
    if (!has_start && !has_end)
        return std::nullopt;
    const LONG start = has_start ? args.integer(2) : 1;
    const std::size_t end = has_end ? static_cast<std::size_t>(std::max<LONG>(args.integer(3), 0))
                                    : pml::Presentation::open(file).slide_count();
    if (start < 1 || static_cast<std::size_t>(start) > end)
        throw pml::Error(pml::ErrorKind::request, file,
                         "slides " + std::to_string(start) + " to " + std::to_string(end) +
                             " are not a valid range");
    return pml::SlideRange{static_cast<std::size_t>(start), end};
}

} // namespace

Slides::Slides(com::ComPtr<PresentationObject> owner)
    : DispatchObject(kSource), owner_(std::move(owner)) {
    getter(u"Count", [this] {
        return com::OwnedVariant::integer(static_cast<LONG>(owner_->presentation().slide_count()));
    });
    // Returns how many slides went in.
    method(u"InsertFromFile", 2, 4, [this](const com::Arguments& args) {
        pml::Presentation& target = owner_->presentation();
        const std::filesystem::path file = path_argument(args, 0);
        const LONG index = args.integer(1);
        const std::size_t before = target.slide_count();
        if (index < 0 || static_cast<std::size_t>(index) > before)
            throw pml::Error(pml::ErrorKind::request, target.file(),
                             "cannot insert after slide " + std::to_string(index) +
                                 ": the presentation has " + std::to_string(before) + " slides");
        pml::InsertOptions options;
        options.slides = slide_range(args, file);
        target.insert_from_file(file, static_cast<std::size_t>(index), options,
                                owner_->progress_of(Activity::inserting, file));
        return com::OwnedVariant::integer(static_cast<LONG>(target.slide_count() - before));
    });
}

} // namespace hapchigi::automation
