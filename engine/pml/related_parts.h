#pragma once

#include "engine/opc/xml_text.h"

#include "engine/pml/document.h"

#include <pugixml.hpp>

#include <filesystem>
#include <optional>
#include <string_view>

namespace hapchigi::pml {

// The internal part `from` points at with a relationship of `type`, when there is one.
std::optional<opc::PartName> linked_part(const PackageView& package, const opc::PartName& from,
                                         std::string_view type);
// The same, reading the model's relationships without copying them.
std::optional<opc::PartName> linked_part(PackageModel& model, const opc::PartName& from,
                                         std::string_view type);

// Parses a part, throwing the package layer's "damaged" error naming `file` when it is not XML.
void parse_part(pugi::xml_document& document, const PackageView& package, const opc::PartName& part,
                const std::filesystem::path& file);

// The presentation-wide part of `type` (comment authors, table styles...), made from
// `empty_xml` under a free name like `like` when the presentation has none yet.
opc::PartName presentation_part(Document& document, std::string_view type,
                                const opc::PartName& like, const std::string& content_type,
                                std::string_view empty_xml);

} // namespace hapchigi::pml
