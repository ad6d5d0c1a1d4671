#pragma once

#include "engine/opc/package_view.h"
#include "engine/pml/presentation_xml.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace hapchigi::pml {

// The presentation part of a package and the parts its lists name, in list order.
struct Outline {
    opc::PartName presentation{"/ppt/presentation.xml"};
    std::vector<opc::PartName> slides; // each once, where the list first names it
    // Positions in the presentation's list of slides naming a slide named before, which office
    // suites list once.
    std::vector<std::size_t> repeated_slides;
    std::vector<opc::PartName> masters;
    std::optional<opc::PartName> notes_master;
    // The presentation part as read, for what else an insertion looks up in it.
    std::shared_ptr<const pugi::xml_document> presentation_xml;
};

// Throws pml::Error naming `file` when the package holds no readable presentation.
Outline read_outline(const opc::PackageView& package, const std::filesystem::path& file);

// The presentation part's XML; throws pml::Error naming `file` when it is not well-formed.
PresentationXml read_presentation_xml(const opc::PackageView& package, const opc::PartName& part,
                                      const std::filesystem::path& file);

bool is_presentation_content_type(std::string_view type);

} // namespace hapchigi::pml
