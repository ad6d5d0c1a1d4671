#pragma once

#include "engine/opc/package_view.h"
#include "engine/pml/digest.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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

// Digests already worked out (and anything else worked out from an entry's bytes alone), found
// again by the compressed bytes of the entry they were worked out from and by what its
// relationships reach: a deck made on a template the output already
// holds then costs a few reads of compressed bytes, not inflating and digesting its master,
// layouts and theme again. The packages of the entries must stay open while it is kept.
class IdentityCache {
public:
    // `context`: what the digest depends on besides the entry's bytes.
    std::optional<std::string> find(const std::string& context, const opc::RawOrigin& origin) const;
    void add(const std::string& context, const opc::RawOrigin& origin, std::string identity);
    void clear() noexcept { known_.clear(); }

private:
    // The digest of the context and of what the entry's header says of its bytes. Thousands of
    // masters, layouts and themes of decks on templates of their own are each kept, and their
    // keys as text held more than what was worked out.
    // Where the entry's bytes lie, all the rest of its header being in the key.
    struct Known {
        const opc::SourcePackage* package;
        std::uint64_t data_offset;
        std::string identity;
    };
    std::unordered_multimap<DigestValue, Known, DigestValueHash> known_;
};

// An identity in 32 bytes, for keeping thousands: a digest's own bytes, or the digest of what
// is not a digest (a part missing, a part met again on the path).
DigestValue identity_value(std::string_view identity);

FamilyIdentity family_identity(const opc::PackageView& package, const opc::PartName& master,
                               IdentityCache* cache = nullptr);

} // namespace hapchigi::pml
