#pragma once

#include "engine/opc/package.h"
#include "engine/pml/document.h"

#include <optional>

namespace hapchigi::pml {

// docProps/app.xml in line with the slides: slide, notes and hidden-slide counts, and the
// lists of theme and slide titles. Worked out on a thread of its own from now on, while the
// rest of the package is written, as it reads every slide; `document` must not change until
// the part's bytes are taken or the part is gone. None when the package has no such part.
std::optional<opc::LatePart> app_properties(const Document& document);

} // namespace hapchigi::pml
