#pragma once

#include "engine/opc/package.h"
#include "engine/opc/package_writer.h"
#include "engine/pml/app_titles.h"
#include "engine/pml/document.h"

#include <pugixml.hpp>

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hapchigi::pml {

// docProps/app.xml brought in line with the slides as a save writes them: slide, notes and
// hidden-slide counts, and the lists of theme and slide titles. What it says of each slide and
// theme is learnt from the check of its XML on its way out (watch()), so none is read for it;
// the part itself is written last (write()).
class AppProperties {
public:
    explicit AppProperties(const Document& document);
    AppProperties(const AppProperties&) = delete;
    AppProperties& operator=(const AppProperties&) = delete;

    // For Package::write: nothing held back when the package has no app.xml that can be read,
    // which is then written as it is.
    opc::PartWatch watch();
    // Once the writer's copies are finished.
    void write(opc::PackageWriter& writer);

private:
    struct Slide {
        SlideSummariser summariser;
        std::optional<bool> has_notes; // as the save found its relationships
        const opc::PartName* name = nullptr;
    };
    opc::XmlListener* listener(const opc::PartName& part, const opc::Relationships* relationships);

    // Held through the save, which may be of thousands of slides: what is kept for each is
    // little, its name in the package's own list of names, which stays as it is meanwhile.
    const Document& document_;
    std::optional<opc::PartName> part_;
    pugi::xml_document xml_;
    std::vector<opc::PartName> masters_;
    // The theme of each master, and its name as the save's check hears it, by the theme's name.
    std::vector<std::optional<opc::PartName>> themes_;
    opc::PartNameRefMap<ThemeNamer> theme_namers_;
    std::vector<Slide> slides_; // in the presentation's order
    opc::PartNameRefMap<std::size_t> slide_index_;
};

} // namespace hapchigi::pml
