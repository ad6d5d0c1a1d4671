#include "engine/pml/master_xml.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/presentation_xml.h"
#include "engine/pml/related_parts.h"
#include "engine/pml/schema.h"

#include <unordered_set>

namespace hapchigi::pml {
using opc::number;
namespace {

pugi::xml_node layout_list(const pugi::xml_document& document) {
    return opc::child_element(document.document_element(), "sldLayoutIdLst");
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the value of the unprefixed attribute `id` stands in the start tag of `element`, as
// written in `bytes`, the document `element` was parsed from; none when the bytes do not hold
// that value as it was read (entities in it, or bytes the parser had to convert).
std::optional<opc::ByteRun> id_in_bytes(std::string_view bytes, pugi::xml_node element) {
    auto at = element.offset_debug();
    std::string_view name = element.name();
    if (at < 0 || bytes.substr(static_cast<std::size_t>(at), name.size()) != name)
        return std::nullopt;
    auto pos = static_cast<std::size_t>(at) + name.size();
    while (pos < bytes.size()) {
        while (pos < bytes.size() && is_space(bytes[pos]))
            ++pos;
        if (pos >= bytes.size() || bytes[pos] == '/' || bytes[pos] == '>')
            return std::nullopt;
        auto name_end = bytes.find_first_of("= \t\n\r", pos);
        auto equals = bytes.find('=', pos);
        auto open = bytes.find_first_of("\"'", equals);
        if (name_end == std::string_view::npos || open == std::string_view::npos)
            return std::nullopt;
        auto close = bytes.find(bytes[open], open + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        if (bytes.substr(pos, name_end - pos) == "id") {
            auto value = bytes.substr(open + 1, close - open - 1);
            if (value != element.attribute("id").value())
                return std::nullopt;
            return opc::ByteRun{open + 1, value.size(), {}};
        }
        pos = close + 1;
    }
    return std::nullopt;
}

} // namespace

pugi::xml_node layout_list_of(pugi::xml_node master) {
    if (auto list = opc::child_element(master, "sldLayoutIdLst"))
        return list;
    auto name = opc::sibling_name(master, "sldLayoutIdLst");
    auto next = opc::next_in_order(master, "sldLayoutIdLst", schema::master_children);
    return next ? master.insert_child_before(name.c_str(), next)
                : master.append_child(name.c_str());
}

std::vector<unsigned long long> layout_ids(std::string_view master_xml) {
    pugi::xml_document document;
    std::vector<unsigned long long> ids;
    if (!opc::parse_xml(document, master_xml))
        return ids; // the save's check names it
    for (auto layout : layout_list(document).children()) {
        if (layout.attribute("id"))
            ids.push_back(number(layout.attribute("id").value()));
    }
    return ids;
}

std::optional<LayoutListChange> sound_layout_list(std::string_view master_xml,
                                                  const opc::Relationships& relationships,
                                                  IdPool& pool) {
    pugi::xml_document document;
    // Left as it is: the save's check of every part refuses it, naming its file.
    if (!opc::parse_xml(document, master_xml))
        return std::nullopt;
    auto root = document.document_element();
    auto list = layout_list(document);
    auto reference = opc::namespace_prefix(root, schema::rel_ns, "r") + "id";
    bool changed = false; // more than ids
    std::unordered_set<std::string> listed;
    for (auto layout = list.first_child(); layout;) {
        auto next = layout.next_sibling();
        if (layout.type() == pugi::node_element) {
            std::string id = layout.attribute(reference.c_str()).value();
            const auto* relationship = relationships.find(id);
            if (!relationship || relationship->type != schema::rel::slide_layout ||
                !listed.insert(id).second) {
                list.remove_child(layout);
                changed = true;
            }
        }
        layout = next;
    }
    for (const auto& relationship : relationships.items()) {
        if (relationship.type != schema::rel::slide_layout || listed.contains(relationship.id))
            continue;
        if (!list)
            list = layout_list_of(root);
        auto layout = list.append_child(opc::sibling_name(list, "sldLayoutId").c_str());
        layout.append_attribute("id");
        layout.append_attribute(reference.c_str()) = relationship.id.c_str();
        changed = true;
    }
    // Ids given anew where nothing else changed are put in place of the old ones: the rest of
    // the part, a master's largest, then stays the entry it was copied as.
    std::vector<opc::ByteRun> renumbered;
    for (auto layout : list.children()) {
        if (layout.type() != pugi::node_element)
            continue;
        auto attribute = layout.attribute("id");
        if (!attribute)
            continue;
        auto id = number(attribute.value());
        if (pool.fits(id) && !pool.in_use(id)) {
            pool.use(id);
            continue;
        }
        auto run = changed ? std::nullopt : id_in_bytes(master_xml, layout);
        attribute.set_value(pool.take());
        if (!run) {
            changed = true;
            continue;
        }
        run->text = attribute.value();
        renumbered.push_back(std::move(*run));
    }
    if (changed)
        return LayoutListChange{{}, opc::write_xml(document)};
    if (renumbered.empty())
        return std::nullopt;
    return LayoutListChange{std::move(renumbered), std::nullopt};
}

void make_layout_list_sound(opc::Package& package, const opc::PartName& part, IdPool& pool) {
    auto change = sound_layout_list(package.read(part), package.relationships(part), pool);
    if (!change)
        return;
    if (change->rewritten)
        package.put(part, std::move(*change->rewritten));
    else
        package.renumber(part, std::move(change->fresh_ids));
}

} // namespace hapchigi::pml
