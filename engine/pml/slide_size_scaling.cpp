/*
 * Resizes imported slide parts by walking their parsed XML and multiplying lengths and font sizes
 * by one uniform factor. fit_imported_parts reads both presentations' slide sizes, has fit work
 * out the scale and centring offset, and goes through the parts the insertion added. It first
 * writes out inherited text defaults where needed, then has scale_part_xml scale the result
 * through Scaler. A part goes back into the model only when its XML changed.
 */
#include "engine/pml/slide_size_scaling.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/related_parts.h"
#include "engine/pml/text_defaults.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace hapchigi::pml {
namespace {

using opc::local_name;

// Parts whose text and lines scale with the slide but that are placed relative to their frame.
constexpr std::array<std::string_view, 4> framed_types{
    schema::content_type::diagram_drawing,
    schema::content_type::chart,
    schema::content_type::chart_ex,
    schema::content_type::chart_shapes,
};

// Attributes holding a length or a size, by the element that carries them.
struct ScaledAttribute {
    std::string_view element; // local name; empty for any element
    std::string_view attribute;
    // Limits the scaled value is clamped to, in the attribute's own unit: a sz of 150 at scale 0.5
    // gives 75 and is raised to 100.
    long long minimum;
    long long maximum;
};
constexpr long long any = 1LL << 40;
constexpr std::array<ScaledAttribute, 16> scaled_attributes{{
    {"rPr", "sz", 100, 400000},
    {"defRPr", "sz", 100, 400000},
    {"endParaRPr", "sz", 100, 400000},
    {"spcPts", "val", 0, 158400},
    {"gridCol", "w", 0, any},
    {"tr", "h", 0, any},
    {"bodyPr", "lIns", 0, any},
    {"bodyPr", "tIns", 0, any},
    {"bodyPr", "rIns", 0, any},
    {"bodyPr", "bIns", 0, any},
    {"ln", "w", 0, 20116800},
    {"", "marL", 0, 51206400},
    {"", "marR", 0, 51206400},
    {"", "indent", -51206400, 51206400},
    {"", "defTabSz", 0, any},
    {"tab", "pos", -any, any},
}};

// Takes the text only if all of it is one whole number. An absent attribute, an empty value or one
// with a unit, such as 12pt, gives nothing, and so is neither scaled nor used as a slide size.
std::optional<long long> integer(const pugi::xml_attribute& attribute) {
    std::string_view text = attribute.value();
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Returns whether the value changed, so that unchanged parts need not be written. The shift is
// added after scaling and before clamping: 1000 at 0.5 with a shift of 200 gives 700.
bool scale_attribute(pugi::xml_attribute attribute, double factor, long long shift = 0,
                     long long minimum = -any, long long maximum = any) {
    auto value = attribute ? integer(attribute) : std::nullopt;
    if (!value)
        return false;
    auto scaled =
        std::clamp(std::llround(static_cast<double>(*value) * factor) + shift, minimum, maximum);
    if (scaled == *value)
        return false;
    attribute.set_value(scaled);
    return true;
}

// Whether the shape owning this transform sits directly in the shape tree, not in a group.
bool at_top(pugi::xml_node transform) {
    // A graphic frame holds its transform directly; other shapes hold it in a properties element,
    // so their owner is one level further up.
    auto owner = local_name(transform.parent().name()) == "graphicFrame"
                     ? transform.parent()
                     : transform.parent().parent();
    // The walk starts above the owner, so the shape tree's own group transform finds no spTree and
    // is not shifted.
    for (auto node = owner.parent(); node; node = node.parent()) {
        auto local = local_name(node.name());
        if (local == "spTree")
            return true;
        if (local == "grpSp")
            return false;
    }
    return false;
}

class Scaler {
public:
    Scaler(const Fit& fit, bool centre) : fit_(fit), centre_(centre) {}

    bool visit(pugi::xml_node node) {
        auto local = local_name(node.name());
        auto parent = local_name(node.parent().name());
        bool changed = false;
        if (parent == "xfrm" || parent == "txXfrm") {
            // Only the offset of a top shape takes the centring shift. Members of a group are
            // placed in its child space, which moves with the group; shifting them as well would
            // move them twice.
            bool shifted = centre_ && local == "off" && at_top(node.parent());
            if (local == "off" || local == "chOff") {
                changed |= scale_attribute(node.attribute("x"), fit_.scale, shifted ? fit_.x : 0);
                changed |= scale_attribute(node.attribute("y"), fit_.scale, shifted ? fit_.y : 0);
            } else if (local == "ext" || local == "chExt") {
                changed |= scale_attribute(node.attribute("cx"), fit_.scale, 0, 0);
                changed |= scale_attribute(node.attribute("cy"), fit_.scale, 0, 0);
            }
        }
        for (const auto& rule : scaled_attributes) {
            if (!rule.element.empty() && rule.element != local)
                continue;
            changed |= scale_attribute(node.attribute(rule.attribute.data()), fit_.scale, 0,
                                       rule.minimum, rule.maximum);
        }
        for (auto child : node.children()) {
            if (child.type() == pugi::node_element)
                changed |= visit(child);
        }
        return changed;
    }

private:
    Fit fit_;
    bool centre_;
};

} // namespace

std::optional<SlideSize> slide_size(pugi::xml_node presentation) {
    auto size = opc::child_element(presentation, "sldSz");
    auto width = integer(size.attribute("cx"));
    auto height = integer(size.attribute("cy"));
    // A zero or negative size counts as none, as fit divides by the source's width and height.
    if (!width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return SlideSize{*width, *height};
}

// The smaller ratio wins so that neither side overflows, and the leftover is halved. From 12192000
// by 6858000 into 9144000 by 6858000 the scale is min(0.75, 1) = 0.75, x is 0 and y is (6858000 -
// 5143500) / 2 = 857250.
Fit fit(const SlideSize& from, const SlideSize& to) {
    double scale = std::min(static_cast<double>(to.width) / static_cast<double>(from.width),
                            static_cast<double>(to.height) / static_cast<double>(from.height));
    return {
        scale,
        std::llround((static_cast<double>(to.width) - static_cast<double>(from.width) * scale) / 2),
        std::llround((static_cast<double>(to.height) - static_cast<double>(from.height) * scale) /
                     2)};
}

std::optional<std::string> scale_part_xml(std::string_view xml, const Fit& fit, bool centre) {
    pugi::xml_document document;
    if (!opc::parse_xml(document, xml) || !Scaler(fit, centre).visit(document.document_element()))
        return std::nullopt;
    return opc::write_xml(document);
}

void fit_imported_parts(Document& destination, const opc::PendingChanges& insertion,
                        const pugi::xml_document& theirs) {
    auto ours = destination.model.edit_xml(destination.presentation).root();
    auto from = slide_size(theirs.document_element());
    auto to = slide_size(ours);
    bool scaled = from && to && *from != *to;
    auto defaults = opc::child_element(theirs.document_element(), "defaultTextStyle");
    // Scaling carries the defaults over even when both presentations agree on them: sizes a part
    // only inherits are not in its XML, where the scaler could reach them.
    bool carried =
        scaled || text_defaults_differ(opc::child_element(ours, "defaultTextStyle"), defaults);
    if (!carried)
        return;
    auto how = scaled ? fit(*from, *to) : Fit{};
    auto& model = destination.model;
    for (const auto& part : insertion.added_names()) {
        auto type = model.content_type(part).value_or("");
        bool centre = type == schema::content_type::slide ||
                      type == schema::content_type::slide_layout ||
                      type == schema::content_type::slide_master;
        bool framed =
            std::find(framed_types.begin(), framed_types.end(), type) != framed_types.end();
        if (!centre && !(scaled && framed))
            continue;
        auto xml = model.read(part);
        bool changed = false;
        // Defaults go in before scaling, so the font sizes they add are scaled with the rest of
        // the part.
        if (centre) {
            if (auto written = write_text_defaults(xml, defaults)) {
                xml = std::move(*written);
                changed = true;
            }
        }
        if (scaled) {
            if (auto fitted = scale_part_xml(xml, how, centre)) {
                xml = std::move(*fitted);
                changed = true;
            }
        }
        if (changed)
            model.put(part, std::move(xml));
    }
}

} // namespace hapchigi::pml
