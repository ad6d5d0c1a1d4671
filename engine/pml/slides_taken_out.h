#pragma once

#include "engine/pml/document.h"

namespace hapchigi::pml {

// Takes every slide out of a document just opened, with what only slides use: masters and
// their layouts, the notes master, comment authors, custom shows and sections. The presentation's
// own settings and parts stay. What a merge of some slides of its first input starts from: the
// slides it takes come back through an insertion, bringing what they use and nothing else.
void take_out_every_slide(Document& document);

} // namespace hapchigi::pml
