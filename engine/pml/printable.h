#pragma once

#include <string>
#include <string_view>

namespace hapchigi::pml {

// `text` safe to print on a terminal or in a message box: control characters (C0, DEL, C1)
// and bytes that are not UTF-8 become escapes such as "\x1B", so that a name or an id taken
// from a file can neither drive the terminal (set its title, clear it) nor break a message
// into several lines. Printable text, Korean included, is left as it is, and escaping twice
// changes nothing more.
std::string printable(std::string_view text);

} // namespace hapchigi::pml
