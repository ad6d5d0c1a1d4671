#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace hapchigi::opc {

// Parses a part's XML keeping everything that round-trips (declaration, whitespace-only text,
// comments, processing instructions); DOCTYPEs are refused, which keeps entity expansion out.
// Whatever their encoding, the bytes are held, and declared, as UTF-8 from then on.
// Returns false when the bytes are not well-formed.
bool parse_xml(pugi::xml_document& document, std::string_view bytes);

// The unsigned number at the start of an attribute's text ("256", "3 "); 0 when there is none
// or it does not fit.
unsigned long long number(std::string_view text);

// "Relationships" for "Relationships" and for "pr:Relationships".
std::string_view local_name(std::string_view qualified);

// Starts a document with the declaration package parts carry, and its root element.
pugi::xml_node start_document(pugi::xml_document& document, const char* root, const char* ns,
                              const char* ns_attribute = "xmlns");

// Writes a document back without reformatting it.
std::string write_xml(const pugi::xml_document& document);

}  // namespace hapchigi::opc
