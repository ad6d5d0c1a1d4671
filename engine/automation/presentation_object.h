#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "com/dispatch_object.h"
#include "engine/automation/progress_view.h"
#include "engine/opc/kept_output.h"
#include "engine/pml/presentation.h"

namespace hapchigi::automation {

// One open presentation: SaveAs, Save, Slides, FullName.
//
// What stood at a path the presentation saves to is kept until its work ends: it ends well when
// Quit closes the presentation and its last save succeeded, and the kept files are let go. A
// presentation released without Quit (its client stopped on an error) or whose last save failed
// puts every path it saved to back as it was, so that a merge that fails half-way leaves no
// partial result in place of the previous one.
class PresentationObject : public com::DispatchObject {
public:
    PresentationObject(pml::Presentation presentation, std::shared_ptr<ProgressDisplay> display);

    // Ends the presentation's work as Quit does; every later call fails.
    void close() noexcept;
    pml::Presentation& presentation();
    // Reports the progress of one step on `file` to the server's window.
    opc::Progress progress_of(Activity activity, const std::filesystem::path& file) const;

private:
    void save_to(const std::filesystem::path& file);

    std::optional<pml::Presentation> presentation_;
    std::filesystem::path closed_file_;
    std::shared_ptr<ProgressDisplay> display_;
    std::vector<std::unique_ptr<opc::KeptOutput>> kept_;
    bool last_save_failed_ = false;
};

} // namespace hapchigi::automation
