#pragma once

#include <string_view>

// Names the package format fixes: namespaces, the content type of relationships, the content
// types part. What a presentation's parts are called belongs to the layer above (pml/schema.h).
namespace hapchigi::opc::schema {

inline constexpr std::string_view content_types_ns =
    "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr std::string_view package_relationships_ns =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view content_types_part = "/[Content_Types].xml";
// The namespace of the r:id attributes by which a part names its relationships.
inline constexpr std::string_view rel_ns =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

namespace content_type {
inline constexpr std::string_view relationships =
    "application/vnd.openxmlformats-package.relationships+xml";
} // namespace content_type

} // namespace hapchigi::opc::schema
