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
// it, which costs more than all else done with it. Shared by the threads that open inputs and
// the save that checks their copied parts, and bounded: once full, it keeps what it holds and
// adds nothing.
class RelationshipsCache {
public:
    static RelationshipsCache& shared();

    // The relationships part `entry` of `package`, parsed; none when it is not a relationships
    // part. Throws as SourcePackage::read() does.
    std::optional<Relationships> read(const SourcePackage& package, const Entry& entry);

private:
    std::mutex mutex_;
    std::unordered_map<std::string, Relationships> known_;
    std::size_t held_ = 0; // bytes, roughly
};

} // namespace hapchigi::opc
