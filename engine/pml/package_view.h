#pragma once

#include "engine/opc/content_types.h"
#include "engine/opc/relationships.h"
#include "engine/opc/source_package.h"

#include <optional>
#include <string>

namespace hapchigi::pml {

// Where an unchanged part's bytes live: an entry of an open source archive.
struct RawOrigin {
    const opc::SourcePackage* package = nullptr;
    const opc::Entry* entry = nullptr;
};

// Read access to the parts of a package, whether an input file or the presentation being built.
class PackageView {
public:
    virtual ~PackageView() = default;
    virtual bool contains(const opc::PartName& part) const = 0;
    virtual std::string read(const opc::PartName& part) const = 0;
    virtual std::optional<std::string> content_type(const opc::PartName& part) const = 0;
    // The part's relationships; none when it has no relationships part.
    virtual opc::Relationships relationships(const opc::PartName& part) const = 0;
    virtual std::optional<RawOrigin> origin(const opc::PartName& part) const = 0;
};

} // namespace hapchigi::pml
