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

// Checks, chunk by chunk as a part's bytes pass, that they are one well-formed XML document with
// namespaces bound, no DOCTYPE, and the encoding their declaration names (UTF-8 or UTF-16):
// what an office suite demands of every XML part before it will open a package. Nothing is
// built from the bytes, so it costs little beside copying them.
class XmlSoundness {
public:
    explicit XmlSoundness(const References* references = nullptr);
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
std::optional<std::string> xml_fault(std::string_view bytes,
                                     const References* references = nullptr);

// Empties the attributes under `root` that name a relationship the part does not hold: a
// reference an office suite would repair.
void clear_unknown_references(pugi::xml_node root, const References& references);

} // namespace hapchigi::opc
