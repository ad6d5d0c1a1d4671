#pragma once

#include "engine/opc/package_view.h"

#include <string>
#include <unordered_map>

namespace hapchigi::pml {

// Content identity of a slide master with everything it reaches (layouts, theme, pictures):
// a digest of each part's bytes in which every relationship id is replaced by the identity of
// the part it points at, so equal templates match whatever their part names and ids. A
// relationship back to a part already on the path (a layout's own master) counts by its
// distance, which keeps the digest defined on the cycles a master family has.
struct FamilyIdentity {
    std::string master;
    std::unordered_map<std::string, std::string> layouts; // by layout part key
};

FamilyIdentity family_identity(const opc::PackageView& package, const opc::PartName& master);

} // namespace hapchigi::pml
