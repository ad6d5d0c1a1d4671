#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hapchigi::opc {

// Checks, chunk by chunk as a part's bytes pass, that they are one well-formed XML document with
// namespaces bound, no DOCTYPE, and the encoding their declaration names (UTF-8 or UTF-16):
// what an office suite demands of every XML part before it will open a package. Nothing is
// built from the bytes, so it costs little beside copying them.
class XmlSoundness {
public:
    XmlSoundness();
    XmlSoundness(const XmlSoundness&) = delete;
    XmlSoundness& operator=(const XmlSoundness&) = delete;
    ~XmlSoundness();

    void feed(std::string_view bytes);
    // After the last chunk: the first fault found, in a few words; none when the part is sound.
    std::optional<std::string> finish();

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
};

// The whole check over a part held in memory.
std::optional<std::string> xml_fault(std::string_view bytes);

}  // namespace hapchigi::opc
