#include "engine/opc/relationships_cache.h"

namespace hapchigi::opc {
namespace {

constexpr std::size_t most_held = 4 << 20;
constexpr std::size_t largest_kept = 64 << 10;

std::size_t size_of(const Relationships& relationships) {
    std::size_t size = sizeof(Relationships);
    for (const auto& item : relationships.items())
        size += sizeof(Relationship) + item.id.size() + (item.type.known() ? 0 : item.type.size()) +
                item.target.size();
    return size;
}

} // namespace

RelationshipsCache& RelationshipsCache::shared() {
    static RelationshipsCache cache;
    return cache;
}

std::optional<Relationships> RelationshipsCache::read(const SourcePackage& package,
                                                      const Entry& entry) {
    auto stored = package.read_stored(entry);
    if (stored.size() > largest_kept)
        return Relationships::parse(package.unpack(entry, stored));
    // Bytes stored alike unpack alike, but only when the header that says how to unpack them
    // and what they must come to agrees as well: a part whose CRC does not match its bytes is
    // still found damaged when read.
    auto key = header_key(entry) + '\n' + stored;
    {
        std::lock_guard lock(mutex_);
        if (auto found = known_.find(key); found != known_.end())
            return found->second;
    }
    auto parsed = Relationships::parse(package.unpack(entry, stored));
    if (!parsed)
        return parsed;
    auto size = key.size() + size_of(*parsed);
    std::lock_guard lock(mutex_);
    if (held_ + size <= most_held && known_.emplace(std::move(key), *parsed).second)
        held_ += size;
    return parsed;
}

} // namespace hapchigi::opc
