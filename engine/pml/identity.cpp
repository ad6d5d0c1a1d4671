#include "engine/pml/identity.h"

#include "engine/pml/digest.h"
#include "engine/pml/schema.h"

#include <algorithm>
#include <vector>

namespace hapchigi::pml {
namespace {

// Replaces every quoted attribute value equal to a relationship id by its target's identity.
std::string substitute_ids(std::string_view bytes,
                           const std::unordered_map<std::string, std::string>& tokens) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t position = 0;
    while (position < bytes.size()) {
        auto open = bytes.find_first_of("\"'", position);
        if (open == std::string_view::npos)
            break;
        auto close = bytes.find(bytes[open], open + 1);
        if (close == std::string_view::npos)
            break;
        out.append(bytes.substr(position, open + 1 - position));
        auto value = std::string(bytes.substr(open + 1, close - open - 1));
        auto token = tokens.find(value);
        out += token == tokens.end() ? value : token->second;
        out += bytes[close];
        position = close + 1;
    }
    out.append(bytes.substr(position));
    return out;
}

class IdentityWalk {
public:
    explicit IdentityWalk(const opc::PackageView& package) : package_(package) {}

    std::string identity(const opc::PartName& part, FamilyIdentity* family = nullptr) {
        auto on_path = std::find(path_.begin(), path_.end(), part);
        if (on_path != path_.end())
            return "^" + std::to_string(path_.end() - on_path);
        auto relationships = package_.relationships(part);
        auto type = package_.content_type(part).value_or("");
        if (relationships.empty()) {
            auto& cached = leaves_[part.key()];
            if (cached.empty())
                cached = Digest().add(type).add("\n").add(package_.read(part)).hex();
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
            edges.push_back(relationship.type + " " + token);
            tokens[relationship.id] = std::move(token);
        }
        path_.pop_back();
        std::sort(edges.begin(), edges.end());
        Digest digest;
        digest.add(type).add("\n").add(substitute_ids(package_.read(part), tokens));
        for (const auto& edge : edges)
            digest.add("\n").add(edge);
        return digest.hex();
    }

private:
    const opc::PackageView& package_;
    std::vector<opc::PartName> path_;
    std::unordered_map<std::string, std::string> leaves_;
};

} // namespace

FamilyIdentity family_identity(const opc::PackageView& package, const opc::PartName& master) {
    FamilyIdentity family;
    family.master = IdentityWalk(package).identity(master, &family);
    return family;
}

} // namespace hapchigi::pml
