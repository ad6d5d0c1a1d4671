#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace hapchigi::opc {

// The name of a part inside a package: absolute ("/ppt/slides/slide1.xml"), with "." and ".."
// segments and percent-escapes resolved once, at construction. "/" names the package itself,
// the source of the package relationships. Names compare without regard to ASCII case, as
// part names do.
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

    const std::string& key() const noexcept { return key_.empty() ? name_ : key_; }
    bool operator==(const PartName& other) const noexcept { return key() == other.key(); }
    std::strong_ordering operator<=>(const PartName& other) const noexcept {
        return key() <=> other.key();
    }

private:
    struct Owned {};
    // From a name built here: taken as it is when it has nothing to resolve, the way most
    // names are made, by the thousand.
    PartName(std::string absolute, Owned);

    std::string name_;
    std::string key_; // empty when the name is in lower case already, as most are
};

struct PartNameHash {
    std::size_t operator()(const PartName& name) const noexcept {
        return std::hash<std::string>{}(name.key());
    }
};

std::string lower_ascii(std::string_view text);

} // namespace hapchigi::opc
