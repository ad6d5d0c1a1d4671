/*
 * Turns XML into a short string of nested element names, recursing until the depth runs out; text
 * and comments are left out.
 */
#include "tests/support/xml_outline.h"

#include "engine/opc/xml_text.h"

namespace hapchigi::testing {
namespace {

std::string outline(pugi::xml_node node, int depth) {
    std::string out = node.name();
    // A cut-off element looks like a childless one: depth 1 turns a(b(c)) into a(b).
    if (depth == 0)
        return out;
    std::string children;
    for (auto child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        children += (children.empty() ? "" : " ") + outline(child, depth - 1);
    }
    return children.empty() ? out : out + "(" + children + ")";
}

} // namespace

std::string xml_outline(std::string_view xml, int depth) {
    pugi::xml_document document;
    if (!opc::parse_xml(document, xml))
        return "not well-formed";
    return outline(document.document_element(), depth);
}

} // namespace hapchigi::testing
