#pragma once

#include "engine/opc/content_types.h"
#include "engine/opc/relationships.h"
#include "engine/opc/source_package.h"

#include <pugixml.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hapchigi::opc {

// Where an unchanged part's bytes live: an entry of an open input. The entry is held here, so
// that an input need not keep its listing once read; the package pointer borrows the input,
// which must stay open while the origin is in use: a presentation keeps every input it copies
// from open until it is gone.
struct RawOrigin {
    const SourcePackage* package = nullptr;
    Entry entry;
};

// Read access to the parts of a package, whether an input file or the package being built.
class PackageView {
public:
    virtual ~PackageView() = default;
    virtual bool contains(const PartName& part) const = 0;
    virtual std::string read(const PartName& part) const = 0;
    virtual std::optional<std::string> content_type(const PartName& part) const = 0;
    // The part's relationships; none when it has no relationships part.
    virtual Relationships relationships(const PartName& part) const = 0;
    virtual std::optional<RawOrigin> origin(const PartName& part) const = 0;
};

// Reads the relationships part of `part` from `package`, or none when it has none; throws the
// "damaged" error naming `file` when it is not well-formed.
Relationships read_relationships(const PackageView& package, const PartName& part,
                                 const std::filesystem::path& file);

// The first internal part of `relationships` (those of `from`) of `type` that `package` holds.
std::optional<PartName> first_linked(const PackageView& package, const PartName& from,
                                     const Relationships& relationships, std::string_view type);
// The internal part `from` points at with a relationship of `type`, when there is one.
std::optional<PartName> linked_part(const PackageView& package, const PartName& from,
                                    std::string_view type);

// Parses a part, throwing the "damaged" error naming `file` when it is not XML.
void parse_part(pugi::xml_document& document, const PackageView& package, const PartName& part,
                const std::filesystem::path& file);

} // namespace hapchigi::opc
