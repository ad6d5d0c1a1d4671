#pragma once

#include "engine/pml/document.h"

namespace hapchigi::pml {

// Brings docProps/app.xml in line with the slides: slide, notes and hidden-slide counts, and
// the lists of theme and slide titles.
void update_app_properties(Document& document);

} // namespace hapchigi::pml
