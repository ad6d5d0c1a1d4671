#pragma once

#include <memory>
#include <optional>

#include "com/dispatch_object.h"
#include "engine/automation/progress_view.h"
#include "engine/pml/presentation.h"

namespace hapchigi::automation {

// One open presentation: SaveAs, Save, Slides, FullName.
class PresentationObject : public com::DispatchObject {
public:
    PresentationObject(pml::Presentation presentation, std::shared_ptr<ProgressDisplay> display);

    // Discards the presentation unsaved; every later call fails.
    void close() noexcept { presentation_.reset(); }
    pml::Presentation& presentation();
    // Reports the progress of one step on `file` to the server's window.
    pml::Progress progress_of(Activity activity, const std::filesystem::path& file) const;

private:
    std::optional<pml::Presentation> presentation_;
    std::filesystem::path closed_file_;
    std::shared_ptr<ProgressDisplay> display_;
};

} // namespace hapchigi::automation
