#pragma once

#include "engine/pml/document.h"

namespace hapchigi::pml {

// Brings docProps/app.xml in line with the slides: slide, notes and hidden-slide counts. The
// lists of titles, which would otherwise describe the first file only, are left out.
void update_app_properties(Document& document);

}  // namespace hapchigi::pml
