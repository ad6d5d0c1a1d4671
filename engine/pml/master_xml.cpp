#include "engine/pml/master_xml.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/presentation_xml.h"
#include "engine/pml/related_parts.h"
#include "engine/pml/schema.h"

#include <algorithm>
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

// An entry of a master's p:sldLayoutIdLst as its bytes hold it.
struct ListedLayout {
    std::string relationship_id;
    std::optional<std::string> id;     // none: the entry has no id
    std::optional<opc::ByteRun> place; // of the id's value in the bytes, where they hold it as read
};

// The entries of the master's list; none when the bytes are not well-formed.
std::optional<std::vector<ListedLayout>> listed_layouts(std::string_view master_xml) {
    pugi::xml_document document;
    if (!opc::parse_xml(document, master_xml))
        return std::nullopt;
    auto reference = opc::namespace_prefix(document.document_element(), schema::rel_ns, "r") + "id";
    std::vector<ListedLayout> listed;
    for (auto layout : layout_list(document).children()) {
        if (layout.type() != pugi::node_element)
            continue;
        auto& entry = listed.emplace_back();
        entry.relationship_id = layout.attribute(reference.c_str()).value();
        if (auto id = layout.attribute("id")) {
            entry.id = id.value();
            entry.place = id_in_bytes(master_xml, layout);
        }
    }
    return listed;
}

// Kept in an IdentityCache: each field ends in a NUL, which XML cannot hold; a missing id or
// place is an empty field.
std::string packed(const std::vector<ListedLayout>& listed) {
    std::string out;
    auto field = [&](std::string_view text) { (out += text) += '\0'; };
    for (const auto& entry : listed) {
        field(entry.relationship_id);
        field(entry.id ? "=" + *entry.id : "");
        field(entry.place ? std::to_string(entry.place->offset) : "");
        field(entry.place ? std::to_string(entry.place->length) : "");
    }
    return out;
}

std::vector<ListedLayout> unpacked(std::string_view text) {
    std::vector<std::string_view> fields;
    for (std::size_t at = 0, end; (end = text.find('\0', at)) != std::string_view::npos;
         at = end + 1)
        fields.push_back(text.substr(at, end - at));
    std::vector<ListedLayout> listed;
    for (std::size_t i = 0; i + 3 < fields.size(); i += 4) {
        auto& entry = listed.emplace_back();
        entry.relationship_id = fields[i];
        if (!fields[i + 1].empty())
            entry.id = std::string(fields[i + 1].substr(1));
        if (!fields[i + 2].empty())
            entry.place = opc::ByteRun{number(fields[i + 2]), number(fields[i + 3]), {}};
    }
    return listed;
}

// Whether the list names each layout of `relationships` once and nothing else, and the bytes
// hold each id where a fresh one can take its place: then only ids may change.
bool only_ids_may_change(const std::vector<ListedLayout>& listed,
                         const opc::Relationships& relationships) {
    std::unordered_set<std::string_view> named;
    for (const auto& entry : listed) {
        const auto* relationship = relationships.find(entry.relationship_id);
        if (!relationship || relationship->type != schema::rel::slide_layout ||
            !named.insert(entry.relationship_id).second || (entry.id && !entry.place))
            return false;
    }
    return std::ranges::all_of(relationships.items(), [&](const auto& relationship) {
        return relationship.type != schema::rel::slide_layout || named.contains(relationship.id);
    });
}

// Marks every id of the list used, giving those taken or out of range fresh ones.
std::vector<opc::ByteRun> fresh_ids(const std::vector<ListedLayout>& listed, IdPool& pool) {
    std::vector<opc::ByteRun> renumbered;
    for (const auto& entry : listed) {
        if (!entry.id)
            continue;
        auto id = number(*entry.id);
        if (pool.fits(id) && !pool.in_use(id)) {
            pool.use(id);
            continue;
        }
        renumbered.push_back(
            {entry.place->offset, entry.place->length, std::to_string(pool.take())});
    }
    return renumbered;
}

std::optional<LayoutListChange> only_fresh_ids(std::vector<opc::ByteRun> renumbered) {
    if (renumbered.empty())
        return std::nullopt;
    return LayoutListChange{std::move(renumbered), std::nullopt};
}

std::optional<LayoutListChange> rewritten_layout_list(std::string_view master_xml,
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
    auto listed = listed_layouts(master_xml);
    // Left as it is: the save's check of every part refuses it, naming its file.
    if (!listed)
        return std::nullopt;
    if (only_ids_may_change(*listed, relationships))
        return only_fresh_ids(fresh_ids(*listed, pool));
    return rewritten_layout_list(master_xml, relationships, pool);
}

void make_layout_list_sound(opc::Package& package, const opc::PartName& part, IdPool& pool,
                            IdentityCache* cache) {
    const auto relationships = package.relationships(part);
    // Masters copied from the same bytes list the same layouts: the list is read once for them
    // all, and most need no more than fresh ids put in its place.
    if (auto origin = cache ? package.origin(part) : std::nullopt) {
        constexpr auto context = "p:sldLayoutIdLst";
        std::optional<std::vector<ListedLayout>> listed;
        if (auto known = cache->find(context, *origin))
            listed = unpacked(*known);
        else if ((listed = listed_layouts(package.read(part))))
            cache->add(context, *origin, packed(*listed));
        if (listed && only_ids_may_change(*listed, relationships)) {
            if (auto renumbered = fresh_ids(*listed, pool); !renumbered.empty())
                package.renumber(part, std::move(renumbered));
            return;
        }
    }
    auto change = sound_layout_list(package.read(part), relationships, pool);
    if (!change)
        return;
    if (change->rewritten)
        package.put(part, std::move(*change->rewritten));
    else
        package.renumber(part, std::move(change->fresh_ids));
}

} // namespace hapchigi::pml
