#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "com/dispatch_object.h"
#include "engine/automation/progress_view.h"
#include "engine/files/kept_output.h"
#include "engine/pml/presentation.h"

namespace hapchigi::automation {

// One open presentation: SaveAs, Save, Slides, FullName.
//
// What stood at a path the presentation saves to is kept until its work ends: it ends well when
// Quit closes the presentation and its last save succeeded, and the kept files are let go. A
// presentation released without Quit (its client stopped on an error) or whose last save failed
// puts every path it saved to back as it was, so that a merge that fails half-way leaves no
// partial result in place of the previous one.
//
// SaveAs of the presentation as it was opened writes nothing yet: the next Save writes the file,
// or else Quit does. A caller that goes on to insert and save again, as the merger does, so
// writes its output once rather than twice (and starts LibreOffice once for a .pdf, .odp or
// .ppt). Whatever SaveAs would refuse is refused at once, and what stood at the path is kept
// from then on as for any save.
class PresentationObject : public com::DispatchObject {
public:
    PresentationObject(pml::Presentation presentation, std::shared_ptr<ProgressDisplay> display);

    // Writes what a SaveAs left for later; Quit calls it before close().
    void write_later_save();
    // Ends the presentation's work as Quit does; every later call fails.
    void close() noexcept;
    pml::Presentation& presentation();
    // To call before slides go in, while the call can still fail.
    void changing() noexcept;
    // Reports the progress of one step on `file` to the server's window.
    opc::Progress progress_of(Activity activity, const std::filesystem::path& file) const;
    ProgressDisplay& display() const noexcept { return *display_; }

private:
    // A SaveAs not written yet; `changed`: slides went in since.
    struct LaterSave {
        bool changed = false;
    };

    files::KeptOutput* keep_previous(const files::SaveTarget& target);
    void save_to(pml::Presentation& saved, const files::SaveTarget& target);

    std::optional<pml::Presentation> presentation_;
    std::filesystem::path opened_file_;
    std::filesystem::path closed_file_;
    bool as_opened_ = true; // nothing inserted, nothing saved
    std::optional<LaterSave> later_save_;
    std::shared_ptr<ProgressDisplay> display_;
    std::vector<std::unique_ptr<files::KeptOutput>> kept_;
    bool last_save_failed_ = false;
};

} // namespace hapchigi::automation
