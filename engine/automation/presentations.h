/*
 * Declares the list that owns a reference to each opened presentation.
 */
#pragma once

#include <memory>
#include <vector>

#include "com/dispatch_object.h"
#include "engine/automation/presentation_object.h"

namespace hapchigi::automation {

// The open presentations: Open, Count.
class Presentations : public com::DispatchObject {
public:
    explicit Presentations(std::shared_ptr<ProgressDisplay> display);

    // May throw, which leaves the remaining ones unwritten. Call it before close_all(), which
    // writes nothing.
    void write_later_saves();
    void close_all() noexcept;

private:
    std::shared_ptr<ProgressDisplay> display_;
    std::vector<com::ComPtr<PresentationObject>> open_;
};

} // namespace hapchigi::automation
