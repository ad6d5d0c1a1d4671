#pragma once

#include "engine/opc/relationships.h"
#include "engine/opc/source_package.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace hapchigi::opc {

// Relationships parts parsed once for each form they are stored in. Most slides of a deck share
// a relationships part to the byte (a slide and its layout), and decks made on one template
// share those of their masters and layouts too; reading such a small part is mostly inflating
// it, which costs more than all else done with it. Shared by the threads that open inputs, and
// bounded: once full, it keeps what it holds and adds nothing.
class RelationshipsCache {
public:
    static RelationshipsCache& shared();

    // The relationships of the part `entry` stores as `stored`, when a part stored so was parsed
    // before.
    std::optional<Relationships> find(const Entry& entry, std::string_view stored) const;
    void add(const Entry& entry, std::string_view stored, const Relationships& relationships);

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Relationships> known_;
    std::size_t held_ = 0; // bytes, roughly
};

// The relationships part `entry` of `package`, parsed, through the shared cache; none when it
// is not a relationships part. Throws as SourcePackage::read() does.
std::optional<Relationships> read_relationships_part(const SourcePackage& package,
                                                     const Entry& entry);

} // namespace hapchigi::opc
