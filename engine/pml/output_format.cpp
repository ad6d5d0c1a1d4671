#include "engine/pml/output_format.h"

#include "engine/opc/part_name.h"
#include "engine/pml/schema.h"

#include <array>
#include <utility>

namespace hapchigi::pml {

OutputFormat output_format(const std::filesystem::path& file) {
    using namespace schema::content_type;
    static constexpr std::array<std::pair<std::string_view, OutputFormat>, 6> formats{{
        {".pptx", {pptx_main, false}},
        {".pptm", {pptm_main, true}},
        {".ppsx", {ppsx_main, false}},
        {".ppsm", {ppsm_main, true}},
        {".potx", {potx_main, false}},
        {".potm", {potm_main, true}},
    }};
    auto extension = opc::lower_ascii(file.extension().string());
    for (const auto& [known, format] : formats) {
        if (extension == known) return format;
    }
    return formats.front().second;
}

}  // namespace hapchigi::pml
