#pragma once

#include "com/dispatch_object.h"
#include "engine/automation/presentations.h"

namespace hapchigi::automation {

// The root object served as "PowerPoint.Application": Visible, Presentations, Quit.
class Application : public com::DispatchObject {
public:
    Application();

private:
    bool visible_ = false;
    com::ComPtr<Presentations> presentations_;
};

} // namespace hapchigi::automation
