#pragma once

#include "engine/opc/xml_soundness.h"
#include "engine/pml/document.h"
#include "engine/pml/outline.h"

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hapchigi::pml {

// What docProps/app.xml says of one slide.
struct SlideSummary {
    std::string title;
    bool hidden = false;
};

// Learns what docProps/app.xml says of a slide from its XML as the save checks it, so that no
// slide is read again for it. The title is the text of the slide's first title placeholder
// that has any, its paragraphs joined by spaces.
class SlideSummariser : public opc::XmlListener {
public:
    void begin() override;
    void start_element(std::string_view name, const char* const* attributes) override;
    void end_element() override;
    void text(std::string_view characters) override;
    void heard_as(const opc::XmlListener& heard) override;
    // Once the slide has been heard, and once only; a slide without a title gets the office
    // suite's name for it.
    SlideSummary take_summary();

private:
    // One for each slide of a save, and small: depths of the elements being read, 0 outside
    // them: the shape (a placeholder's properties and the placeholder within them, a paragraph
    // and a run's text within it).
    std::uint32_t depth_ = 0;
    std::uint32_t shape_ = 0;
    std::uint32_t properties_ = 0;
    std::uint32_t placeholder_ = 0;
    std::uint32_t paragraph_ = 0;
    std::uint32_t run_text_ = 0;
    bool hidden_ = false;
    bool title_shape_ = false;
    bool found_ = false; // text_ is the title; no more shapes are read
    std::string text_;
};

// Learns a theme's name from its XML as the save checks it: thousands of masters, each on a
// theme of its own, then cost no reading or parsing of their themes.
class ThemeNamer : public opc::XmlListener {
public:
    void begin() override;
    void start_element(std::string_view name, const char* const* attributes) override;
    void end_element() override {}
    void text(std::string_view) override {}
    void heard_as(const opc::XmlListener& heard) override;
    // The name, once the theme has been heard.
    const std::optional<std::string>& name() const noexcept { return name_; }

private:
    bool started_ = false;
    std::optional<std::string> name_;
};

// The name of the theme of `master`, read from the theme itself.
std::string theme_name(const opc::PackageView& package, const opc::PartName& master);

// docProps/app.xml names the document's parts by group: HeadingPairs gives each group's name
// and size, TitlesOfParts the names. They are rebuilt from the presentation as it now is: the
// names of the themes of its masters, then the titles of its slides in their order.
void write_title_lists(pugi::xml_node properties, std::vector<std::string> theme_names,
                       std::vector<std::string> slide_titles);

} // namespace hapchigi::pml
