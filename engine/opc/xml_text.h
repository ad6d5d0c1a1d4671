#pragma once

#include <pugixml.hpp>

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace hapchigi::opc {

// What one part parsed into memory may cost, whatever its package holds. A tree costs many
// times the bytes it came from, and the walks over it must not run out of stack: a part beyond
// these is refused before, or just after, it is parsed. Real decks stay far below them (a
// slide of a thousand shapes holds about 100,000 tags, nested some 30 deep).
constexpr std::size_t max_xml_bytes = std::size_t{64} << 20;
constexpr std::size_t max_xml_markup = 4'000'000; // elements and attributes, as '<' and '='
constexpr std::size_t max_xml_depth = 256;        // nested elements, as libxml2 allows

// Parses a part's XML keeping everything that round-trips (declaration, whitespace-only text,
// comments, processing instructions); DOCTYPEs are refused, which keeps entity expansion out.
// Whatever their encoding, the bytes are held, and declared, as UTF-8 from then on.
// The result is false when the bytes are not well-formed or go past the caps above, and then
// says where they broke.
struct XmlParseResult {
    std::size_t offset = 0;     // of the byte where parsing stopped
    std::string problem;        // empty when the bytes parsed
    bool beyond_limits = false; // well-formed or not, they cost more than a part may
    explicit operator bool() const noexcept { return problem.empty(); }
};
XmlParseResult parse_xml(pugi::xml_document& document, std::string_view bytes);
// "<what> is not well-formed XML (byte N: problem)": the one wording of XML that does not parse,
// and "<what> is beyond what the merge reads (problem)" for XML beyond the caps.
std::string not_well_formed(std::string_view what, const XmlParseResult& result);
// The same for bytes parsed elsewhere, parsing them again to find where they broke.
std::string not_well_formed(std::string_view what, std::string_view bytes);

// The unsigned number at the start of an attribute's text ("256", "3 "); 0 when there is none
// or it does not fit.
unsigned long long number(std::string_view text);

// "Relationships" for "Relationships" and for "pr:Relationships".
std::string_view local_name(std::string_view qualified);

// "p:" for "p:sld", "" for "sld": the prefix with its colon.
std::string prefix_of(std::string_view qualified);

// The first child element of `parent` with that local name.
pugi::xml_node child_element(pugi::xml_node parent, std::string_view local);

// The child of `parent` before which a new child `local` goes, keeping `order`, the order its
// schema gives the children (those it does not name count as last); none when it goes last.
pugi::xml_node next_in_order(pugi::xml_node parent, std::string_view local,
                             std::span<const std::string_view> order);

// The prefix, with its colon, that `node` itself binds to `uri`, if it binds one.
std::optional<std::string> bound_prefix(pugi::xml_node node, std::string_view uri);

// The prefix, with its colon, that `root` binds to `uri`; declares `preferred` for it when
// none does, so that new elements and attributes can use it.
std::string namespace_prefix(pugi::xml_node root, std::string_view uri, std::string_view preferred);

// `local` with the namespace prefix `parent` carries ("p:" + "cmAuthor"), for its new children.
std::string sibling_name(pugi::xml_node parent, std::string_view local);

// Declares on `into` every namespace prefix `from` declares and `into` lacks, so that
// elements copied from one document into the other keep their meaning.
void adopt_namespaces(pugi::xml_node into, pugi::xml_node from);

// Starts a document with the declaration package parts carry, and its root element.
pugi::xml_node start_document(pugi::xml_document& document, const char* root, const char* ns,
                              const char* ns_attribute = "xmlns");

// Writes a document back without reformatting it.
std::string write_xml(const pugi::xml_document& document);

// Writes a document of one root and a flat list of elements with attributes, the bytes
// write_xml() would write for it, straight into its text: a package's content types and the
// presentation's relationships list every slide, and a tree of thousands of them cost a merge
// megabytes at the peak of its save.
class ListXmlWriter {
public:
    using Attribute = std::pair<std::string_view, std::string_view>;

    // The declaration start_document() writes, and the root with its namespace. The text is
    // given room for `attribute_bytes` of values at once: grown step by step to megabytes, it
    // left the allocator's heap holding more than the text.
    ListXmlWriter(std::string_view root, std::string_view ns, std::size_t elements,
                  std::size_t attribute_bytes);
    void element(std::string_view name, std::initializer_list<Attribute> attributes);
    std::string finish() &&;

private:
    std::string root_;
    std::string out_;
    bool empty_ = true;
};

} // namespace hapchigi::opc
