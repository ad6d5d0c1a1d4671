#pragma once

#include "engine/pml/document.h"

#include <string>
#include <string_view>

namespace hapchigi::pml {

// The presentation-wide part of `type` (comment authors, table styles...), made from
// `empty_xml` under a free name like `like` when the presentation has none yet.
opc::PartName presentation_part(Document& document, std::string_view type,
                                const opc::PartName& like, const std::string& content_type,
                                std::string_view empty_xml);

} // namespace hapchigi::pml
