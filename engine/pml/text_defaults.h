#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace hapchigi::pml {

// Text outside placeholders (text boxes, shapes with text) takes whatever its own list style
// leaves open from the presentation's default text style (p:defaultTextStyle), and from the
// built-in 18 pt below that. A slide moved into another presentation would take that
// presentation's defaults instead; writing its own deck's defaults into the list style of each
// such text body keeps its look without touching any other slide, and gives its text a written
// size that scaling can follow.
//
// `defaults` is the source presentation's p:defaultTextStyle (may be empty). Returns the
// part's new XML, or empty when it holds no such text.
std::optional<std::string> write_text_defaults(std::string_view part_xml, pugi::xml_node defaults);

// Whether two presentations' default text styles differ (absent counts as empty).
bool text_defaults_differ(pugi::xml_node ours, pugi::xml_node theirs);

} // namespace hapchigi::pml
