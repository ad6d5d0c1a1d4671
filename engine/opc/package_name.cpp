// Part names are resolved here rather than by a URI library: a part name is a narrow kind of
// URI path (absolute, no authority or query, compared without regard to ASCII case, escapes
// decoded once), and relative targets are resolved against the part's folder with ".."
// never leaving the package, which a general library would have to be wrapped to enforce.
#include "engine/opc/package_name.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace hapchigi::opc {
namespace {

char lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends `text` to `out` with its percent-escapes decoded.
void append_decoded(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
}

bool needs_escape(unsigned char c) {
    if (c >= 0x80 || c <= 0x20)
        return true;
    return c == '%' || c == '#' || c == '?' || c == '"' || c == '<' || c == '>' || c == '\\' ||
           c == '^' || c == '`' || c == '{' || c == '|' || c == '}' || c == '[' || c == ']';
}

// Appends `text` to `out`, escaping what a URI path cannot hold as it is; slashes stay.
void append_encoded(std::string& out, std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (needs_escape(c)) {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

std::vector<std::string_view> split_segments(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        segments.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

// Whether no segment is empty, "." or "..": no slash is followed by a dot or a slash. Almost
// every name is, and every name built is asked, so it is one pass over the characters.
bool is_normal(std::string_view absolute) {
    for (std::size_t i = 1; i < absolute.size(); ++i)
        if (absolute[i - 1] == '/' && (absolute[i] == '.' || absolute[i] == '/'))
            return false;
    return true;
}

bool ends_with_ascii_case(std::string_view text, std::string_view lower_suffix) {
    if (text.size() < lower_suffix.size())
        return false;
    auto tail = text.substr(text.size() - lower_suffix.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (lower(tail[i]) != lower_suffix[i])
            return false;
    }
    return true;
}

// Resolves "." and ".." in an absolute path, in place; false when it climbs above the root.
bool normalise(std::string& absolute) {
    if (is_normal(absolute))
        return true;
    std::string out;
    out.reserve(absolute.size());
    for (std::size_t start = 1; start <= absolute.size();) {
        auto end = std::min(absolute.find('/', start), absolute.size());
        auto segment = std::string_view(absolute).substr(start, end - start);
        if (segment == "..") {
            if (out.empty())
                return false;
            out.resize(out.rfind('/'));
        } else if (segment != "." && (!segment.empty() || end == absolute.size())) {
            out += '/';
            out += segment;
        }
        start = end + 1;
    }
    absolute = out.empty() ? std::string("/") : std::move(out);
    return true;
}

} // namespace

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

PartName::PartName(std::string_view absolute) : PartName(std::string(absolute), Owned{}) {}

PartName::PartName(std::string absolute, Owned) : name_(std::move(absolute)) {
    if (name_.empty() || name_.front() != '/')
        throw std::invalid_argument("part name is not absolute: " + name_);
    if (!normalise(name_)) // which leaves it as it was
        throw std::invalid_argument("part name leaves the package: " + name_);
}

bool PartName::operator==(const PartName& other) const noexcept {
    return name_.size() == other.name_.size() &&
           (name_ == other.name_ ||
            std::equal(name_.begin(), name_.end(), other.name_.begin(),
                       [](char a, char b) { return lower(a) == lower(b); }));
}

// As the names in lower case compare as strings: by their bytes unsigned, then by length.
std::strong_ordering PartName::operator<=>(const PartName& other) const noexcept {
    auto size = std::min(name_.size(), other.name_.size());
    // Bytes equal as they are are equal lowered: names sorted among thousands share long
    // beginnings, passed over eight bytes at a time.
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, name_.data() + i, 8);
        std::memcpy(&b, other.name_.data() + i, 8);
        if (a != b)
            break;
    }
    for (; i < size; ++i) {
        auto a = static_cast<unsigned char>(lower(name_[i]));
        auto b = static_cast<unsigned char>(lower(other.name_[i]));
        if (a != b)
            return a <=> b;
    }
    return name_.size() <=> other.name_.size();
}

std::size_t PartNameHash::operator()(const PartName& name) const noexcept {
    // Eight bytes at a time, their ASCII capitals lowered together: names are hashed at every
    // look-up, and lowering and hashing them a byte at a time took a seventh of the merge's own
    // thread in a merge of long decks.
    constexpr std::uint64_t high_bits = 0x8080808080808080;
    std::string_view rest = name.str();
    std::uint64_t hash = rest.size();
    while (!rest.empty()) {
        std::uint64_t word = 0;
        const auto size = std::min<std::size_t>(rest.size(), sizeof word);
        std::memcpy(&word, rest.data(), size);
        rest.remove_prefix(size);
        // No byte below 0x80 carries into the next: the high bit of each says whether it is 'A'
        // or above, and whether it is past 'Z'.
        const auto seven_bits = word & ~high_bits;
        const auto from_a = seven_bits + 0x3f3f3f3f3f3f3f3f;
        const auto past_z = seven_bits + 0x2525252525252525;
        const auto capitals = from_a & ~past_z & ~word & high_bits;
        word |= capitals >> 2;
        hash = (hash ^ word) * 0x9e3779b97f4a7c15;
        hash ^= hash >> 29;
    }
    return static_cast<std::size_t>(hash);
}

std::optional<PartName> PartName::from_entry(std::string_view entry) {
    if (entry.empty() || entry.front() == '/' || entry.find('\\') != std::string_view::npos)
        return std::nullopt;
    std::string absolute = "/" + std::string(entry);
    if (!is_normal(absolute)) {
        for (auto segment : split_segments(entry)) {
            if (segment == ".." || segment == ".")
                return std::nullopt;
        }
    }
    return PartName(std::move(absolute), Owned{});
}

std::string PartName::directory() const {
    return name_.substr(0, name_.rfind('/') + 1);
}

std::string PartName::filename() const {
    return name_.substr(name_.rfind('/') + 1);
}

std::string PartName::extension() const {
    auto file = filename();
    auto dot = file.rfind('.');
    return dot == std::string::npos ? std::string() : lower_ascii(file.substr(dot + 1));
}

PartName PartName::rels_name() const {
    if (is_root())
        return PartName("/_rels/.rels");
    auto slash = name_.rfind('/');
    std::string name;
    name.reserve(name_.size() + 11);
    name.append(name_, 0, slash + 1).append("_rels/").append(name_, slash + 1).append(".rels");
    return PartName(std::move(name), Owned{});
}

std::optional<PartName> PartName::rels_source() const {
    std::string_view name = name_;
    auto slash = name.rfind('/');
    auto dir = name.substr(0, slash + 1);
    auto file = name.substr(slash + 1);
    constexpr std::string_view folder = "_rels/";
    if (!ends_with_ascii_case(dir, folder) || !ends_with_ascii_case(file, ".rels"))
        return std::nullopt;
    auto parent = dir.substr(0, dir.size() - folder.size());
    auto source = file.substr(0, file.size() - 5);
    if (source.empty())
        return parent == "/" ? std::optional(root()) : std::nullopt;
    return PartName(std::string(parent) + std::string(source), Owned{});
}

std::optional<PartName> PartName::resolve(std::string_view target) const {
    // A loop, not find_first_of, which looks each character up in the set with a call of its own.
    target = {target.begin(), std::find_if(target.begin(), target.end(),
                                           [](char c) { return c == '#' || c == '?'; })};
    if (target.empty())
        return std::nullopt;
    std::string path;
    path.reserve(name_.size() + target.size());
    append_decoded(path, target);
    if (path.front() != '/')
        path.insert(0, name_, 0, name_.rfind('/') + 1);
    if (!normalise(path) || path == "/")
        return std::nullopt;
    return PartName(std::move(path), Owned{});
}

std::string PartName::relative_target(const PartName& to) const {
    std::string_view folder = std::string_view(name_).substr(0, name_.rfind('/') + 1);
    std::string_view target = to.name_;
    // The folders both names start with, whole: up to the last slash before they differ.
    std::size_t common = 0;
    for (std::size_t i = 0; i < folder.size() && i < target.size() && folder[i] == target[i]; ++i)
        if (folder[i] == '/')
            common = i + 1;
    std::string out;
    for (auto i = common; i < folder.size(); ++i)
        if (folder[i] == '/')
            out += "../";
    append_encoded(out, target.substr(common));
    return out;
}

} // namespace hapchigi::opc
