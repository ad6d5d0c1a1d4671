#pragma once

#include "engine/opc/package_name.h"
#include "engine/opc/type_string.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace hapchigi::opc {

struct Relationship {
    std::string id;
    TypeString type;
    std::string target; // as written: relative to the source part unless external
    bool external = false;

    bool operator==(const Relationship&) const = default;
};

// The contents of one .rels part, in document order.
class Relationships {
public:
    Relationships() = default;
    Relationships(const Relationships& other);
    Relationships& operator=(const Relationships& other);
    Relationships(Relationships&&) noexcept = default;
    Relationships& operator=(Relationships&&) noexcept = default;

    // Empty when the bytes are not a relationships part.
    static std::optional<Relationships> parse(std::string_view xml);
    std::string to_xml() const;

    const std::vector<Relationship>& items() const& noexcept { return items_; }
    std::vector<Relationship> items() && noexcept { return std::move(items_); }
    const Relationship* find(std::string_view id) const&;
    const Relationship* find(std::string_view id) && = delete; // would dangle
    // The first relationship of that type, if any.
    const Relationship* find_type(std::string_view type) const&;
    const Relationship* find_type(std::string_view type) && = delete;
    bool has_type(std::string_view type) const;

    // Adds a relationship under a fresh id and returns that id.
    std::string add(std::string type, std::string target, bool external = false);
    void add_with_id(Relationship relationship);
    void remove(std::string_view id);
    // Removes every relationship whose id `doomed` holds, in one pass.
    void remove(const std::set<std::string, std::less<>>& doomed);
    bool empty() const noexcept { return items_.empty(); }
    // Gives back the room the list grew into: kept until a save, as thousands of lists are.
    void shrink_to_fit() { items_.shrink_to_fit(); }

private:
    void note_id(std::string_view id);
    void index(std::size_t position);
    void reindex();
    bool found_near(std::size_t position) const;
    // Where the short search for "rIdN" starts, N given.
    std::size_t place_of(unsigned long long number) const;
    void index_apart(std::size_t position);

    std::vector<Relationship> items_;
    // Whether the list is long enough for positions_: ids that do not follow the "rIdN"
    // pattern, or stand far from the position it suggests, would otherwise be searched for
    // one by one, which a part of many links makes quadratic. Only those ids are indexed: a
    // presentation's thousands of links, added in order, need none. A tree rather than a hash
    // table, whose ids a file could choose to collide.
    bool indexed_ = false;
    std::unique_ptr<std::map<std::string, std::size_t, std::less<>>> positions_;
    // How far the numbers of a long list's ids run ahead of their places, as its index was
    // last built.
    unsigned long long ahead_ = 0;
    // Above every "rIdN" in use, so that adding never searches; 0 until first needed.
    unsigned long long next_number_ = 0;
};

// The part a relationship written in the relationships of `source` names; none when it is
// external, when its target leaves the package, or when there is no relationship.
std::optional<PartName> target_part(const PartName& source, const Relationship& relationship);
std::optional<PartName> target_part(const PartName& source, const Relationship* relationship);

} // namespace hapchigi::opc
