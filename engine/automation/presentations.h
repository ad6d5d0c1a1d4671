#pragma once

#include <vector>

#include "com/dispatch_object.h"
#include "engine/automation/presentation_object.h"

namespace hapchigi::automation {

// The open presentations: Open, Count.
class Presentations : public com::DispatchObject {
public:
    Presentations();

    void close_all() noexcept;

private:
    std::vector<com::ComPtr<PresentationObject>> open_;
};

} // namespace hapchigi::automation
