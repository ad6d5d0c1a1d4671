/*
 * Parses XML into pugixml trees under limits, finds and places elements by local name and prefix,
 * and writes the results as UTF-8. parse_xml reports through its result, where an empty problem
 * means success, and not_well_formed turns that result into a message. The namespace functions
 * return prefixes with their colon, so a qualified name is made by plain joining. ListXmlWriter
 * builds a flat list as text, without a tree: construct it, add the elements in order, then finish
 * it once.
 */
#include "engine/opc/xml_text.h"

#include "engine/opc/messages.h"

#include <algorithm>

#include <charconv>
#include <sstream>

namespace hapchigi::opc {
namespace {

XmlParseResult beyond_limits(std::size_t offset, std::string problem) {
    return {offset, std::move(problem), true};
}

// Counted before parsing, so that a part which would build too large a tree costs no more than
// one pass over its bytes. Every element starts with '<' and every attribute holds '=', so the
// count bounds both whatever else the bytes hold.
std::optional<XmlParseResult> too_large(std::string_view bytes) {
    if (bytes.size() > max_xml_bytes)
        return beyond_limits(0,
                             translate("more than %1$s MB", {std::to_string(max_xml_bytes >> 20)}));
    // Closing tags and equals signs in text count too, so the figure may exceed the real number
    // but not fall below it. An element with one attribute and a closing tag counts as 3: two for
    // its tags, one for the equals sign.
    auto markup =
        std::count_if(bytes.begin(), bytes.end(), [](char c) { return c == '<' || c == '='; });
    if (static_cast<std::size_t>(markup) > max_xml_markup)
        return beyond_limits(0, translate("more than %1$s elements and attributes",
                                          {std::to_string(max_xml_markup)}));
    return std::nullopt;
}

// Walked without recursion, which is what the cap protects the other walks from.
std::optional<XmlParseResult> too_deep(const pugi::xml_document& document) {
    std::size_t depth = 1;
    for (auto node = document.first_child(); node;) {
        if (auto child = node.first_child()) {
            node = child;
            if (++depth > max_xml_depth && node.type() == pugi::node_element)
                return beyond_limits(static_cast<std::size_t>(node.offset_debug()),
                                     translate("elements nested more than %1$s deep",
                                               {std::to_string(max_xml_depth)}));
            continue;
        }
        // Climbs to the nearest ancestor that has a sibling still to visit, giving back one level
        // for each step up. Reaching the document means the walk is over.
        while (!node.next_sibling()) {
            node = node.parent();
            if (node == document)
                return std::nullopt;
            --depth;
        }
        node = node.next_sibling();
    }
    return std::nullopt;
}

} // namespace

XmlParseResult parse_xml(pugi::xml_document& document, std::string_view bytes) {
    if (auto refused = too_large(bytes))
        return *refused;
    // By default pugixml drops whitespace-only text, comments, processing instructions and the
    // declaration, so a part read and written again would lose them. parse_doctype makes a DOCTYPE
    // show up as a node, which the loop below needs in order to refuse it.
    constexpr unsigned options = pugi::parse_declaration | pugi::parse_ws_pcdata |
                                 pugi::parse_escapes | pugi::parse_comments | pugi::parse_pi |
                                 pugi::parse_cdata | pugi::parse_doctype;
    auto result = document.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
    if (!result)
        return {static_cast<std::size_t>(result.offset), result.description()};
    for (auto child : document.children()) {
        if (child.type() == pugi::node_doctype)
            return {static_cast<std::size_t>(child.offset_debug()),
                    translate("a DOCTYPE is not allowed")};
        // The tree holds UTF-8 whatever the bytes were, and is written as UTF-8 (write_xml):
        // the declaration must say so, or a part read as UTF-16 would be written unreadable.
        if (child.type() == pugi::node_declaration && child.attribute("encoding"))
            child.attribute("encoding").set_value("UTF-8");
    }
    if (!document.document_element())
        return {bytes.size(), translate("no root element")};
    if (auto refused = too_deep(document)) {
        // Leaves the caller an empty document, not the tree that was just refused.
        document.reset();
        return *refused;
    }
    return {};
}

std::string not_well_formed(std::string_view what, const XmlParseResult& result) {
    const std::string name(what);
    if (result.beyond_limits)
        return translate("%1$s is beyond what the merge reads (%2$s)", {name, result.problem});
    if (result.problem.empty())
        return translate("%1$s is not well-formed XML", {name});
    return translate("%1$s is not well-formed XML (byte %2$s: %3$s)",
                     {name, std::to_string(result.offset), result.problem});
}

// Parses the bytes again just to learn the reason. If they do parse, the problem is empty and the
// message names no position.
std::string not_well_formed(std::string_view what, std::string_view bytes) {
    pugi::xml_document document;
    return not_well_formed(what, parse_xml(document, bytes));
}

// Reads leading digits and stops at the first other character, so 12px gives 12. Empty text, a
// leading space or sign, and a value too large for the type all give 0, which a caller can't tell
// from a real zero.
unsigned long long number(std::string_view text) {
    unsigned long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string_view local_name(std::string_view qualified) {
    auto colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Keeps the colon, so p:sld gives p: and a name without a prefix gives an empty string; either can
// be put straight before a local name.
std::string prefix_of(std::string_view qualified) {
    auto colon = qualified.find(':');
    return colon == std::string_view::npos ? std::string()
                                           : std::string(qualified.substr(0, colon + 1));
}

// Matches whatever the prefix is, without checking the namespace, and returns the first match in
// document order or an empty node.
pugi::xml_node child_element(pugi::xml_node parent, std::string_view local) {
    for (auto node : parent.children()) {
        if (node.type() == pugi::node_element && local_name(node.name()) == local)
            return node;
    }
    return {};
}

// Finds the child that a new `local` element must stand before to keep `order`. With the order a,
// b, c and the children a and c, a new b has rank 1 and gets c, of rank 2. Children of equal rank
// are passed over, so a new element lands after its namesakes; an empty node means that nothing
// has to follow it.
pugi::xml_node next_in_order(pugi::xml_node parent, std::string_view local,
                             std::span<const std::string_view> order) {
    // A name not in the list ranks past the end, so unlisted children count as coming last, and an
    // unlisted `local` finds nothing to stand before.
    auto rank = [&](std::string_view name) {
        return static_cast<std::size_t>(std::find(order.begin(), order.end(), name) -
                                        order.begin());
    };
    auto wanted = rank(local);
    for (auto child : parent.children()) {
        if (child.type() == pugi::node_element && rank(local_name(child.name())) > wanted)
            return child;
    }
    return {};
}

// Looks only at the node's own declarations, not at its ancestors'. A default namespace doesn't
// count, as it has no prefix to return.
std::optional<std::string> bound_prefix(pugi::xml_node node, std::string_view uri) {
    for (auto attribute : node.attributes()) {
        std::string_view name = attribute.name();
        if (name.starts_with("xmlns:") && uri == attribute.value())
            return std::string(name.substr(6)) + ":";
    }
    return std::nullopt;
}

// Reuses whatever prefix the root already binds to the URI, so the result may differ from
// `preferred`; callers must build names from the returned value.
std::string namespace_prefix(pugi::xml_node root, std::string_view uri,
                             std::string_view preferred) {
    if (auto bound = bound_prefix(root, uri))
        return *bound;
    root.append_attribute(("xmlns:" + std::string(preferred)).c_str()) = std::string(uri).c_str();
    return std::string(preferred) + ":";
}

// Borrows the parent's prefix, so the new child falls in the parent's namespace, including when
// that is the default one and there is no prefix.
std::string sibling_name(pugi::xml_node parent, std::string_view local) {
    return prefix_of(parent.name()) + std::string(local);
}

// A prefix that `into` already declares keeps its own URI, even where `from` binds it to another.
void adopt_namespaces(pugi::xml_node into, pugi::xml_node from) {
    for (auto attribute : from.attributes()) {
        std::string_view name = attribute.name();
        if ((name.starts_with("xmlns:") || name == "xmlns") && !into.attribute(attribute.name()))
            into.append_attribute(attribute.name()) = attribute.value();
    }
}

pugi::xml_node start_document(pugi::xml_document& document, const char* root, const char* ns,
                              const char* ns_attribute) {
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "yes";
    auto element = document.append_child(root);
    element.append_attribute(ns_attribute) = ns;
    return element;
}

std::string write_xml(const pugi::xml_document& document) {
    std::ostringstream out;
    // Raw format adds no indentation or line breaks, which would otherwise become part of the
    // text. The no-declaration flag only stops pugixml from adding a default declaration; one held
    // in the tree is still written.
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(out).str();
}

namespace {

// As pugixml escapes an attribute's value between double quotes.
void append_escaped_attribute(std::string& out, std::string_view value) {
    for (char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // A raw tab or line break in an attribute is read back as a space, so it is written as
            // a two-digit reference: a line feed, 10, becomes 1 and 0, and a tab, 9, becomes 0 and
            // 9. Without the unsigned cast, UTF-8 bytes above 127 could be negative and be taken
            // for control characters.
            if (static_cast<unsigned char>(c) < 32) {
                out += "&#";
                out += static_cast<char>('0' + c / 10);
                out += static_cast<char>('0' + c % 10);
                out += ';';
            } else {
                out += c;
            }
        }
    }
}

} // namespace

ListXmlWriter::ListXmlWriter(std::string_view root, std::string_view ns, std::size_t elements,
                             std::size_t attribute_bytes)
    : root_(root) {
    // Markup of an element of a few attributes, and a little for values that are escaped.
    constexpr std::size_t per_element = 64;
    // An estimate that saves regrowth and sets no limit: 1000 elements with 50,000 attribute bytes
    // reserve 128 + 64,000 + 50,000 = 114,128 bytes.
    out_.reserve(128 + elements * per_element + attribute_bytes);
    out_ = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><)";
    out_ += root;
    out_ += R"( xmlns=")";
    append_escaped_attribute(out_, ns);
    out_ += '"';
}

void ListXmlWriter::element(std::string_view name, std::initializer_list<Attribute> attributes) {
    // The constructor leaves the root's start tag open, as it can't know whether elements will
    // follow. The first element closes it; with none, finish() makes the root self-closing.
    if (empty_)
        out_ += '>';
    empty_ = false;
    out_ += '<';
    out_ += name;
    for (const auto& [attribute, value] : attributes) {
        out_ += ' ';
        out_ += attribute;
        out_ += "=\"";
        append_escaped_attribute(out_, value);
        out_ += '"';
    }
    out_ += "/>";
}

// Callable only on an rvalue, because it moves the text out and leaves the writer spent.
std::string ListXmlWriter::finish() && {
    if (empty_)
        return std::move(out_) += "/>";
    out_ += "</";
    out_ += root_;
    out_ += '>';
    return std::move(out_);
}

} // namespace hapchigi::opc
