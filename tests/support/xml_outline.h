#pragma once

#include <string>
#include <string_view>

namespace hapchigi::testing {

// The element names of an XML document down to `depth` levels below the root, children in
// parentheses: "p:sldMaster(p:cSld p:sldLayoutIdLst(p:sldLayoutId))". Names keep their
// prefixes, so an element made in the wrong namespace shows. "not well-formed" when the bytes
// are not.
std::string xml_outline(std::string_view xml, int depth = 2);

} // namespace hapchigi::testing
