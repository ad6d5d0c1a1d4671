#pragma once

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hapchigi::opc {

class Relationships;

// How a part's XML names its relationships: by id, in attributes of one namespace. With it, the
// check also demands that every such id is one of the part's relationships, as a dangling one
// makes an office suite repair the file.
struct References {
    std::string_view namespace_uri;
    const Relationships& relationships;
};

// Told of a part's elements and text while its XML is checked (see XmlSoundness): what is
// learnt of a part this way costs no reading or parsing of its own. Names are as expat gives
// them: an element or attribute in a namespace is the namespace, a space and its local name.
// Heard from the start again by each check it is given to; what it heard of a part found
// unsound means nothing.
class XmlListener {
public:
    virtual ~XmlListener() = default;
    virtual void begin() = 0;
    // `attributes`: names and values in turn, ending with a null.
    virtual void start_element(std::string_view name, const char* const* attributes) = 0;
    virtual void end_element() = 0;
    virtual void text(std::string_view characters) = 0;
    // Told instead, of a part whose XML is the same as one `heard` was told of: the part is
    // checked once for both. `heard` is of the listener's own type and has heard all of it.
    virtual void heard_as(const XmlListener& heard) = 0;
};

// Checks, chunk by chunk as a part's bytes pass, that they are one well-formed XML document with
// namespaces bound, no DOCTYPE, and the encoding their declaration names (UTF-8 or UTF-16):
// what an office suite demands of every XML part before it will open a package. Nothing is
// built from the bytes, so it costs little beside copying them.
class XmlSoundness {
public:
    explicit XmlSoundness(const References* references = nullptr, XmlListener* listener = nullptr);
    XmlSoundness(const XmlSoundness&) = delete;
    XmlSoundness& operator=(const XmlSoundness&) = delete;
    ~XmlSoundness();

    // `last`: these are the part's last bytes, which spares finish() a pass of its own.
    void feed(std::string_view bytes, bool last = false);
    // After the last chunk: the first fault found, in a few words; none when the part is sound.
    std::optional<std::string> finish();

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
};

// The whole check over a part held in memory.
std::optional<std::string> xml_fault(std::string_view bytes, const References* references = nullptr,
                                     XmlListener* listener = nullptr);

// Empties the attributes under `root` that name a relationship the part does not hold: a
// reference an office suite would repair.
void clear_unknown_references(pugi::xml_node root, const References& references);

} // namespace hapchigi::opc
