#include "engine/pml/text_defaults.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/related_parts.h"

#include <array>
#include <set>
#include <sstream>
#include <vector>

namespace hapchigi::pml {
namespace {

using opc::local_name;

// Children of a:lvlNpPr (CT_TextParagraphProperties) and of a:defRPr
// (CT_TextCharacterProperties), by their place in the schema's sequence.
constexpr int paragraph_run_slot = 8;
constexpr int paragraph_extensions_slot = 9;
int paragraph_slot(std::string_view local) {
    static const std::array<std::vector<std::string_view>, 10> slots{{
        {"lnSpc"},
        {"spcBef"},
        {"spcAft"},
        {"buClrTx", "buClr"},
        {"buSzTx", "buSzPct", "buSzPts"},
        {"buFontTx", "buFont"},
        {"buNone", "buAutoNum", "buChar", "buBlip"},
        {"tabLst"},
        {"defRPr"},
        {"extLst"},
    }};
    for (int slot = 0; slot < static_cast<int>(slots.size()); ++slot) {
        for (auto name : slots[static_cast<std::size_t>(slot)])
            if (name == local) return slot;
    }
    return paragraph_extensions_slot;
}

constexpr int run_fill_slot = 1;
constexpr int run_font_slots[] = {6, 7, 8};  // latin, ea, cs
int run_slot(std::string_view local) {
    static const std::array<std::vector<std::string_view>, 14> slots{{
        {"ln"},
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
        {"extLst"},
    }};
    for (int slot = 0; slot < static_cast<int>(slots.size()); ++slot) {
        for (auto name : slots[static_cast<std::size_t>(slot)])
            if (name == local) return slot;
    }
    return 13;
}

// What the text of a shape with a style reference (p:style/a:fontRef) takes from that
// reference instead of from the defaults: its colour and its fonts.
struct Carried {
    bool fill = true;
    bool fonts = true;
};

// Whether a default brings what goes in `slot`: never extensions, nor links (their ids belong
// to another part).
bool brings(int slot, bool run, const Carried& carried) {
    if (!run) return slot != paragraph_extensions_slot;
    if (slot == run_fill_slot) return carried.fill;
    if (slot >= run_font_slots[0] && slot <= run_font_slots[2]) return carried.fonts;
    return slot < 10 || slot == 12;
}

std::string prefix_of(pugi::xml_node node) {
    std::string_view name = node.name();
    auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

// Names a copied element and its descendants with the prefix the part binds DrawingML to.
void rename(pugi::xml_node node, const std::string& prefix) {
    node.set_name((prefix + std::string(local_name(node.name()))).c_str());
    for (auto child : node.children()) {
        if (child.type() == pugi::node_element) rename(child, prefix);
    }
}

// Fills in `over` what it leaves open from `base`, keeping the schema's order of children.
void merge_under(pugi::xml_node over, pugi::xml_node base, bool run, const Carried& carried) {
    for (auto attribute : base.attributes()) {
        if (!over.attribute(attribute.name()))
            over.append_attribute(attribute.name()) = attribute.value();
    }
    auto slot_of = [run](pugi::xml_node node) {
        auto local = local_name(node.name());
        return run ? run_slot(local) : paragraph_slot(local);
    };
    auto prefix = prefix_of(over);
    std::vector<pugi::xml_node> own;
    for (auto child : over.children()) {
        if (child.type() == pugi::node_element) own.push_back(child);
    }
    int slots = run ? 14 : 10;
    for (int slot = 0; slot < slots; ++slot) {
        bool mine = false;
        for (auto node : own) {
            if (slot_of(node) != slot) continue;
            mine = true;
            auto moved = over.append_move(node);
            if (!run && slot == paragraph_run_slot) {
                if (auto inherited = child_element(base, "defRPr"))
                    merge_under(moved, inherited, true, carried);
            }
        }
        if (mine || !brings(slot, run, carried)) continue;
        for (auto node : base.children()) {
            if (node.type() != pugi::node_element || slot_of(node) != slot) continue;
            if (!run && slot == paragraph_run_slot) {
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
    auto name = "lvl" + std::to_string(level) + "pPr";
    auto node = scratch.append_child(("a:" + name).c_str());
    if (auto own = child_element(defaults, name)) {
        for (auto attribute : own.attributes())
            node.append_attribute(attribute.name()) = attribute.value();
        for (auto child : own.children()) {
            if (child.type() == pugi::node_element) rename(node.append_copy(child), "a:");
        }
    }
    Carried everything;
    if (auto general = child_element(defaults, "defPPr")) merge_under(node, general, false, everything);
    pugi::xml_document builtin;
    builtin.load_string("<a:lvl><a:defRPr sz=\"1800\"/></a:lvl>");
    merge_under(node, builtin.first_child(), false, everything);
    return node;
}

bool is_placeholder(pugi::xml_node shape) {
    auto properties = child_element(shape, "nvSpPr");
    return child_element(child_element(properties, "nvPr"), "ph");
}

// Levels (1 to 9) the paragraphs of a text body use.
std::set<int> levels_used(pugi::xml_node body) {
    std::set<int> levels;
    for (auto paragraph : body.children()) {
        if (local_name(paragraph.name()) != "p") continue;
        auto level = child_element(paragraph, "pPr").attribute("lvl").as_int(0);
        levels.insert(std::clamp(level, 0, 8) + 1);
    }
    return levels;
}

void write_into(pugi::xml_node body, pugi::xml_node defaults, const Carried& carried) {
    auto prefix = prefix_of(child_element(body, "bodyPr"));
    if (prefix.empty()) prefix = prefix_of(body.first_child());
    auto list = child_element(body, "lstStyle");
    if (!list) {
        auto properties = child_element(body, "bodyPr");
        list = properties ? body.insert_child_after((prefix + "lstStyle").c_str(), properties)
                          : body.prepend_child((prefix + "lstStyle").c_str());
    }
    for (int level : levels_used(body)) {
        pugi::xml_document scratch;
        auto inherited = source_level(scratch, defaults, level);
        auto name = "lvl" + std::to_string(level) + "pPr";
        auto own = child_element(list, name);
        if (!own) {
            // After the levels below it and defPPr, before the levels above it and extLst.
            pugi::xml_node before;
            for (auto child : list.children()) {
                auto local = local_name(child.name());
                if (child.type() != pugi::node_element || local == "defPPr") continue;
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
        if (child.type() != pugi::node_element) continue;
        auto local = local_name(child.name());
        if (local == "sp") {
            auto body = child_element(child, "txBody");
            if (body && !is_placeholder(child)) {
                auto style = child_element(child, "style");
                bool referenced = child_element(style, "fontRef");
                write_into(body, defaults, {.fill = !referenced, .fonts = !referenced});
                changed = true;
            }
            continue;
        }
        visit(child, defaults, changed);
    }
}

std::string canonical(pugi::xml_node node) {
    if (!node) return {};
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

}  // namespace

std::optional<std::string> write_text_defaults(std::string_view part_xml, pugi::xml_node defaults) {
    pugi::xml_document document;
    if (!opc::parse_xml(document, part_xml)) return std::nullopt;
    bool changed = false;
    visit(document.document_element(), defaults, changed);
    if (!changed) return std::nullopt;
    return opc::write_xml(document);
}

bool text_defaults_differ(pugi::xml_node ours, pugi::xml_node theirs) {
    return canonical(ours) != canonical(theirs);
}

}  // namespace hapchigi::pml
