#pragma once

#include "engine/opc/byte_runs.h"
#include "engine/opc/package.h"
#include "engine/opc/relationships.h"
#include "engine/pml/id_pool.h"
#include "engine/pml/identity.h"

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hapchigi::pml {

// The master's p:sldLayoutIdLst, made in its place when it has none.
pugi::xml_node layout_list_of(pugi::xml_node master);

// The ids of a slide master's p:sldLayoutIdLst.
std::vector<unsigned long long> layout_ids(std::string_view master_xml);

// What sound_layout_list() changes in a master.
struct LayoutListChange {
    // Only ids given anew: each in place of the old, all else as written.
    std::vector<opc::ByteRun> fresh_ids;
    // More than that: the part written anew.
    std::optional<std::string> rewritten;
};

// Makes the master's p:sldLayoutIdLst list each of its layouts once: an entry naming no layout
// of `relationships`, or one listed before, goes; a layout left unlisted is added. Gives every
// id that is taken or out of range a fresh one from `pool`, marking all ids used. Returns
// nothing when nothing had to change.
std::optional<LayoutListChange> sound_layout_list(std::string_view master_xml,
                                                  const opc::Relationships& relationships,
                                                  IdPool& pool);

// sound_layout_list() applied to the master `part` of `package`; with `cache`, a master copied
// from bytes read before is not read again.
void make_layout_list_sound(opc::Package& package, const opc::PartName& part, IdPool& pool,
                            IdentityCache* cache = nullptr);

} // namespace hapchigi::pml
