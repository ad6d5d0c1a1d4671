#include "engine/pml/identity.h"

#include "engine/pml/digest.h"
#include "engine/pml/schema.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace hapchigi::pml {
namespace {

// Where the markup at `tag` (a '<') ends: comments and CDATA sections hold text, whose quotes
// delimit nothing, so they are passed over whole.
std::size_t skipped_text(std::string_view bytes, std::size_t tag) {
    for (auto [open, close] : {std::pair{"<!--", "-->"}, std::pair{"<![CDATA[", "]]>"}}) {
        if (bytes.substr(tag).starts_with(open)) {
            auto end = bytes.find(close, tag);
            return end == std::string_view::npos ? bytes.size() : end + std::strlen(close);
        }
    }
    return tag;
}

// What a part's identity takes from its own bytes: their digest with every attribute value equal
// to one of its relationship ids taken out, and those ids in the order they stood. It depends on
// the bytes and the ids alone, not on what the ids point at, so the same bytes under another
// theme are not digested again. Only quotes inside tags delimit values: text such as
// "Presenter's name" must not shift them.
struct Shape {
    std::string digest;
    std::vector<std::string> ids;
};

// Each run of bytes between ids is digested after its length, which keeps the runs apart
// whatever bytes they hold.
Shape shape_of(std::string_view bytes, const std::unordered_map<std::string, std::string>& tokens) {
    Digest digest;
    std::vector<std::string> ids;
    auto add_run = [&](std::string_view run) {
        digest.add(std::to_string(run.size())).add(":").add(run);
    };
    std::size_t copied = 0;
    std::size_t at = 0;
    while ((at = bytes.find('<', at)) != std::string_view::npos) {
        if (auto after = skipped_text(bytes, at); after != at) {
            at = after;
            continue;
        }
        for (++at; at < bytes.size();) {
            auto next = bytes.find_first_of("\"'>", at);
            if (next == std::string_view::npos || bytes[next] == '>') {
                at = next == std::string_view::npos ? bytes.size() : next + 1;
                break;
            }
            auto close = bytes.find(bytes[next], next + 1);
            if (close == std::string_view::npos) {
                at = bytes.size();
                break;
            }
            auto id = tokens.find(std::string(bytes.substr(next + 1, close - next - 1)));
            if (id != tokens.end()) {
                add_run(bytes.substr(copied, next + 1 - copied));
                ids.push_back(id->first);
                copied = close;
            }
            at = close + 1;
        }
    }
    add_run(bytes.substr(copied));
    return {digest.hex(), std::move(ids)};
}

// A shape kept in an IdentityCache: its digest, then each id after a NUL, which no id holds.
std::string packed(const Shape& shape) {
    auto out = shape.digest;
    for (const auto& id : shape.ids)
        out += '\0' + id;
    return out;
}

Shape unpacked(std::string_view text) {
    Shape shape;
    auto end = text.find('\0');
    shape.digest = text.substr(0, end);
    while (end != std::string_view::npos) {
        auto start = end + 1;
        end = text.find('\0', start);
        shape.ids.emplace_back(
            text.substr(start, end == std::string_view::npos ? end : end - start));
    }
    return shape;
}

// The context names every relationship and the identity of its target, a few hundred bytes
// that thousands of masters would otherwise each keep.
DigestValue cache_key(const std::string& context, const opc::Entry& entry) {
    return Digest().add(context).add(std::string_view("\0", 1)).add(opc::header_key(entry)).value();
}

class IdentityWalk {
public:
    IdentityWalk(const opc::PackageView& package, IdentityCache* cache)
        : package_(package), cache_(cache) {}

    std::string identity(const opc::PartName& part, FamilyIdentity* family = nullptr) {
        auto on_path = std::find(path_.begin(), path_.end(), part);
        if (on_path != path_.end())
            return "^" + std::to_string(path_.end() - on_path);
        auto relationships = package_.relationships(part);
        auto type = package_.content_type(part).value_or("");
        if (relationships.empty()) {
            auto& cached = leaves_[part.key()];
            if (cached.empty())
                cached = digest(part, type, {}, [&] {
                    return Digest().add(type).add("\n").add(package_.read(part)).hex();
                });
            return cached;
        }
        path_.push_back(part);
        std::unordered_map<std::string, std::string> tokens;
        std::vector<std::string> edges;
        for (const auto& relationship : relationships.items()) {
            std::string token;
            auto target = opc::target_part(part, relationship);
            if (relationship.external || !target)
                token = "external:" + relationship.target;
            else if (!package_.contains(*target))
                token = "missing";
            else
                token = identity(*target);
            if (family && relationship.type == schema::rel::slide_layout && target)
                family->layouts[target->key()] = token;
            edges.push_back(relationship.type.str() + " " + token);
            tokens[relationship.id] = std::move(token);
        }
        path_.pop_back();
        std::sort(edges.begin(), edges.end());
        return digest(part, type, tokens, [&] {
            auto shape = shape_of_part(part, type, tokens);
            Digest digest;
            digest.add(type).add("\n").add(shape.digest);
            for (const auto& id : shape.ids)
                digest.add("\n").add(tokens.at(id));
            digest.add("\n");
            for (const auto& edge : edges)
                digest.add("\n").add(edge);
            return digest.hex();
        });
    }

private:
    Shape shape_of_part(const opc::PartName& part, const std::string& type,
                        const std::unordered_map<std::string, std::string>& tokens) {
        auto origin = cache_ ? package_.origin(part) : std::nullopt;
        if (!origin)
            return shape_of(package_.read(part), tokens);
        std::vector<std::string> ids;
        for (const auto& [id, token] : tokens)
            ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        std::string context = "shape\n" + type;
        for (const auto& id : ids)
            context += '\n' + id;
        if (auto known = cache_->find(context, *origin))
            return unpacked(*known);
        auto shape = shape_of(package_.read(part), tokens);
        cache_->add(context, *origin, packed(shape));
        return shape;
    }

    // The digest of `part` as `work_out` gives it, unless the cache knows it already.
    template <typename WorkOut>
    std::string digest(const opc::PartName& part, const std::string& type,
                       const std::unordered_map<std::string, std::string>& tokens,
                       WorkOut work_out) {
        auto origin = cache_ ? package_.origin(part) : std::nullopt;
        if (!origin)
            return work_out();
        std::vector<std::string> reached;
        for (const auto& [id, token] : tokens)
            reached.push_back(id + ' ' + token);
        std::sort(reached.begin(), reached.end());
        std::string context = type;
        for (const auto& item : reached)
            context += '\n' + item;
        if (auto known = cache_->find(context, *origin))
            return *known;
        auto identity = work_out();
        cache_->add(context, *origin, identity);
        return identity;
    }

    const opc::PackageView& package_;
    IdentityCache* cache_;
    std::vector<opc::PartName> path_;
    std::unordered_map<std::string, std::string> leaves_;
};

} // namespace

std::optional<std::string> IdentityCache::find(const std::string& context,
                                               const opc::RawOrigin& origin) const {
    auto [first, last] = known_.equal_range(cache_key(context, origin.entry));
    if (first == last)
        return std::nullopt;
    auto entry = origin.entry;
    for (auto known = first; known != last; ++known) {
        // The same compressed bytes inflate to the same part.
        entry.data_offset = known->second.data_offset;
        if (known->second.package->same_bytes(entry, *origin.package, origin.entry))
            return known->second.identity;
    }
    return std::nullopt;
}

void IdentityCache::add(const std::string& context, const opc::RawOrigin& origin,
                        std::string identity) {
    known_.emplace(cache_key(context, origin.entry),
                   Known{origin.package, origin.entry.data_offset, std::move(identity)});
}

DigestValue identity_value(std::string_view identity) {
    DigestValue value;
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    bool digest = identity.size() == 2 * value.size();
    for (std::size_t i = 0; digest && i < value.size(); ++i) {
        int high = digit(identity[2 * i]), low = digit(identity[2 * i + 1]);
        digest = high >= 0 && low >= 0;
        value[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return digest ? value : Digest().add(identity).value();
}

FamilyIdentity family_identity(const opc::PackageView& package, const opc::PartName& master,
                               IdentityCache* cache) {
    FamilyIdentity family;
    family.master = IdentityWalk(package, cache).identity(master, &family);
    return family;
}

} // namespace hapchigi::pml
