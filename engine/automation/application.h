#pragma once

#include "com/dispatch_object.h"
#include <memory>

#include "engine/automation/presentations.h"
#include "engine/automation/progress_view.h"

namespace hapchigi::automation {

// The root object served as "PowerPoint.Application": Visible, Presentations, Quit.
class Application : public com::DispatchObject {
public:
    Application();
    ~Application() override;

private:
    bool visible_ = false;
    // Shared with the objects below, which report their work to it.
    std::shared_ptr<ProgressDisplay> display_ = std::make_shared<ProgressDisplay>();
    com::ComPtr<Presentations> presentations_;
};

} // namespace hapchigi::automation
