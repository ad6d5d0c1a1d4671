#pragma once

#include "engine/opc/source_package.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hapchigi::pml {

// Strict Open XML names the elements and relationships of the format under other URIs. A Strict
// package is read through a transitional copy: a temporary package, already unlinked, whose XML
// parts are translated and whose other parts are copied as their compressed bytes. Any other
// package is returned as it is.
std::unique_ptr<opc::SourcePackage>
transitional_if_strict(std::unique_ptr<opc::SourcePackage> package);

// The transitional URI for a Strict one; other URIs unchanged.
std::string transitional_uri(std::string_view uri);

// A part's XML with Strict URIs translated; empty when it holds none.
std::optional<std::string> translate_strict_xml(std::string_view xml);

} // namespace hapchigi::pml
