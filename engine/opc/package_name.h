#pragma once

#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace hapchigi::opc {

std::string lower_ascii(std::string_view text);

// The name of a part inside a package: absolute ("/ppt/slides/slide1.xml"), with "." and ".."
// segments and percent-escapes resolved once, at construction. "/" names the package itself,
// the source of the package relationships. Names compare without regard to ASCII case, as
// part names do, character by character: a package of tens of thousands of parts holds each
// name in several places, and most names ("slideLayout12.xml") hold a capital, whose lower-case
// copy for comparing made each name two blocks of memory rather than one.
class PartName {
public:
    // Throws std::invalid_argument when the name is not absolute or climbs above the root.
    explicit PartName(std::string_view absolute);

    static PartName root() { return PartName("/"); }
    // From a zip entry name ("ppt/slides/slide1.xml").
    static std::optional<PartName> from_entry(std::string_view entry);

    const std::string& str() const noexcept { return name_; }
    // The zip entry name: the part name without its leading slash.
    std::string entry() const { return name_.substr(1); }
    // Folder with trailing slash: "/ppt/slides/".
    std::string directory() const;
    std::string filename() const;
    // Lower case, without the dot; empty when there is none.
    std::string extension() const;
    bool is_root() const noexcept { return name_ == "/"; }

    // "/ppt/slides/_rels/slide1.xml.rels"; "/_rels/.rels" for the package itself.
    PartName rels_name() const;
    // The part a relationships part belongs to, when this is one.
    std::optional<PartName> rels_source() const;

    // The part a relationship target written in this part's relationships names;
    // empty when the target leaves the package.
    std::optional<PartName> resolve(std::string_view target) const;
    // The target to write in this part's relationships to reach `to`.
    std::string relative_target(const PartName& to) const;

    // The name in lower case, by which names compare.
    std::string key() const { return lower_ascii(name_); }
    bool operator==(const PartName& other) const noexcept;
    std::strong_ordering operator<=>(const PartName& other) const noexcept;

private:
    struct Owned {};
    // From a name built here: taken as it is when it has nothing to resolve, the way most
    // names are made, by the thousand.
    PartName(std::string absolute, Owned);

    std::string name_;
};

// The hash of the name in lower case.
struct PartNameHash {
    std::size_t operator()(const PartName& name) const noexcept;
};

// Tables by part name, looked up as names compare, with no lower-case copy made for each look-up.
template <typename Value> using PartNameMap = std::unordered_map<PartName, Value, PartNameHash>;
using PartNameSet = std::unordered_set<PartName, PartNameHash>;

// A name held elsewhere, as the key of a table that lives no longer than it.
using PartNameRef = std::reference_wrapper<const PartName>;
template <typename Value>
using PartNameRefMap =
    std::unordered_map<PartNameRef, Value, PartNameHash, std::equal_to<PartName>>;

} // namespace hapchigi::opc
