#pragma once

#include "com/guid.h"

namespace hapchigi::automation {

inline constexpr char16_t kProgId[] = u"PowerPoint.Application";
inline constexpr CLSID application_clsid{
    0x91493441, 0x5A91, 0x11CF, {0x87, 0x00, 0x00, 0xAA, 0x00, 0x60, 0x26, 0x3B}};

// Makes the object model creatable by its programmatic id. The program calls it once
// at start-up; tests call it after resetting the registry.
void register_server();

} // namespace hapchigi::automation
