#pragma once

#include "engine/pml/document.h"
#include "engine/pml/outline.h"

#include <pugixml.hpp>

namespace hapchigi::pml {

// What docProps/app.xml says of one slide, from one reading of it.
struct SlideSummary {
    std::string title;
    bool hidden = false;
};
SlideSummary summarise_slide(const opc::PackageView& package, const opc::PartName& slide);

// docProps/app.xml names the document's parts by group: HeadingPairs gives each group's name
// and size, TitlesOfParts the names. They are rebuilt from the presentation as it now is
// (`outline`, with `slides` summarised in its order): the themes of its masters, then the
// titles of its slides.
void write_title_lists(pugi::xml_node properties, const Document& document, const Outline& outline,
                       const std::vector<SlideSummary>& slides);

} // namespace hapchigi::pml
