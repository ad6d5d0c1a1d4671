/*
 * Writes a deck's default text properties into the list styles of its free-standing text, so that
 * each level in use states them itself. The walk in visit() finds shapes with a text body that are
 * no placeholders; write_into() takes the levels their paragraphs use and, for each, has
 * source_level() build the inherited properties and merge_under() fill them in beneath what the
 * list style already says. The nearer value wins throughout: list style, level default, defPPr,
 * built-in size. A separate comparison tells whether two decks' defaults differ.
 */
#include "engine/pml/text_defaults.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/related_parts.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace hapchigi::pml {
namespace {

using opc::local_name;

// Children of a:lvlNpPr (CT_TextParagraphProperties) and of a:defRPr
// (CT_TextCharacterProperties), by their slot in the schema's sequence; anything unknown goes
// with the extensions, last.
using Slots = std::vector<std::vector<std::string_view>>;
// The order matters twice: children are written in it, and names that share a slot exclude each
// other, so an own buNone keeps an inherited buChar out. The slot constants below are indexes into
// these two tables and must change with them.
const Slots paragraph_slots{{"lnSpc"},
                            {"spcBef"},
                            {"spcAft"},
                            {"buClrTx", "buClr"},
                            {"buSzTx", "buSzPct", "buSzPts"},
                            {"buFontTx", "buFont"},
                            {"buNone", "buAutoNum", "buChar", "buBlip"},
                            {"tabLst"},
                            {"defRPr"},
                            {"extLst"}};
const Slots run_slots{{"ln"},
                      {"noFill", "solidFill", "gradFill", "blipFill", "pattFill", "grpFill"},
                      {"effectLst", "effectDag"},
                      {"highlight"},
                      {"uLnTx", "uLn"},
                      {"uFillTx", "uFill"},
                      {"latin"},
                      {"ea"},
                      {"cs"},
                      {"sym"},
                      {"hlinkClick"},
                      {"hlinkMouseOver"},
                      {"rtl"},
                      {"extLst"}};
constexpr std::size_t paragraph_run_slot = 8;
constexpr std::size_t run_fill_slot = 1;
constexpr std::size_t run_first_font_slot = 6; // latin, ea, cs
constexpr std::size_t run_last_font_slot = 8;
constexpr std::size_t run_first_link_slot = 10; // hlinkClick, hlinkMouseOver
constexpr std::size_t run_last_link_slot = 11;

// Among the run slots "ea" gives 7; a name found in no slot gives the last one, 13 there and 9 for
// paragraphs.
std::size_t slot_of(const Slots& slots, std::string_view local) {
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        for (auto name : slots[slot])
            if (name == local)
                return slot;
    }
    return slots.size() - 1;
}

// What the text of a shape with a style reference (p:style/a:fontRef) takes from that
// reference instead of from the defaults: its colour and its fonts.
struct Carried {
    bool fill = true;
    bool fonts = true;
};

// Whether a default brings what goes in `slot`: never extensions, nor links (their ids belong
// to another part).
bool brings(std::size_t slot, bool run, const Carried& carried) {
    // The last slot also takes unknown names, so those are not inherited either. For a run under a
    // style reference, slots 1 and 6 to 8 are held back, while highlight (3), sym (9) and rtl (12)
    // still come through.
    const auto& slots = run ? run_slots : paragraph_slots;
    if (slot == slots.size() - 1)
        return false;
    if (!run)
        return true;
    if (slot == run_fill_slot)
        return carried.fill;
    if (slot >= run_first_font_slot && slot <= run_last_font_slot)
        return carried.fonts;
    return slot < run_first_link_slot || slot > run_last_link_slot;
}

std::string prefix_of(pugi::xml_node node) {
    return opc::prefix_of(node.name());
}

// Names a copied element and its descendants with the prefix the part binds DrawingML to.
void rename(pugi::xml_node node, const std::string& prefix) {
    // The prefix carries its own colon, as in "a:", and may be empty where the part uses a default
    // namespace.
    node.set_name((prefix + std::string(local_name(node.name()))).c_str());
    for (auto child : node.children()) {
        if (child.type() == pugi::node_element)
            rename(child, prefix);
    }
}

// Fills in `over` what it leaves open from `base`, keeping the schema's order of children.
void merge_under(pugi::xml_node over, pugi::xml_node base, bool run, const Carried& carried) {
    // Attributes are merged whatever `carried` says: a size or weight in `base` still reaches text
    // whose colour and fonts come from a style reference.
    for (auto attribute : base.attributes()) {
        if (!over.attribute(attribute.name()))
            over.append_attribute(attribute.name()) = attribute.value();
    }
    const auto& slots = run ? run_slots : paragraph_slots;
    auto slot_in = [&slots](pugi::xml_node node) {
        return slot_of(slots, local_name(node.name()));
    };
    auto prefix = prefix_of(over);
    // Gathered first, because the loop below moves these nodes among the children it would
    // otherwise be walking.
    std::vector<pugi::xml_node> own;
    for (auto child : over.children()) {
        if (child.type() == pugi::node_element)
            own.push_back(child);
    }
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        bool mine = false;
        for (auto node : own) {
            if (slot_in(node) != slot)
                continue;
            mine = true;
            // Moving each own child to the end, slot by slot, leaves the elements in schema order,
            // with inherited ones appended when the turn of their slot comes.
            auto moved = over.append_move(node);
            // Run properties are merged piece by piece, not as a block: an own defRPr with nothing
            // but a fill still gets the inherited size and fonts.
            if (!run && slot == paragraph_run_slot) {
                if (auto inherited = opc::child_element(base, "defRPr"))
                    merge_under(moved, inherited, true, carried);
            }
        }
        if (mine || !brings(slot, run, carried))
            continue;
        for (auto node : base.children()) {
            if (node.type() != pugi::node_element || slot_in(node) != slot)
                continue;
            if (!run && slot == paragraph_run_slot) {
                // Built by merging into an empty element; a plain copy would also bring the links,
                // extensions, colour and fonts that brings() holds back.
                auto properties = over.append_child((prefix + "defRPr").c_str());
                merge_under(properties, node, true, carried);
            } else {
                rename(over.append_copy(node), prefix);
            }
        }
    }
}

// The properties a level of the source's defaults gives its text: the level, then the
// default paragraph properties, then the built-in size.
pugi::xml_node source_level(pugi::xml_document& scratch, pugi::xml_node defaults, int level) {
    // The returned node lives in `scratch`, which must outlast it. The level's own children are
    // copied whole, links and extensions included; those are left behind later, when write_into()
    // merges the result into a list style. If the level has no size but the defRPr of defPPr says
    // sz="1400", that is in place before the built-in 1800 is tried, so 1400 stays; with neither,
    // 1800 is added.
    auto name = "lvl" + std::to_string(level) + "pPr";
    auto node = scratch.append_child(("a:" + name).c_str());
    if (auto own = opc::child_element(defaults, name)) {
        for (auto attribute : own.attributes())
            node.append_attribute(attribute.name()) = attribute.value();
        for (auto child : own.children()) {
            if (child.type() == pugi::node_element)
                rename(node.append_copy(child), "a:");
        }
    }
    Carried everything;
    if (auto general = opc::child_element(defaults, "defPPr"))
        merge_under(node, general, false, everything);
    pugi::xml_document builtin;
    builtin.load_string("<a:lvl><a:defRPr sz=\"1800\"/></a:lvl>");
    merge_under(node, builtin.first_child(), false, everything);
    return node;
}

bool is_placeholder(pugi::xml_node shape) {
    auto properties = opc::child_element(shape, "nvSpPr");
    return opc::child_element(opc::child_element(properties, "nvPr"), "ph");
}

// Levels (1 to 9) the paragraphs of a text body use.
std::set<int> levels_used(pugi::xml_node body) {
    std::set<int> levels;
    for (auto paragraph : body.children()) {
        if (local_name(paragraph.name()) != "p")
            continue;
        // The attribute counts from 0 and the element names from 1: a missing lvl gives level 1,
        // lvl="2" gives 3, and lvl="12" is clamped to 8 and gives 9.
        auto level = opc::child_element(paragraph, "pPr").attribute("lvl").as_int(0);
        levels.insert(std::clamp(level, 0, 8) + 1);
    }
    return levels;
}

void write_into(pugi::xml_node body, pugi::xml_node defaults, const Carried& carried) {
    auto prefix = prefix_of(opc::child_element(body, "bodyPr"));
    if (prefix.empty())
        prefix = prefix_of(body.first_child());
    auto list = opc::child_element(body, "lstStyle");
    if (!list) {
        // The schema places lstStyle directly after bodyPr and before the paragraphs, so it cannot
        // simply be appended.
        auto properties = opc::child_element(body, "bodyPr");
        list = properties ? body.insert_child_after((prefix + "lstStyle").c_str(), properties)
                          : body.prepend_child((prefix + "lstStyle").c_str());
    }
    for (int level : levels_used(body)) {
        pugi::xml_document scratch;
        auto inherited = source_level(scratch, defaults, level);
        auto name = "lvl" + std::to_string(level) + "pPr";
        auto own = opc::child_element(list, name);
        if (!own) {
            // After the levels below it and defPPr, before the levels above it and extLst.
            pugi::xml_node before;
            for (auto child : list.children()) {
                auto local = local_name(child.name());
                if (child.type() != pugi::node_element || local == "defPPr")
                    continue;
                // Comparing the names as text works because levels have a single digit: for
                // lvl2pPr in a list of lvl1pPr and lvl3pPr, the search stops at lvl3pPr.
                if (local == "extLst" || (local.starts_with("lvl") && local > name)) {
                    before = child;
                    break;
                }
            }
            own = before ? list.insert_child_before((prefix + name).c_str(), before)
                         : list.append_child((prefix + name).c_str());
        }
        merge_under(own, inherited, false, carried);
    }
}

void visit(pugi::xml_node node, pugi::xml_node defaults, bool& changed) {
    for (auto child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // Shapes are matched by local name at any depth, so those inside groups are found too; the
        // subtree of a shape itself is not searched further.
        auto local = local_name(child.name());
        if (local == "sp") {
            auto body = opc::child_element(child, "txBody");
            if (body && !is_placeholder(child)) {
                auto style = opc::child_element(child, "style");
                // With a font reference, neither colour nor fonts are written: a list style would
                // override the reference and change how the text looks.
                bool referenced = opc::child_element(style, "fontRef");
                write_into(body, defaults, {.fill = !referenced, .fonts = !referenced});
                changed = true;
            }
            continue;
        }
        visit(child, defaults, changed);
    }
}

// Whether the two would be written as the same text, told without writing them: an insertion
// compares the output's defaults with each input's.
bool same_markup(pugi::xml_node ours, pugi::xml_node theirs) {
    if (!ours || !theirs)
        return !ours && !theirs;
    if (ours.type() != theirs.type() || std::strcmp(ours.name(), theirs.name()) != 0 ||
        std::strcmp(ours.value(), theirs.value()) != 0)
        return false;
    // Attributes are compared pairwise in document order, so the same ones in another order count
    // as a difference.
    auto our_attribute = ours.first_attribute();
    auto their_attribute = theirs.first_attribute();
    for (; our_attribute && their_attribute; our_attribute = our_attribute.next_attribute(),
                                             their_attribute = their_attribute.next_attribute()) {
        if (std::strcmp(our_attribute.name(), their_attribute.name()) != 0 ||
            std::strcmp(our_attribute.value(), their_attribute.value()) != 0)
            return false;
    }
    if (our_attribute || their_attribute)
        return false;
    auto our_child = ours.first_child();
    auto their_child = theirs.first_child();
    for (; our_child && their_child;
         our_child = our_child.next_sibling(), their_child = their_child.next_sibling()) {
        if (!same_markup(our_child, their_child))
            return false;
    }
    return !our_child && !their_child;
}

} // namespace

std::optional<std::string> write_text_defaults(std::string_view part_xml, pugi::xml_node defaults) {
    pugi::xml_document document;
    // XML that does not parse gives the same empty result as a part with no text to change.
    if (!opc::parse_xml(document, part_xml))
        return std::nullopt;
    bool changed = false;
    visit(document.document_element(), defaults, changed);
    if (!changed)
        return std::nullopt;
    return opc::write_xml(document);
}

bool text_defaults_differ(pugi::xml_node ours, pugi::xml_node theirs) {
    return !same_markup(ours, theirs);
}

} // namespace hapchigi::pml
