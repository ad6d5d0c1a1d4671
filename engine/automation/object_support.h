#pragma once

#include <filesystem>

#include "com/bstr.h"
#include "com/dispatch_object.h"

namespace hapchigi::automation {

// How every object of the model names itself in the failures it reports.
inline constexpr char16_t kSource[] = u"hapchigi";

inline std::filesystem::path path_argument(const com::Arguments& args, std::size_t position) {
    return std::filesystem::path(com::to_utf8(args.string(position)));
}

} // namespace hapchigi::automation
