#include "engine/opc/xml_soundness.h"

#include "engine/opc/messages.h"
#include "engine/opc/relationships.h"
#include "engine/opc/xml_text.h"

#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <unordered_set>

namespace hapchigi::opc {
namespace {

bool allowed_encoding(std::string_view name) {
    auto is = [&](std::string_view wanted) {
        if (name.size() != wanted.size())
            return false;
        for (std::size_t i = 0; i < name.size(); ++i)
            if ((name[i] | 0x20) != (wanted[i] | 0x20))
                return false;
        return true;
    };
    return is("utf-8") || is("utf8") || is("utf-16") || is("utf16");
}

// One secret salt for the hash tables of every parser in the process, drawn once: expat would
// draw one with a system call for each part checked, hundreds in a merge of many small decks.
unsigned long hash_salt() {
    static const unsigned long salt = [] {
        std::random_device device;
        return ((static_cast<unsigned long>(device()) << 32) ^ device()) | 1; // 0: draw one
    }();
    return salt;
}

struct ParserFree {
    void operator()(XML_Parser parser) const noexcept { XML_ParserFree(parser); }
};
using OwnedParser = std::unique_ptr<XML_ParserStruct, ParserFree>;

// A parser set up once for each thread and reset for each part: a merge checks thousands of
// small parts, and creating and freeing a parser costs as much as checking a slide.
thread_local OwnedParser spare_parser;

XML_Parser take_parser() {
    if (spare_parser && XML_ParserReset(spare_parser.get(), nullptr))
        return spare_parser.release();
    spare_parser.reset();
    auto* parser = XML_ParserCreateNS(nullptr, ' ');
    if (!parser)
        throw std::bad_alloc();
    return parser;
}

void give_back(XML_Parser parser) {
    if (spare_parser)
        XML_ParserFree(parser);
    else
        spare_parser.reset(parser);
}

} // namespace

// Expat rather than pugixml, which the engine parses with: it takes the bytes in chunks, checks
// namespaces, entities and the declared encoding the way office suites and checkers do, and
// builds no tree.
struct XmlSoundness::Parser {
    XML_Parser handle = take_parser();
    std::optional<std::string> fault;
    bool failed = false;
    bool finished = false;
    std::size_t depth = 0;
    std::size_t markup = 0; // elements and attributes so far
    // Expat names an attribute in a namespace as the namespace, a space, and its local name.
    std::string reference_prefix;
    const Relationships* relationships = nullptr;
    XmlListener* listener = nullptr;

    Parser(const References* references, XmlListener* listening) : listener(listening) {
        XML_SetHashSalt(handle, hash_salt());
        XML_SetUserData(handle, this);
        XML_SetStartDoctypeDeclHandler(
            handle, [](void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
                static_cast<Parser*>(self)->stop(translate("it has a DOCTYPE"));
            });
        XML_SetXmlDeclHandler(handle,
                              [](void* self, const XML_Char*, const XML_Char* encoding, int) {
                                  if (encoding && !allowed_encoding(encoding))
                                      static_cast<Parser*>(self)->stop(
                                          translate("it declares the encoding %1$s", {encoding}));
                              });
        XML_SetElementHandler(
            handle,
            [](void* self, const XML_Char* name, const XML_Char** attributes) {
                static_cast<Parser*>(self)->start_element(name, attributes);
            },
            [](void* self, const XML_Char*) { static_cast<Parser*>(self)->end_element(); });
        if (listener) {
            listener->begin();
            XML_SetCharacterDataHandler(handle, [](void* self, const XML_Char* text, int size) {
                static_cast<Parser*>(self)->listener->text({text, static_cast<std::size_t>(size)});
            });
        }
        if (!references)
            return;
        reference_prefix = std::string(references->namespace_uri) + ' ';
        relationships = &references->relationships;
    }
    ~Parser() { give_back(handle); }

    void stop(std::string what) {
        if (!fault)
            fault = std::move(what);
        XML_StopParser(handle, XML_FALSE);
    }

    // What the engine would refuse to parse is refused in parts copied as they are too, so
    // that no output holds a part the engine itself could not read again.
    void start_element(const XML_Char* name, const XML_Char** attributes) {
        markup += 1 + static_cast<std::size_t>(XML_GetSpecifiedAttributeCount(handle)) / 2;
        if (++depth > max_xml_depth)
            stop(translate("it nests elements more than %1$s deep",
                           {std::to_string(max_xml_depth)}));
        else if (markup > max_xml_markup)
            stop(translate("it holds more than %1$s elements and attributes",
                           {std::to_string(max_xml_markup)}));
        else if (relationships)
            check_references(attributes);
        if (listener && !fault)
            listener->start_element(name, attributes);
    }

    void end_element() {
        --depth;
        if (listener)
            listener->end_element();
    }

    void check_references(const XML_Char** attributes) {
        for (; *attributes; attributes += 2) {
            std::string_view name = attributes[0], value = attributes[1];
            if (!value.empty() && name.starts_with(reference_prefix) && !relationships->find(value))
                stop(translate(
                    "its reference %1$s=\"%2$s\" names no relationship",
                    {std::string(name.substr(reference_prefix.size())), std::string(value)}));
        }
    }

    // Bytes not yet given to expat. A token cut by the end of a chunk is scanned again from its
    // start with each later chunk, so a token of many chunks (a 200 MB attribute) would cost
    // the square of its length: after such a cut, chunks are gathered until they are at least
    // as long as what expat holds of the token, which bounds the rescanning by the bytes read.
    std::string held;
    std::size_t wanted = 0;
    std::uint64_t given = 0;

    void parse(const char* bytes, std::size_t size, bool last) {
        if (failed || finished)
            return;
        if (!last && held.size() + size < wanted) {
            held.append(bytes, size);
            return;
        }
        if (held.empty()) {
            give(bytes, size, last);
        } else {
            held.append(bytes, size);
            give(held.data(), held.size(), last);
            held.clear();
        }
        auto token_start = XML_GetCurrentByteIndex(handle);
        wanted = token_start < 0 || static_cast<std::uint64_t>(token_start) > given
                     ? 0
                     : static_cast<std::size_t>(given - static_cast<std::uint64_t>(token_start));
    }

    void give(const char* bytes, std::size_t size, bool last) {
        finished = last;
        given += size;
        constexpr std::size_t most = std::numeric_limits<int>::max() / 2;
        do {
            auto chunk = std::min(size, most);
            if (XML_Parse(handle, bytes, static_cast<int>(chunk), last && chunk == size) !=
                XML_STATUS_OK) {
                // Memory running out says nothing about the part: it is no fault of the file.
                if (XML_GetErrorCode(handle) == XML_ERROR_NO_MEMORY)
                    throw std::bad_alloc();
                failed = true;
                if (!fault)
                    fault = translate("it is not well-formed XML (line %1$s: %2$s)",
                                      {std::to_string(XML_GetCurrentLineNumber(handle)),
                                       XML_ErrorString(XML_GetErrorCode(handle))});
                return;
            }
            bytes += chunk;
            size -= chunk;
        } while (size > 0);
    }
};

XmlSoundness::XmlSoundness(const References* references, XmlListener* listener)
    : parser_(std::make_unique<Parser>(references, listener)) {}
XmlSoundness::~XmlSoundness() = default;

void XmlSoundness::feed(std::string_view bytes, bool last) {
    parser_->parse(bytes.data(), bytes.size(), last);
}

std::optional<std::string> XmlSoundness::finish() {
    parser_->parse("", 0, true);
    return parser_->fault;
}

std::optional<std::string> xml_fault(std::string_view bytes, const References* references,
                                     XmlListener* listener) {
    XmlSoundness check(references, listener);
    check.feed(bytes, true);
    return check.finish();
}

namespace {

void clear_unknown_references(pugi::xml_node element, const References& references,
                              std::unordered_set<std::string> prefixes) {
    for (auto attribute : element.attributes()) {
        std::string_view name = attribute.name();
        if (!name.starts_with("xmlns:"))
            continue;
        if (attribute.value() == references.namespace_uri)
            prefixes.emplace(name.substr(6));
        else
            prefixes.erase(std::string(name.substr(6)));
    }
    for (auto attribute : element.attributes()) {
        std::string_view name = attribute.name();
        auto colon = name.find(':');
        if (colon != std::string_view::npos &&
            prefixes.contains(std::string(name.substr(0, colon))) && *attribute.value() &&
            !references.relationships.find(attribute.value()))
            attribute.set_value("");
    }
    for (auto child : element.children())
        if (child.type() == pugi::node_element)
            clear_unknown_references(child, references, prefixes);
}

} // namespace

void clear_unknown_references(pugi::xml_node root, const References& references) {
    clear_unknown_references(root, references, {});
}

} // namespace hapchigi::opc
