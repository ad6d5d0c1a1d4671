#include "engine/opc/package.h"

#include "engine/opc/error.h"
#include "engine/opc/input_package.h"
#include "engine/opc/messages.h"
#include "engine/opc/package_writer.h"
#include "engine/opc/relationships_cache.h"
#include "engine/opc/schema.h"
#include "engine/opc/xml_soundness.h"
#include "engine/opc/xml_text.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace hapchigi::opc {
namespace {

const PartName content_types_part(schema::content_types_part);

struct NumberedName {
    std::string stem;      // folder and name up to the number
    std::string extension; // with its dot
    unsigned long number = 0;
};

NumberedName split_number(const PartName& part) {
    auto file = part.filename();
    auto dot = file.rfind('.');
    std::string base = dot == std::string::npos ? file : file.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : file.substr(dot);
    auto digits = base.size();
    while (digits > 0 && base[digits - 1] >= '0' && base[digits - 1] <= '9')
        --digits;
    unsigned long number = 0;
    std::from_chars(base.data() + digits, base.data() + base.size(), number);
    return {part.directory() + base.substr(0, digits), extension, number};
}

std::string number_key(const NumberedName& name) {
    return lower_ascii(name.stem) + "|" + lower_ascii(name.extension);
}

} // namespace

Package::Package(const InputPackage& input)
    : first_source_(&input.package()), content_types_(input.content_types()) {
    const auto& source = input.package();
    for (const auto& entry : source.entries()) {
        if (entry.name == content_types_part)
            continue;
        put_copy(entry.name, RawOrigin{&source, entry});
    }
}

Package::Package(const Package& other)
    : first_source_(other.first_source_), content_types_(other.content_types_),
      order_(other.order_), parts_(other.parts_), highest_number_(other.highest_number_) {
    for (auto& [key, part] : parts_) {
        if (part.relationships)
            part.relationships = std::make_shared<Relationships>(*part.relationships);
        if (part.xml) {
            auto copy = std::make_shared<pugi::xml_document>();
            copy->reset(*part.xml);
            part.xml = std::move(copy);
        }
    }
}

Package& Package::operator=(const Package& other) {
    if (this != &other)
        *this = Package(other);
    return *this;
}

bool Package::contains(const PartName& part) const {
    return parts_.contains(part.key());
}

std::string Package::read(const PartName& part) const {
    auto found = parts_.find(part.key());
    if (found == parts_.end())
        throw Error(ErrorKind::damaged, first_source_->display_name(),
                    translate("part %1$s is missing", {part.str()}));
    const auto& stored = found->second;
    if (stored.bytes)
        return *stored.bytes;
    if (stored.relationships && !stored.origin)
        return stored.relationships->to_xml();
    if (stored.xml)
        return write_xml(*stored.xml);
    auto bytes = stored.origin->package->read(stored.origin->entry);
    return stored.runs ? with_runs(bytes, *stored.runs) : bytes;
}

std::optional<std::string> Package::content_type(const PartName& part) const {
    return content_types_.of(part);
}

Relationships Package::relationships(const PartName& part) const {
    auto rels = part.rels_name();
    auto found = parts_.find(rels.key());
    if (found != parts_.end() && found->second.relationships)
        return *found->second.relationships;
    // An input's part as it is stored: parsed once for all the slides that share it, as when
    // the input was opened. One that does not parse is read again to say why.
    if (found != parts_.end() && found->second.origin) {
        const auto& origin = *found->second.origin;
        if (auto parsed = RelationshipsCache::shared().read(*origin.package, origin.entry))
            return std::move(*parsed);
    }
    return read_relationships(*this, part, file_of(rels));
}

const std::filesystem::path& Package::file_of(const PartName& part) const {
    auto found = parts_.find(part.key());
    if (found != parts_.end() && found->second.origin)
        return found->second.origin->package->display_name();
    return first_source_->display_name();
}

std::optional<RawOrigin> Package::origin(const PartName& part) const {
    auto found = parts_.find(part.key());
    if (found == parts_.end() || !found->second.as_copied())
        return std::nullopt;
    return found->second.origin;
}

// Remembers how to put the part back as it is now, before it changes.
void Package::record(const PartName& part) {
    if (!journal_.recording())
        return;
    auto key = part.key();
    auto found = parts_.find(key);
    bool present = found != parts_.end();
    journal_.note_part(part, present);
    std::optional<Part> old = present ? std::optional(found->second) : std::nullopt;
    journal_.add_step([this, key = std::move(key), old = std::move(old)] {
        if (old)
            parts_.insert_or_assign(key, *old);
        else
            parts_.erase(key);
    });
}

void Package::record_content_type(const PartName& part) {
    journal_.add_step([this, old = content_types_.snapshot(part)] { content_types_.restore(old); });
}

void Package::record_number(const std::string& key) {
    journal_.add_step([this, key, old = highest_number_[key]] { highest_number_[key] = old; });
}

void Package::note_name(const PartName& part) {
    record(part);
    auto [it, added] = parts_.try_emplace(part.key());
    if (added) {
        order_.push_back(part);
        journal_.add_step([this] { order_.pop_back(); });
    }
    auto numbered = split_number(part);
    auto key = number_key(numbered);
    auto& highest = highest_number_[key];
    if (highest < numbered.number)
        record_number(key);
    highest = std::max(highest, numbered.number);
}

void Package::put(const PartName& part, std::string bytes) {
    note_name(part);
    parts_[part.key()] = Part{std::nullopt, std::make_shared<const std::string>(std::move(bytes))};
}

void Package::put_copy(const PartName& part, RawOrigin origin) {
    note_name(part);
    parts_[part.key()] = Part{origin, nullptr};
}

void Package::renumber(const PartName& part, std::vector<ByteRun> runs) {
    for (const auto& run : runs)
        if (run.text.empty() || run.text.find_first_not_of("0123456789") != std::string::npos)
            throw std::logic_error("a renumbered part is given other than a number");
    auto found = parts_.find(part.key());
    if (found == parts_.end() || !found->second.as_copied()) {
        put(part, with_runs(read(part), runs));
        return;
    }
    auto origin = found->second.origin;
    note_name(part);
    parts_[part.key()] = Part{origin, nullptr, nullptr, nullptr,
                              std::make_shared<const std::vector<ByteRun>>(std::move(runs))};
}

void Package::set_content_type(const PartName& part, const std::string& type) {
    record_content_type(part);
    content_types_.assign(part, type);
}

void Package::set_main_content_type(const PartName& part, std::string type) {
    record_content_type(part);
    content_types_.set_override(part, std::move(type));
}

void Package::set_relationships(const PartName& part, Relationships relationships,
                                std::optional<RawOrigin> written) {
    auto rels = part.rels_name();
    if (relationships.empty()) {
        remove(rels);
        return;
    }
    note_name(rels);
    parts_[rels.key()] =
        Part{written, nullptr, std::make_shared<Relationships>(std::move(relationships))};
    if (content_type(rels) != schema::content_type::relationships)
        set_content_type(rels, std::string(schema::content_type::relationships));
}

// Turning a part into its parsed form changes nothing in it, so it is not recorded. The form
// returned may be changed, so the entry it was read from no longer stands for it.
Relationships* Package::parsed_relationships(const PartName& part) {
    auto found = parts_.find(part.rels_name().key());
    if (found == parts_.end())
        return nullptr;
    if (!found->second.relationships) {
        auto parsed = read_relationships(*this, part, file_of(part.rels_name()));
        found->second =
            Part{std::nullopt, nullptr, std::make_shared<Relationships>(std::move(parsed))};
    }
    found->second.origin.reset();
    return found->second.relationships.get();
}

const Relationships& Package::live_relationships(const PartName& part) {
    static const Relationships none;
    const auto* parsed = parsed_relationships(part);
    return parsed ? *parsed : none;
}

std::string Package::add_relationship(const PartName& part, std::string type, std::string target) {
    auto* relationships = parsed_relationships(part);
    if (!relationships) {
        auto rels = part.rels_name();
        note_name(rels);
        parts_[rels.key()] = Part{std::nullopt, nullptr, std::make_shared<Relationships>()};
        if (content_type(rels) != schema::content_type::relationships)
            set_content_type(rels, std::string(schema::content_type::relationships));
        relationships = parsed_relationships(part);
    }
    auto id = relationships->add(std::move(type), std::move(target));
    if (journal_.recording()) {
        journal_.note_relationship(part, id);
        journal_.add_step(
            [this, key = part.rels_name().key(), id] { parts_.at(key).relationships->remove(id); });
    }
    return id;
}

void Package::remove_relationship(const PartName& part, const std::string& id) {
    auto* relationships = parsed_relationships(part);
    if (!relationships || !relationships->find(id))
        return;
    if (journal_.recording())
        journal_.add_step([this, key = part.rels_name().key(), old = *relationships] {
            *parts_.at(key).relationships = old;
        });
    relationships->remove(id);
}

XmlEditor Package::edit_xml(const PartName& part) {
    auto found = parts_.find(part.key());
    if (found == parts_.end() || !found->second.xml) {
        auto document = std::make_shared<pugi::xml_document>();
        if (auto parsed = parse_xml(*document, read(part)); !parsed)
            throw Error(ErrorKind::damaged, file_of(part), not_well_formed(part.str(), parsed),
                        part);
        found = parts_.find(part.key());
        found->second = Part{std::nullopt, nullptr, nullptr, std::move(document)};
    }
    return XmlEditor(*found->second.xml, journal_);
}

void Package::remove(const PartName& part) {
    if (!contains(part))
        return;
    record(part);
    parts_.erase(part.key());
    auto place = std::find(order_.begin(), order_.end(), part);
    if (journal_.recording())
        journal_.add_step([this, part, at = place - order_.begin()] {
            order_.insert(order_.begin() + at, part);
        });
    order_.erase(place);
    record_content_type(part);
    content_types_.remove(part);
    remove(part.rels_name());
}

PartName Package::free_name(const PartName& like) {
    auto numbered = split_number(like);
    auto key = number_key(numbered);
    auto& highest = highest_number_[key];
    record_number(key);
    while (true) {
        PartName candidate(numbered.stem + std::to_string(++highest) + numbered.extension);
        if (!contains(candidate))
            return candidate;
    }
}

// A part the engine rewrote may still name a relationship its input lacked: such references
// are emptied, as an office suite would, since the part is in memory anyway. Nothing when the
// part is sound as it is.
std::optional<std::string> Package::mended_xml(const PartName& part, std::string_view bytes,
                                               const References& references,
                                               XmlListener* listener) const {
    if (!xml_fault(bytes, &references, listener))
        return std::nullopt;
    pugi::xml_document xml;
    std::string mended(bytes);
    if (parse_xml(xml, mended)) {
        clear_unknown_references(xml.document_element(), references);
        mended = write_xml(xml);
    }
    if (auto fault = xml_fault(mended, &references, listener))
        throw Error(ErrorKind::damaged, file_of(part),
                    translate("part %1$s: %2$s", {part.str(), *fault}), part);
    return mended;
}

void Package::write(PackageWriter& writer, const Progress& progress, const PartWatch& watch) const {
    // The parts copied as they are: all but a little of a package large enough for the room
    // set aside to matter.
    std::uint64_t copied = 0;
    for (const auto& name : order_) {
        if (const auto& part = parts_.at(name.key()); part.as_copied())
            copied += part.origin->entry.compressed_size;
    }
    writer.reserve(copied);
    const auto completed = content_types_.completed_for(order_);
    const auto& types = completed ? *completed : content_types_;
    writer.add_bytes(content_types_part, types.to_xml());
    const std::size_t total = order_.size() + 1;
    std::size_t done = 1;
    for (const auto& name : order_) {
        if (watch.held_back && *watch.held_back == name) {
            if (progress)
                progress(++done, total);
            continue;
        }
        const auto& part = parts_.at(name.key());
        if (part.relationships && !part.origin) {
            writer.add_bytes(name, part.relationships->to_xml());
            if (progress)
                progress(++done, total);
            continue;
        }
        bool xml = is_xml_part(name, types.of(name).value_or(""));
        std::optional<Relationships> relationships;
        if (xml && !name.rels_source())
            relationships = this->relationships(name);
        auto* listener = xml && watch.listener
                             ? watch.listener(name, relationships ? &*relationships : nullptr)
                             : nullptr;
        if (part.as_copied()) {
            writer.add_copy(name, *part.origin->package, part.origin->entry, xml,
                            std::move(relationships), listener);
        } else if (part.runs) {
            writer.add_renumbered_copy(name, read(name), *part.origin->package, part.origin->entry,
                                       xml, std::move(relationships), listener);
        } else {
            std::optional<References> references;
            if (relationships)
                references.emplace(References{schema::rel_ns, *relationships});
            std::string written = part.bytes ? std::string() : read(name);
            std::string_view bytes = part.bytes ? std::string_view(*part.bytes) : written;
            auto mended =
                references ? mended_xml(name, bytes, *references, listener) : std::nullopt;
            if (listener && !references)
                xml_fault(bytes, nullptr, listener);
            writer.add_bytes(name, mended ? *mended : bytes);
        }
        if (progress)
            progress(++done, total);
    }
}

PendingChanges::PendingChanges(Package& package) : package_(package) {
    package_.journal_.begin();
}

PendingChanges::~PendingChanges() {
    if (!kept_)
        package_.journal_.undo();
}

void PendingChanges::keep() noexcept {
    package_.journal_.forget();
    kept_ = true;
}

bool PendingChanges::existed_before(const PartName& part) const {
    return package_.journal_.existed(part).value_or(package_.contains(part));
}

std::vector<PartName> PendingChanges::added_names() const {
    std::vector<PartName> names;
    for (const auto& name : package_.journal_.added())
        if (package_.contains(name))
            names.push_back(name);
    return names;
}

const std::vector<PartName>& PendingChanges::changed_names() const noexcept {
    return package_.journal_.changed();
}

const std::vector<std::pair<PartName, std::string>>&
PendingChanges::added_relationships() const noexcept {
    return package_.journal_.added_relationships();
}

std::optional<PartName> linked_part(Package& package, const PartName& from, std::string_view type) {
    return first_linked(package, from, package.live_relationships(from), type);
}

} // namespace hapchigi::opc
