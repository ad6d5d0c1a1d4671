#pragma once

#include "engine/opc/schema.h"

#include <array>
#include <string_view>

// The presentation's own rules of the format; its names are the package layer's (opc/schema.h),
// reachable here as schema::rel::slide and the like.
namespace hapchigi::pml::schema {

using namespace opc::schema;

// The children of p:presentation and of p:sldMaster, in the order the schema requires.
inline constexpr std::array<std::string_view, 15> presentation_children{
    "sldMasterIdLst", "notesMasterIdLst", "handoutMasterIdLst", "sldIdLst",       "sldSz",
    "notesSz",        "smartTags",        "embeddedFontLst",    "custShowLst",    "photoAlbum",
    "custDataLst",    "kinsoku",          "defaultTextStyle",   "modifyVerifier", "extLst"};
inline constexpr std::array<std::string_view, 8> master_children{
    "cSld", "clrMap", "sldLayoutIdLst", "transition", "timing", "hf", "txStyles", "extLst"};

// Id ranges of p:sldId and of p:sldMasterId / p:sldLayoutId (one space for both).
inline constexpr unsigned long long first_slide_id = 256;
inline constexpr unsigned long long last_slide_id = 2147483647;
inline constexpr unsigned long long first_master_id = 2147483648ULL;
inline constexpr unsigned long long last_master_id = 4294967295ULL;

} // namespace hapchigi::pml::schema
