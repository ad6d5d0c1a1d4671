#pragma once

#include "engine/opc/package_name.h"
#include "engine/opc/type_string.h"

#include <map>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

namespace hapchigi::opc {

// The usual type of a part with that extension ("png": "image/png"), which a part lacking one
// is given; application/octet-stream when the extension says nothing.
std::string type_by_extension(std::string_view extension);

// [Content_Types].xml: defaults by extension, overrides by part name.
class ContentTypes {
public:
    static std::optional<ContentTypes> parse(std::string_view xml);
    std::string to_xml() const;

    std::optional<std::string> of(const PartName& part) const;
    // Records `type` for `part`, by default when its extension has none, else by override.
    void assign(const PartName& part, const std::string& type);
    void set_override(const PartName& part, std::string type);
    void remove(const PartName& part);
    // A copy in which each of `parts` that has no content type is given one by its extension
    // (application/octet-stream when the extension says nothing), as a part without one makes
    // office suites repair the package; nothing when all of them have one.
    template <std::ranges::input_range Parts>
    std::optional<ContentTypes> completed_for(const Parts& parts) const {
        std::optional<ContentTypes> completed;
        for (const PartName& part : parts) {
            if (of(part))
                continue;
            if (!completed)
                completed = *this;
            completed->set_override(part, type_by_extension(part.extension()));
        }
        return completed;
    }

    // The records `part` depends on, to put back when a change to them is taken back.
    struct Snapshot {
        PartName part;
        std::optional<std::pair<std::string, TypeString>> by_default;
        std::optional<std::pair<PartName, TypeString>> by_override;
    };
    Snapshot snapshot(const PartName& part) const;
    void restore(const Snapshot& snapshot);

private:
    // Records `type` for `part` by override, under the name as `part` writes it.
    void put_override(const PartName& part, TypeString type);

    // By extension in lower case: the extension as written, and the type.
    std::map<std::string, std::pair<std::string, TypeString>> defaults_;
    std::map<PartName, TypeString> overrides_;
};

// Whether office suites read `part`, of `content_type` (empty when not known yet), as XML:
// by its type, or by its name. VML, which old writers made HTML-like, they read leniently.
bool is_xml_part(const PartName& part, std::string_view content_type);

} // namespace hapchigi::opc
