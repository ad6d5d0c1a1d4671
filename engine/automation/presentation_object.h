#pragma once

#include <optional>

#include "com/dispatch_object.h"
#include "engine/pml/presentation.h"

namespace hapchigi::automation {

// One open presentation: SaveAs, Save, Slides, FullName.
class PresentationObject : public com::DispatchObject {
public:
    explicit PresentationObject(pml::Presentation presentation);

    // Discards the presentation unsaved; every later call fails.
    void close() noexcept { presentation_.reset(); }
    pml::Presentation& presentation();

private:
    std::optional<pml::Presentation> presentation_;
    std::filesystem::path closed_file_;
};

} // namespace hapchigi::automation
