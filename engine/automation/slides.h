#pragma once

#include "com/dispatch_object.h"
#include "engine/automation/presentation_object.h"

namespace hapchigi::automation {

// The slides of one presentation: Count, InsertFromFile.
class Slides : public com::DispatchObject {
public:
    explicit Slides(com::ComPtr<PresentationObject> owner);

private:
    com::ComPtr<PresentationObject> owner_;
};

} // namespace hapchigi::automation
