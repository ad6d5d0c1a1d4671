/*
 * Keeps the package under construction as a map of parts by key, a list of names in writing order,
 * the content types and the highest number used for each kind of name. A part is held in one form
 * at a time, and asking to edit it swaps its entry or bytes for a parsed form. While changes are
 * recorded, each mutator pushes a closure that restores the earlier state, and undo_changes() runs
 * these from the newest back. write() finally goes through the names in order, copying untouched
 * entries and serialising the rest.
 */
#include "engine/pml/package_model.h"

#include "engine/opc/error.h"
#include "engine/opc/package_writer.h"
#include "engine/opc/xml_soundness.h"
#include "engine/opc/xml_text.h"
#include "engine/pml/mends.h"
#include "engine/pml/schema.h"
#include "engine/pml/source_deck.h"

#include <algorithm>
#include <charconv>

namespace hapchigi::pml {
namespace {

const opc::PartName content_types_part(opc::ContentTypes::part);

struct NumberedName {
    std::string stem;      // folder and name up to the number
    std::string extension; // with its dot
    unsigned long number = 0;
};

// "slide12.xml" splits into a stem ending in "slide", the number 12 and ".xml". Without trailing
// digits, or with a number too large for the type, from_chars leaves the number at 0.
NumberedName split_number(const opc::PartName& part) {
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

// Office suites read these as XML; VML, which old writers made HTML-like, they read leniently.
bool is_xml(const opc::PartName& part, std::string_view content_type) {
    auto name = opc::lower_ascii(part.str());
    return content_type.ends_with("+xml") || content_type == "application/xml" ||
           content_type == "text/xml" || name.ends_with(".xml") || name.ends_with(".rels");
}

// Lower case makes names that differ only in case share one counter.
std::string number_key(const NumberedName& name) {
    return opc::lower_ascii(name.stem) + "|" + opc::lower_ascii(name.extension);
}

} // namespace

PackageModel::PackageModel(const opc::SourcePackage& source)
    : first_source_(&source), content_types_([&] {
          const auto* entry = source.find(content_types_part);
          auto types = entry ? opc::ContentTypes::parse(source.read(*entry)) : std::nullopt;
          if (!types)
              throw opc::Error(opc::ErrorKind::damaged, source.path(),
                               "missing or malformed [Content_Types].xml");
          return std::move(*types);
      }()) {
    for (const auto& entry : source.entries()) {
        // The content types live in content_types_, and write() produces their part itself;
        // keeping the entry as well would write it twice.
        if (entry.name == content_types_part)
            continue;
        // Only pointers to the package and its entry are kept, so the source has to outlive the
        // model and its entries must stay where they are.
        put_copy(entry.name, RawOrigin{&source, &entry});
    }
}

// The undo record is left out on purpose: its closures hold the other model's `this` and would
// change that one. A copy therefore starts with nothing recorded.
PackageModel::PackageModel(const PackageModel& other)
    : first_source_(other.first_source_), content_types_(other.content_types_),
      order_(other.order_), parts_(other.parts_), highest_number_(other.highest_number_) {
    // Copying the map copied only shared pointers. The parsed forms can change in place, so each
    // is cloned; the bytes are const and may stay shared.
    for (auto& [key, part] : parts_) {
        if (part.relationships)
            part.relationships = std::make_shared<opc::Relationships>(*part.relationships);
        if (part.xml) {
            auto copy = std::make_shared<pugi::xml_document>();
            copy->reset(*part.xml);
            part.xml = std::move(copy);
        }
    }
}

PackageModel& PackageModel::operator=(const PackageModel& other) {
    // The copy is complete before anything is assigned, so a failure while copying leaves this
    // model as it was.
    if (this != &other)
        *this = PackageModel(other);
    return *this;
}

bool PackageModel::contains(const opc::PartName& part) const {
    return parts_.contains(part.key());
}

std::string PackageModel::read(const opc::PartName& part) const {
    auto found = parts_.find(part.key());
    if (found == parts_.end())
        throw opc::Error(opc::ErrorKind::damaged, first_source_->path(),
                         "part " + part.str() + " is missing");
    const auto& stored = found->second;
    if (stored.bytes)
        return *stored.bytes;
    if (stored.relationships)
        return stored.relationships->to_xml();
    if (stored.xml)
        return opc::write_xml(*stored.xml);
    // With the other three forms empty, the origin must be set. That holds because whoever calls
    // note_name() fills the empty part it leaves.
    return stored.origin->package->read(*stored.origin->entry);
}

std::optional<std::string> PackageModel::content_type(const opc::PartName& part) const {
    return content_types_.of(part);
}

opc::Relationships PackageModel::relationships(const opc::PartName& part) const {
    auto found = parts_.find(part.rels_name().key());
    if (found != parts_.end() && found->second.relationships)
        return *found->second.relationships;
    return read_relationships(*this, part, file_of(part.rels_name()));
}

const std::filesystem::path& PackageModel::file_of(const opc::PartName& part) const {
    auto found = parts_.find(part.key());
    if (found != parts_.end() && found->second.origin)
        return found->second.origin->package->path();
    return first_source_->path();
}

std::optional<RawOrigin> PackageModel::origin(const opc::PartName& part) const {
    auto found = parts_.find(part.key());
    if (found == parts_.end())
        return std::nullopt;
    return found->second.origin;
}

void PackageModel::begin_changes() {
    undo_.clear();
    existed_.clear();
    added_.clear();
    changed_.clear();
    added_relationships_.clear();
    recording_ = true;
}

void PackageModel::keep_changes() noexcept {
    recording_ = false;
    undo_.clear();
    existed_.clear();
    added_.clear();
    changed_.clear();
    added_relationships_.clear();
    new_nodes_.clear();
}

void PackageModel::undo_changes() noexcept {
    recording_ = false;
    // The order matters, since a step expects the state its own change left behind: the one that
    // pops the last name off order_ hits the right name only once later additions are gone.
    for (auto step = undo_.rbegin(); step != undo_.rend(); ++step)
        (*step)();
    keep_changes();
}

bool PackageModel::existed_before(const opc::PartName& part) const {
    auto found = existed_.find(part.key());
    // A part with no entry has not been put, replaced or removed during the recording, so its
    // presence now equals its presence then.
    return found != existed_.end() ? found->second : contains(part);
}

std::vector<opc::PartName> PackageModel::added_names() const {
    std::vector<opc::PartName> names;
    // A part added and then removed again stays in added_, so it is filtered out here.
    for (const auto& name : added_)
        if (contains(name))
            names.push_back(name);
    return names;
}

// Remembers how to put the part back as it is now, before it changes.
void PackageModel::record(const opc::PartName& part) {
    if (!recording_)
        return;
    auto key = part.key();
    auto found = parts_.find(key);
    bool present = found != parts_.end();
    // Only the first change to a part decides its list: one that is added, then replaced, stays in
    // added_ and does not appear in changed_.
    if (existed_.try_emplace(key, present).second)
        (present ? changed_ : added_).push_back(part);
    // This copies pointers, not contents. Changes made in place to a shared parsed form are taken
    // back by steps of their own, such as those in add_relationship().
    std::optional<Part> old = present ? std::optional(found->second) : std::nullopt;
    undo_.push_back([this, key = std::move(key), old = std::move(old)] {
        if (old)
            parts_.insert_or_assign(key, *old);
        else
            parts_.erase(key);
    });
}

// The closure takes its snapshot while being built, so this has to be called before the content
// type changes.
void PackageModel::record_content_type(const opc::PartName& part) {
    if (recording_)
        undo_.push_back(
            [this, old = content_types_.snapshot(part)] { content_types_.restore(old); });
}

void PackageModel::record_number(const std::string& key) {
    if (recording_)
        undo_.push_back([this, key, old = highest_number_[key]] { highest_number_[key] = old; });
}

// Enters a name ahead of its content: a new part gets an empty entry, which the caller must fill,
// and the last place in order_, while a replaced part keeps its place.
void PackageModel::note_name(const opc::PartName& part) {
    // Recorded before the entry is made; otherwise a new part would look as if it had been there
    // and undoing would not erase it.
    record(part);
    auto [it, added] = parts_.try_emplace(part.key());
    if (added) {
        order_.push_back(part);
        if (recording_)
            undo_.push_back([this] { order_.pop_back(); });
    }
    auto numbered = split_number(part);
    auto key = number_key(numbered);
    auto& highest = highest_number_[key];
    // With 4 as the highest, noting "slide7.xml" saves 4 for undoing and raises the counter to 7,
    // so free_name() tries 8 next. A lower number changes nothing and needs no step.
    if (highest < numbered.number)
        record_number(key);
    highest = std::max(highest, numbered.number);
}

void PackageModel::put(const opc::PartName& part, std::string bytes) {
    note_name(part);
    parts_[part.key()] = Part{std::nullopt, std::make_shared<const std::string>(std::move(bytes))};
}

void PackageModel::put_copy(const opc::PartName& part, RawOrigin origin) {
    note_name(part);
    parts_[part.key()] = Part{origin, nullptr};
}

void PackageModel::set_content_type(const opc::PartName& part, const std::string& type) {
    record_content_type(part);
    content_types_.assign(part, type);
}

void PackageModel::set_main_content_type(const opc::PartName& part, std::string type) {
    record_content_type(part);
    content_types_.set_override(part, std::move(type));
}

void PackageModel::set_relationships(const opc::PartName& part,
                                     const opc::Relationships& relationships) {
    auto rels = part.rels_name();
    if (relationships.empty()) {
        remove(rels);
        return;
    }
    note_name(rels);
    parts_[rels.key()] =
        Part{std::nullopt, nullptr, std::make_shared<opc::Relationships>(relationships)};
    // The type is set only when the look-up does not already give it, which spares an undo step.
    if (content_type(rels) != schema::content_type::relationships)
        set_content_type(rels, std::string(schema::content_type::relationships));
}

// Turning a part into its parsed form changes nothing in it, so it is not recorded.
opc::Relationships* PackageModel::parsed_relationships(const opc::PartName& part) {
    auto found = parts_.find(part.rels_name().key());
    if (found == parts_.end())
        return nullptr;
    if (!found->second.relationships) {
        auto parsed = read_relationships(*this, part, file_of(part.rels_name()));
        // The parsed form replaces the entry or bytes, so from here on reading and writing the
        // part serialise this object.
        found->second =
            Part{std::nullopt, nullptr, std::make_shared<opc::Relationships>(std::move(parsed))};
    }
    return found->second.relationships.get();
}

// The reference is to the stored object itself, so later additions show through it, and replacing
// or removing the relationships part may end its life. The shared empty list is different:
// relationships added afterwards do not appear in it.
const opc::Relationships& PackageModel::live_relationships(const opc::PartName& part) {
    static const opc::Relationships none;
    const auto* parsed = parsed_relationships(part);
    return parsed ? *parsed : none;
}

std::string PackageModel::add_relationship(const opc::PartName& part, std::string type,
                                           std::string target) {
    auto* relationships = parsed_relationships(part);
    if (!relationships) {
        auto rels = part.rels_name();
        note_name(rels);
        // An empty list is stored first, under a name already recorded, so that undoing erases the
        // whole part if it was missing before.
        parts_[rels.key()] = Part{std::nullopt, nullptr, std::make_shared<opc::Relationships>()};
        if (content_type(rels) != schema::content_type::relationships)
            set_content_type(rels, std::string(schema::content_type::relationships));
        relationships = parsed_relationships(part);
    }
    auto id = relationships->add(std::move(type), std::move(target));
    if (recording_) {
        added_relationships_.emplace_back(part, id);
        // The step finds the list by key when it runs, because the object may have been replaced
        // in the meantime; later steps have restored the part by then.
        undo_.push_back(
            [this, key = part.rels_name().key(), id] { parts_.at(key).relationships->remove(id); });
    }
    return id;
}

void PackageModel::remove_relationship(const opc::PartName& part, const std::string& id) {
    auto* relationships = parsed_relationships(part);
    if (!relationships || !relationships->find(id))
        return;
    // The whole list is saved before the removal, so undoing restores it exactly. It is assigned
    // into the existing object, which keeps references to that object usable.
    if (recording_)
        undo_.push_back([this, key = part.rels_name().key(), old = *relationships] {
            *parts_.at(key).relationships = old;
        });
    relationships->remove(id);
}

XmlEditor PackageModel::edit_xml(const opc::PartName& part) {
    auto found = parts_.find(part.key());
    if (found == parts_.end() || !found->second.xml) {
        auto document = std::make_shared<pugi::xml_document>();
        if (!opc::parse_xml(*document, read(part)))
            throw opc::Error(opc::ErrorKind::damaged, file_of(part),
                             part.str() + " is not well-formed");
        // read() throws for a missing part, so this look-up finds an entry. Its old form is
        // dropped only after parsing has succeeded, so malformed XML leaves the part unchanged.
        found = parts_.find(part.key());
        found->second = Part{std::nullopt, nullptr, nullptr, std::move(document)};
    }
    return XmlEditor(*found->second.xml, *this);
}

// A node also counts as new when one of its ancestors was added. The walk ends at the null handle
// above the document, and a null node gives false.
bool PackageModel::inside_new_node(pugi::xml_node node) const {
    for (; node; node = node.parent())
        if (new_nodes_.contains(node.internal_object()))
            return true;
    return false;
}

void PackageModel::remove(const opc::PartName& part) {
    if (!contains(part))
        return;
    record(part);
    parts_.erase(part.key());
    // Every stored part has a place in order_, as note_name() enters both together, so the search
    // succeeds.
    auto place = std::find(order_.begin(), order_.end(), part);
    // Removing B from A, B, C saves position 1, and undoing inserts it there again, before C, so
    // the writing order survives.
    if (recording_)
        undo_.push_back([this, part, at = place - order_.begin()] {
            order_.insert(order_.begin() + at, part);
        });
    order_.erase(place);
    record_content_type(part);
    content_types_.remove(part);
    // The relationships part goes the same way, by recursion, which stops at the first name the
    // model does not hold.
    remove(part.rels_name());
}

// Counts up from the highest number seen, so gaps are not filled: with slides 1 and 12 present,
// the next name ends in 13. The name is not entered into the model, but the counter stays raised,
// so a second call gives 14 even if the first name is still unused.
opc::PartName PackageModel::free_name(const opc::PartName& like) {
    auto numbered = split_number(like);
    auto key = number_key(numbered);
    auto& highest = highest_number_[key];
    record_number(key);
    while (true) {
        opc::PartName candidate(numbered.stem + std::to_string(++highest) + numbered.extension);
        if (!contains(candidate))
            return candidate;
    }
}

// A part the engine rewrote may still name a relationship its input lacked: such references
// are emptied, as an office suite would, since the part is in memory anyway. Nothing when the
// part is sound as it is.
std::optional<std::string> PackageModel::mended_xml(const opc::PartName& part,
                                                    std::string_view bytes,
                                                    const opc::References& references) const {
    // The references take part in this check, so well-formed XML that names an unknown
    // relationship counts as faulty too.
    if (!opc::xml_fault(bytes, &references))
        return std::nullopt;
    pugi::xml_document xml;
    std::string mended(bytes);
    if (opc::parse_xml(xml, mended)) {
        clear_unknown_references(xml.document_element(), references.relationships);
        mended = opc::write_xml(xml);
    }
    // Checked again because clearing references cures only that kind of fault. If parsing failed,
    // `mended` still holds the original bytes and their fault is thrown here.
    if (auto fault = opc::xml_fault(mended, &references))
        throw opc::Error(opc::ErrorKind::damaged, file_of(part),
                         "part " + part.str() + ": " + *fault);
    return mended;
}

void PackageModel::write(opc::PackageWriter& writer, const Progress& progress) const {
    // The completed types serve this write only; the model is const and keeps its own.
    const auto completed = content_types_.completed_for(order_);
    const auto& types = completed ? *completed : content_types_;
    writer.add_bytes(content_types_part, types.to_xml());
    // The extra one is the content types part, which is already written. With 40 parts, progress
    // therefore runs from 2 of 41 to 41 of 41.
    const std::size_t total = order_.size() + 1;
    std::size_t done = 1;
    for (const auto& name : order_) {
        const auto& part = parts_.at(name.key());
        // Relationships parts skip the reference check below, and since they leave the loop body
        // early they report progress themselves.
        if (part.relationships) {
            writer.add_bytes(name, part.relationships->to_xml());
            if (progress)
                progress(++done, total);
            continue;
        }
        bool xml = is_xml(name, types.of(name).value_or(""));
        std::optional<opc::Relationships> relationships;
        std::optional<opc::References> references;
        // Only XML parts that are not relationships parts get references to check against; for the
        // others `checked` stays null and their bytes go out as they are.
        if (xml && !name.rels_source())
            references.emplace(
                opc::References{schema::rel_ns, relationships.emplace(this->relationships(name))});
        const auto* checked = references ? &*references : nullptr;
        if (part.origin) {
            writer.add_copy(name, *part.origin->package, *part.origin->entry, xml, checked);
        } else {
            std::string written = part.xml ? opc::write_xml(*part.xml) : std::string();
            // The view points into `written` or the stored bytes, so `written` has to live until
            // the writer has taken them.
            std::string_view bytes = part.xml ? std::string_view(written) : *part.bytes;
            auto mended = checked ? mended_xml(name, bytes, *checked) : std::nullopt;
            writer.add_bytes(name, mended ? *mended : bytes);
        }
        if (progress)
            progress(++done, total);
    }
}

} // namespace hapchigi::pml
