/*
 * Searches a slide's raw bytes for table style ids and custom show links, without parsing the XML.
 */
#include "engine/pml/slide_scan.h"

namespace hapchigi::pml {

SlideScan scan_slide(std::string_view xml) {
    SlideScan scan;
    constexpr std::string_view tag = "tableStyleId>";
    for (auto at = xml.find(tag); at != std::string_view::npos; at = xml.find(tag, at + 1)) {
        auto start = at + tag.size();
        auto end = xml.find('<', start);
        // A closing tag matches too; when the next tag follows it directly, end equals start and
        // nothing is added.
        if (end != std::string_view::npos && end > start && xml[at - 1] != '/')
            scan.table_style_ids.emplace(xml.substr(start, end - start));
    }
    scan.starts_custom_show = xml.find(custom_show_action) != std::string_view::npos;
    return scan;
}

} // namespace hapchigi::pml
