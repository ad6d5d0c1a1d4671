#include "engine/opc/relationships.h"

#include "engine/opc/schema.h"
#include "engine/opc/xml_text.h"

#include <algorithm>
#include <charconv>

namespace hapchigi::opc {
namespace {

// Lists up to this long are searched from the guessed position, as most lists are short.
constexpr std::size_t unindexed_size = 32;
// How far from the guessed position a longer list is searched before its index.
constexpr std::size_t near = 2;

// N of an id "rIdN"; 0 for any other id.
unsigned long long id_number(std::string_view id) {
    unsigned long long number = 0;
    if (id.size() > 3 && id.substr(0, 3) == "rId") {
        auto [end, error] = std::from_chars(id.data() + 3, id.data() + id.size(), number);
        if (error != std::errc() || end != id.data() + id.size())
            number = 0;
    }
    return number;
}

} // namespace

Relationships::Relationships(const Relationships& other)
    : items_(other.items_), next_number_(other.next_number_) {
    reindex();
}

Relationships& Relationships::operator=(const Relationships& other) {
    if (this != &other)
        *this = Relationships(other);
    return *this;
}

std::optional<Relationships> Relationships::parse(std::string_view xml) {
    pugi::xml_document document;
    if (!parse_xml(document, xml))
        return std::nullopt;
    auto root = document.document_element();
    if (local_name(root.name()) != "Relationships")
        return std::nullopt;
    Relationships out;
    for (auto node : root.children()) {
        if (node.type() != pugi::node_element || local_name(node.name()) != "Relationship")
            continue;
        Relationship relationship{node.attribute("Id").value(), node.attribute("Type").value(),
                                  node.attribute("Target").value(),
                                  std::string_view(node.attribute("TargetMode").value()) ==
                                      "External"};
        if (relationship.id.empty())
            return std::nullopt;
        out.items_.push_back(std::move(relationship));
    }
    std::vector<std::string_view> ids;
    ids.reserve(out.items_.size());
    for (const auto& item : out.items_)
        ids.push_back(item.id);
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end())
        return std::nullopt;
    out.reindex();
    return out;
}

std::string Relationships::to_xml() const {
    std::size_t values = 0;
    for (const auto& item : items_)
        values += item.id.size() + item.type.size() + item.target.size();
    ListXmlWriter out("Relationships", schema::package_relationships_ns, items_.size(), values);
    for (const auto& item : items_) {
        if (item.external)
            out.element("Relationship", {{"Id", item.id},
                                         {"Type", item.type},
                                         {"Target", item.target},
                                         {"TargetMode", "External"}});
        else
            out.element("Relationship",
                        {{"Id", item.id}, {"Type", item.type}, {"Target", item.target}});
    }
    return std::move(out).finish();
}

// Ids are mostly "rIdN" handed out in order, so that rIdN sits at or near position N - 1, or
// as far before it as the list's numbers run ahead of their places: a short search outward
// from there finds it at once, with no look-up in the index.
const Relationship* Relationships::find(std::string_view id) const& {
    if (items_.empty())
        return nullptr;
    auto number = id_number(id);
    const std::size_t last = items_.size() - 1;
    const std::size_t guess = number == 0 ? 0 : std::min<std::size_t>(place_of(number), last);
    const std::size_t reach = indexed_ ? near : std::max(guess, last - guess);
    for (std::size_t step = 0; step <= reach; ++step) {
        if (guess + step <= last && items_[guess + step].id == id)
            return &items_[guess + step];
        if (step > 0 && step <= guess && items_[guess - step].id == id)
            return &items_[guess - step];
    }
    if (!positions_)
        return nullptr;
    auto found = positions_->find(id);
    return found == positions_->end() ? nullptr : &items_[found->second];
}

const Relationship* Relationships::find_type(std::string_view type) const& {
    auto found =
        std::find_if(items_.begin(), items_.end(), [&](auto& r) { return r.type == type; });
    return found == items_.end() ? nullptr : &*found;
}

bool Relationships::has_type(std::string_view type) const {
    return std::any_of(items_.begin(), items_.end(), [&](auto& r) { return r.type == type; });
}

void Relationships::note_id(std::string_view id) {
    if (next_number_ != 0)
        next_number_ = std::max(next_number_, id_number(id) + 1);
}

std::string Relationships::add(std::string type, std::string target, bool external) {
    if (next_number_ == 0) {
        next_number_ = 1;
        for (const auto& item : items_)
            next_number_ = std::max(next_number_, id_number(item.id) + 1);
    }
    auto id = "rId" + std::to_string(next_number_++);
    items_.push_back({id, std::move(type), std::move(target), external});
    index(items_.size() - 1);
    return id;
}

void Relationships::add_with_id(Relationship relationship) {
    note_id(relationship.id);
    items_.push_back(std::move(relationship));
    index(items_.size() - 1);
}

void Relationships::remove(std::string_view id) {
    if (std::erase_if(items_, [&](auto& r) { return r.id == id; }) > 0)
        reindex();
}

void Relationships::remove(const std::set<std::string, std::less<>>& doomed) {
    if (std::erase_if(items_, [&](auto& r) { return doomed.contains(r.id); }) > 0)
        reindex();
}

void Relationships::index(std::size_t position) {
    if (items_.size() == unindexed_size + 1)
        reindex();
    else if (indexed_ && !found_near(position))
        index_apart(position);
}

void Relationships::reindex() {
    positions_.reset();
    ahead_ = 0;
    indexed_ = items_.size() > unindexed_size;
    if (!indexed_)
        return;
    // As far as the last number runs ahead: a deck whose first links were taken out numbers
    // its slides from rId11 or so, and every one of them would stand apart.
    if (auto number = id_number(items_.back().id); number > items_.size())
        ahead_ = number - items_.size();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!found_near(i))
            index_apart(i);
}

// Whether the short search from the position its id suggests finds the item at `position`
// however long the list grows: the guess moves only while the list is shorter than the id's
// number, and then towards that number.
bool Relationships::found_near(std::size_t position) const {
    auto number = id_number(items_[position].id);
    if (number == 0)
        return false;
    auto place = place_of(number);
    return place <= position + near && position <= place + near;
}

std::size_t Relationships::place_of(unsigned long long number) const {
    return number - 1 > ahead_ ? static_cast<std::size_t>(number - 1 - ahead_) : 0;
}

void Relationships::index_apart(std::size_t position) {
    if (!positions_)
        positions_ = std::make_unique<std::map<std::string, std::size_t, std::less<>>>();
    positions_->emplace(items_[position].id, position);
}

std::optional<PartName> target_part(const PartName& source, const Relationship& relationship) {
    if (relationship.external)
        return std::nullopt;
    return source.resolve(relationship.target);
}

std::optional<PartName> target_part(const PartName& source, const Relationship* relationship) {
    return relationship ? target_part(source, *relationship) : std::nullopt;
}

} // namespace hapchigi::opc
