#pragma once

#include "engine/opc/xml_soundness.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hapchigi::opc {

struct Entry;

// Checks an entry as its compressed bytes are copied: the CRC and size of what they inflate to,
// and, for an XML part, that the XML is sound. A copied entry is never read any other way, so
// this is the one place its damage can be seen before it reaches an output.
class CopyCheck {
public:
    // With `references`, the XML's references are checked against them too; a `listener` is
    // told of the XML as it is checked.
    CopyCheck(const Entry& entry, bool xml, const References* references = nullptr,
              XmlListener* listener = nullptr);
    CopyCheck(const CopyCheck&) = delete;
    CopyCheck& operator=(const CopyCheck&) = delete;
    ~CopyCheck();

    void feed(std::string_view compressed);
    // After the last chunk: what is wrong with the entry, in a few words; none when it is sound.
    std::optional<std::string> finish();

private:
    struct Inflater;
    void take(std::string_view bytes, bool last = false);

    const Entry& entry_;
    std::uint32_t crc_ = 0;
    std::uint64_t size_ = 0;
    std::optional<std::string> fault_;
    bool inflated_whole_ = false;
    std::unique_ptr<Inflater> inflater_;
    std::unique_ptr<XmlSoundness> xml_;
};

} // namespace hapchigi::opc
