#pragma once

#include "engine/pml/document.h"

#include <pugixml.hpp>

namespace hapchigi::pml {

// docProps/app.xml names the document's parts by group: HeadingPairs gives each group's name
// and size, TitlesOfParts the names. They are rebuilt from the presentation as it now is: the
// themes of its masters, then the titles of its slides.
void write_title_lists(pugi::xml_node properties, const Document& document);

} // namespace hapchigi::pml
