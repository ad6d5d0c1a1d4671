/*
 * Turns a strict OOXML package into a transitional one by rewriting the namespace and relationship
 * addresses in its XML. transitional_if_strict decides from the package's root relationships, then
 * writes a translated copy to a temporary file and opens that in place of the input.
 * transitional_uri maps a single address; translate applies it across a tree.
 */
#include "engine/pml/strict_namespaces.h"

#include "engine/files/temporary_file.h"
#include "engine/opc/content_types.h"
#include "engine/opc/error.h"
#include "engine/opc/package_writer.h"
#include "engine/opc/relationships.h"
#include "engine/opc/relationships_cache.h"
#include "engine/opc/xml_text.h"
#include "engine/pml/error.h"
#include "engine/pml/schema.h"

#include <array>
#include <utility>

namespace hapchigi::pml {
namespace {

constexpr std::string_view strict_base = "http://purl.oclc.org/ooxml/";
constexpr std::string_view transitional_base = "http://schemas.openxmlformats.org/";
// Package-level relationships (thumbnail, core properties) belong to OPC in transitional files.
constexpr std::string_view strict_metadata = "officeDocument/relationships/metadata/";
constexpr std::string_view transitional_metadata =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/";

// The few names that differ beyond the area/2006/name pattern.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> renamed{{
    {"extendedProperties", "extended-properties"},
    {"customProperties", "custom-properties"},
}};

// Only the root relationships decide; a package without them, or whose root relationships yield
// nothing when read, counts as not strict and passes through untouched.
bool is_strict(const opc::SourcePackage& package) {
    const auto* rels = package.find(opc::PartName("/_rels/.rels"));
    if (!rels)
        return false;
    auto relationships = opc::RelationshipsCache::shared().read(package, *rels);
    return relationships && relationships->has_type(schema::rel::strict_office_document);
}

// pugixml presents namespace declarations as attributes, so changing attribute values alone
// rebinds the prefixes; element names and text stay as they are.
bool translate(pugi::xml_node node) {
    bool changed = false;
    for (auto attribute : node.attributes()) {
        std::string_view value = attribute.value();
        if (value.starts_with(strict_base)) {
            attribute.set_value(transitional_uri(value).c_str());
            changed = true;
        }
    }
    for (auto child : node.children()) {
        if (child.type() == pugi::node_element && translate(child))
            changed = true;
    }
    return changed;
}

} // namespace

std::string transitional_uri(std::string_view uri) {
    if (!uri.starts_with(strict_base))
        return std::string(uri);
    auto rest = uri.substr(strict_base.size());
    // Checked before the general pattern, which would otherwise place these under
    // officeDocument/2006.
    if (rest.starts_with(strict_metadata))
        return std::string(transitional_metadata) +
               std::string(rest.substr(strict_metadata.size()));
    // The first segment is the area: officeDocument/extendedProperties splits into officeDocument
    // and extendedProperties and ends as officeDocument/2006/extended-properties. Without a slash
    // there is no area and the address stays unchanged.
    auto slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::string(uri);
    std::string tail(rest.substr(slash + 1));
    for (const auto& [strict, transitional] : renamed) {
        if (tail.ends_with(strict))
            tail.replace(tail.size() - strict.size(), strict.size(), transitional);
    }
    return std::string(transitional_base) + std::string(rest.substr(0, slash)) + "/2006/" + tail;
}

// Empty both when the XML does not parse and when nothing in it was strict; either way the caller
// copies the entry as it stands.
std::optional<std::string> translate_strict_xml(std::string_view xml) {
    pugi::xml_document document;
    if (!opc::parse_xml(document, xml) || !translate(document.document_element()))
        return std::nullopt;
    return opc::write_xml(document);
}

std::unique_ptr<opc::SourcePackage>
transitional_if_strict(std::unique_ptr<opc::SourcePackage> package) {
    if (!is_strict(*package))
        return package;
    // Removed however the translation ends; the opened package reads on through its descriptor.
    files::TemporaryFile temporary("hapchigi-strict-", ".pptx");
    temporary.close_descriptor();
    {
        // The block ends the writer's life before the finished file is opened for reading.
        opc::PackageWriter writer(files::SaveTarget{temporary.path()});
        for (const auto& entry : package->entries()) {
            auto translated = opc::is_xml_part(entry.name, {})
                                  ? translate_strict_xml(package->read(entry))
                                  : std::nullopt;
            if (translated)
                writer.add_bytes(entry.name, std::move(*translated));
            else
                writer.add_copy(entry.name, *package, entry);
        }
        writer.commit();
    }
    auto translated = std::make_unique<opc::SourcePackage>(temporary.path());
    // Carries the input's own name over to the package opened from the temporary path.
    translated->set_display_name(package->display_name());
    return translated;
}

} // namespace hapchigi::pml
