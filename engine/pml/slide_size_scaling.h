#pragma once

#include "engine/pml/document.h"

#include <optional>

namespace hapchigi::pml {

// Width and height of the slides (p:sldSz), in EMU.
struct SlideSize {
    long long width = 0;
    long long height = 0;
    bool operator==(const SlideSize&) const = default;
};

// The size p:presentation `presentation` gives its slides.
std::optional<SlideSize> slide_size(pugi::xml_node presentation);

// Uniform scale and centring offset that fit a slide of one size into another.
struct Fit {
    double scale = 1;
    long long x = 0;
    long long y = 0;
};
Fit fit(const SlideSize& from, const SlideSize& to);

// Scales one slide, layout or master (or, with `centre` false, a part placed relative to its
// frame, such as a diagram's drawing): positions and extents, child offsets and extents, font
// sizes, spacing, insets, indents, line widths, table column widths and row heights; shapes
// at the top of the shape tree also move by the centring offset. Empty when nothing changed.
std::optional<std::string> scale_part_xml(std::string_view xml, const Fit& fit, bool centre);

// Slides of a size other than the destination's are scaled to fit it, keeping proportions
// and centred; so are the layouts, masters, diagram drawings and charts that came with them
// (the parts the import added to `destination`, as `insertion` tells). Text of the added slides,
// layouts and masters that inherits from the source presentation's default text style gets those
// defaults written out (see write_text_defaults) when they differ from the destination's or the
// slides scale. `source_presentation`: the source's presentation part, parsed.
void fit_imported_parts(Document& destination, const opc::PendingChanges& insertion,
                        const pugi::xml_document& source_presentation);

} // namespace hapchigi::pml
