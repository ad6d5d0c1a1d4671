#pragma once

#include "com/dispatch_object.h"

namespace hapchigi::com::testing {

// A member-less server that reports its own destruction.
class CountedObject : public DispatchObject {
public:
    explicit CountedObject(bool* destroyed) : DispatchObject(u"Test"), destroyed_(destroyed) {}
    ~CountedObject() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

} // namespace hapchigi::com::testing
