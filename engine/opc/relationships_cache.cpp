#include "engine/opc/relationships_cache.h"

namespace hapchigi::opc {
namespace {

constexpr std::size_t most_held = 4 << 20;
constexpr std::size_t largest_kept = 64 << 10;

// Bytes stored alike unpack alike, but only when the header that says how to unpack them and
// what they must come to agrees as well: a part whose CRC does not match its bytes is still
// found damaged when read.
std::string key_of(const Entry& entry, std::string_view stored) {
    std::string key = std::to_string(entry.method) + ' ' + std::to_string(entry.size) + ' ' +
                      std::to_string(entry.crc) + ' ';
    key += stored;
    return key;
}

std::size_t size_of(const Relationships& relationships) {
    std::size_t size = sizeof(Relationships);
    for (const auto& item : relationships.items())
        size += sizeof(Relationship) + item.id.size() + item.type.size() + item.target.size();
    return size;
}

} // namespace

RelationshipsCache& RelationshipsCache::shared() {
    static RelationshipsCache cache;
    return cache;
}

std::optional<Relationships> RelationshipsCache::find(const Entry& entry,
                                                      std::string_view stored) const {
    if (stored.size() > largest_kept)
        return std::nullopt;
    auto key = key_of(entry, stored);
    std::lock_guard lock(mutex_);
    auto found = known_.find(key);
    if (found == known_.end())
        return std::nullopt;
    return found->second;
}

void RelationshipsCache::add(const Entry& entry, std::string_view stored,
                             const Relationships& relationships) {
    if (stored.size() > largest_kept)
        return;
    auto key = key_of(entry, stored);
    auto size = key.size() + size_of(relationships);
    std::lock_guard lock(mutex_);
    if (held_ + size > most_held)
        return;
    if (known_.emplace(std::move(key), relationships).second)
        held_ += size;
}

std::optional<Relationships> read_relationships_part(const SourcePackage& package,
                                                     const Entry& entry) {
    auto& cache = RelationshipsCache::shared();
    auto stored = package.read_stored(entry);
    if (auto known = cache.find(entry, stored))
        return known;
    auto parsed = Relationships::parse(package.unpack(entry, stored));
    if (parsed)
        cache.add(entry, stored, *parsed);
    return parsed;
}

} // namespace hapchigi::opc
