/*
 * Holds a package under construction as a map of parts, each either a reference to an entry of an
 * input or content of its own: bytes, replaced numbers, parsed relationships or an XML document.
 * Changes are noted in a journal while one is recording, and PendingChanges starts it and undoes
 * the steps unless told to keep them. write() walks the parts in their order and hands each to the
 * writer in the form it is held. Checks given to the writer may run after write() returns, so the
 * package must stay unchanged, and the inputs open, until the writer is done.
 */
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
#include <utility>

namespace hapchigi::opc {
namespace {

const PartName content_types_part(schema::content_types_part);

struct NumberedName {
    std::string stem;      // folder and name up to the number
    std::string extension; // with its dot
    unsigned long number = 0;
};

// Only the digits right before the last dot count: "slide12.xml" gives a stem ending in "slide",
// the extension ".xml" and 12. With no digits there, or more than an unsigned long holds,
// from_chars leaves the number at 0, which callers treat as unnumbered.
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

// Lower case makes "Slide3.XML" and "slide3.xml" share one count.
std::string number_key(const NumberedName& name) {
    return lower_ascii(name.stem) + "|" + lower_ascii(name.extension);
}

} // namespace

// Follows `name`, so it may only be called on an origin that has been set.
Entry Package::Origin::entry() const {
    return Entry{.name = *name,
                 .size = size,
                 .compressed_size = compressed_size,
                 .crc = crc,
                 .method = method,
                 .data_offset = data_offset};
}

// Reads no part's bytes: each part only refers to its entry, so the source package must outlive
// this one. The content types part is left out because write() makes it afresh from
// content_types_.
Package::Package(const InputPackage& input)
    : first_source_(&input.package()), content_types_(input.content_types()) {
    const auto& source = input.package();
    for (const auto& entry : source.entries()) {
        if (entry.name == content_types_part)
            continue;
        put_copy(entry.name, RawOrigin{&source, entry});
    }
}

// The copied members still point into `other` or share its changeable forms, which the body puts
// right. Bytes and number runs stay shared, being const. The journal is not copied, so undoing
// changes in one package leaves the other alone.
Package::Package(const Package& other)
    : first_source_(other.first_source_), content_types_(other.content_types_),
      parts_(other.parts_), highest_number_(other.highest_number_) {
    order_.reserve(other.order_.size());
    // order_ holds addresses of keys in parts_, so it is rebuilt from this map's own keys.
    for (const auto* name : other.order_)
        order_.push_back(&parts_.find(*name)->first);
    for (auto& [name, part] : parts_) {
        // The origin's name must point into this package's entry_names_, as the other's set may go
        // first.
        if (part.origin)
            part.origin.name = &*entry_names_.insert(*part.origin.name).first;
        if (auto* relationships = part.relationships())
            part.form = std::make_shared<Relationships>(*relationships);
        if (auto* xml = part.xml()) {
            auto copy = std::make_shared<pugi::xml_document>();
            copy->reset(*xml);
            part.form = std::move(copy);
        }
    }
}

// The copy is complete before anything here is replaced, so a failure while copying leaves this
// package as it was.
Package& Package::operator=(const Package& other) {
    if (this != &other)
        *this = Package(other);
    return *this;
}

// A name can stay in the map after its part is removed, so an entry that is not present counts as
// no part.
const Package::Part* Package::find(const PartName& part) const {
    auto found = parts_.find(part);
    return found != parts_.end() && found->second.present() ? &found->second : nullptr;
}

Package::Part* Package::find(const PartName& part) {
    return const_cast<Part*>(std::as_const(*this).find(part));
}

// Entry names are kept once in entry_names_ and pointed to, so an entry put under several part
// names stores its name a single time.
Package::Origin Package::held_origin(const RawOrigin& origin) {
    const auto& entry = origin.entry;
    return Origin{.package = origin.package,
                  .name = &*entry_names_.insert(entry.name).first,
                  .size = entry.size,
                  .compressed_size = entry.compressed_size,
                  .data_offset = entry.data_offset,
                  .crc = entry.crc,
                  .method = entry.method};
}

bool Package::contains(const PartName& part) const {
    return find(part) != nullptr;
}

std::string Package::read(const PartName& part) const {
    const auto* stored = find(part);
    if (!stored)
        throw Error(ErrorKind::damaged, first_source_->display_name(),
                    translate("part %1$s is missing", {part.str()}));
    if (const auto* bytes = stored->bytes())
        return **bytes;
    // Relationships that still have an origin are the same as the stored entry, so they skip this
    // and are read from the input below.
    if (stored->relationships() && !stored->origin)
        return stored->relationships()->to_xml();
    if (const auto* xml = stored->xml())
        return write_xml(*xml);
    auto bytes = stored->origin.package->read(stored->origin.entry());
    const auto* runs = stored->runs();
    return runs ? with_runs(bytes, **runs) : bytes;
}

std::optional<std::string> Package::content_type(const PartName& part) const {
    return content_types_.of(part);
}

Relationships Package::relationships(const PartName& part) const {
    auto rels = part.rels_name();
    const auto* found = find(rels);
    if (found && found->relationships())
        return *found->relationships();
    // An input's part as it is stored: parsed once for all the slides that share it, as when
    // the input was opened. One that does not parse is read again to say why.
    if (found && found->origin) {
        const auto& origin = found->origin;
        if (auto parsed = RelationshipsCache::shared().read(*origin.package, origin.entry()))
            return std::move(*parsed);
    }
    return read_relationships(*this, part, file_of(rels));
}

// In a package built from several inputs, an error should name the file the part came from; a part
// with no origin falls back to the first input.
std::filesystem::path Package::file_of(const PartName& part) const {
    const auto* found = find(part);
    if (found && found->origin)
        return found->origin.package->display_name();
    return first_source_->display_name();
}

// A renumbered part has an origin too, but its bytes differ from the entry, so it yields nothing
// here.
std::optional<RawOrigin> Package::origin(const PartName& part) const {
    const auto* found = find(part);
    if (!found || !found->as_copied())
        return std::nullopt;
    return RawOrigin{found->origin.package, found->origin.entry()};
}

// Remembers how to put the part back as it is now, before it changes.
void Package::record(const PartName& part) {
    if (!journal_.recording())
        return;
    // A new name gets a blank entry, so undoing blanks the slot again rather than erasing it, and
    // addresses held in order_ and in earlier steps stay good.
    auto [place, added] = parts_.try_emplace(part);
    journal_.note_part(part, place->second.present());
    // The saved Part shares its form with the live one. Changes made inside a parsed form
    // therefore need steps of their own, as add_relationship() adds.
    journal_.add_step([slot = &place->second, old = place->second] { *slot = old; });
}

// The snapshot is taken at once, so this must be called before the type changes.
void Package::record_content_type(const PartName& part) {
    journal_.add_step([this, old = content_types_.snapshot(part)] { content_types_.restore(old); });
}

// A key not seen before is saved as 0, which free_name() treats the same as no count.
void Package::record_number(const std::string& key) {
    journal_.add_step([this, key, old = highest_number_[key]] { highest_number_[key] = old; });
}

// Readies the slot for a part about to be written and returns it for the caller to fill. record()
// has to come first, while the slot still holds the old part.
Package::Part& Package::note_name(const PartName& part) {
    record(part);
    auto [place, added] = parts_.try_emplace(part);
    // A replaced part keeps its place in the order, while a new or previously removed one goes to
    // the end. pop_back() undoes this only if later additions have been undone already.
    if (!place->second.present()) {
        order_.push_back(&place->first);
        journal_.add_step([this] { order_.pop_back(); });
    }
    // Only numbered names take part in choosing free ones: a relationships part's ends in
    // its part's extension, and each would otherwise be remembered on its own.
    auto numbered = split_number(part);
    if (numbered.number > 0) {
        auto key = number_key(numbered);
        auto& highest = highest_number_[key];
        // The count only rises here: with 7 as the highest, "slide3.xml" leaves it alone and
        // "slide12.xml" makes it 12.
        if (highest < numbered.number) {
            record_number(key);
            highest = numbered.number;
        }
    }
    return place->second;
}

void Package::put(const PartName& part, std::string bytes) {
    note_name(part) = Part{{}, std::make_shared<const std::string>(std::move(bytes))};
}

void Package::put_copy(const PartName& part, RawOrigin origin) {
    note_name(part) = Part{held_origin(origin), {}};
}

// A part still as copied keeps its origin and only remembers the runs, which read() applies on
// demand. Each run's text must be one or more digits, or nothing is changed and a logic_error is
// thrown.
void Package::renumber(const PartName& part, std::vector<ByteRun> runs) {
    for (const auto& run : runs)
        if (run.text.empty() || run.text.find_first_not_of("0123456789") != std::string::npos)
            throw std::logic_error("a renumbered part is given other than a number");
    const auto* found = find(part);
    // A second renumbering also comes this way: its runs are applied to what read() returns, with
    // the first ones already in it, and the part becomes plain bytes.
    if (!found || !found->as_copied()) {
        put(part, with_runs(read(part), runs));
        return;
    }
    auto origin = found->origin;
    note_name(part) = Part{origin, std::make_shared<const std::vector<ByteRun>>(std::move(runs))};
}

void Package::set_content_type(const PartName& part, const std::string& type) {
    record_content_type(part);
    content_types_.assign(part, type);
}

void Package::set_main_content_type(const PartName& part, std::string type) {
    record_content_type(part);
    content_types_.set_override(part, std::move(type));
}

// An empty set removes the relationships part. `written` names an entry that already holds these
// same relationships; they must match, since read() then returns that entry's bytes and not the
// parsed set.
void Package::set_relationships(const PartName& part, Relationships relationships,
                                std::optional<RawOrigin> written) {
    auto rels = part.rels_name();
    if (relationships.empty()) {
        remove(rels);
        return;
    }
    relationships.shrink_to_fit();
    note_name(rels) = Part{written ? held_origin(*written) : Origin{},
                           std::make_shared<Relationships>(std::move(relationships))};
    if (content_type(rels) != schema::content_type::relationships)
        set_content_type(rels, std::string(schema::content_type::relationships));
}

// Turning a part into its parsed form changes nothing in it, so it is not recorded. The form
// returned may be changed, so the entry it was read from no longer stands for it.
Relationships* Package::parsed_relationships(const PartName& part) {
    auto* found = find(part.rels_name());
    if (!found)
        return nullptr;
    if (!found->relationships()) {
        auto parsed = read_relationships(*this, part, file_of(part.rels_name()));
        found->form = std::make_shared<Relationships>(std::move(parsed));
    }
    // Cleared only after parsing, which may need the origin to read the bytes and to name the
    // file. Left set, it would make read() return the stored entry without later changes.
    found->origin = {};
    return found->relationships();
}

// The reference points into the package and is good until the relationships part is replaced or
// removed. Looking is enough to drop the part's origin, so it is then written from its parsed
// form.
const Relationships& Package::live_relationships(const PartName& part) {
    static const Relationships none;
    const auto* parsed = parsed_relationships(part);
    return parsed ? *parsed : none;
}

std::string Package::add_relationship(const PartName& part, std::string type, std::string target) {
    auto* relationships = parsed_relationships(part);
    if (!relationships) {
        auto rels = part.rels_name();
        note_name(rels) = Part{{}, std::make_shared<Relationships>()};
        if (content_type(rels) != schema::content_type::relationships)
            set_content_type(rels, std::string(schema::content_type::relationships));
        relationships = parsed_relationships(part);
    }
    auto id = relationships->add(std::move(type), std::move(target));
    if (journal_.recording()) {
        journal_.note_relationship(part, id);
        // Undoing by id avoids saving the whole set for each addition. The pointer stays good if
        // put() or remove() later replaces the part, as the Part that record() saves keeps the set
        // alive.
        journal_.add_step([relationships, id] { relationships->remove(id); });
    }
    return id;
}

// An unknown id is ignored. Undo puts back the whole set as it was. Removing the last relationship
// leaves an empty relationships part, unlike set_relationships() with an empty set.
void Package::remove_relationship(const PartName& part, const std::string& id) {
    auto* relationships = parsed_relationships(part);
    if (!relationships || !relationships->find(id))
        return;
    if (journal_.recording())
        journal_.add_step([relationships, old = *relationships] { *relationships = old; });
    relationships->remove(id);
}

// The document is parsed at the first edit and reused by later ones. Parsing alone is not
// recorded; the editor is given the journal for the changes made through it. A missing part throws
// from read().
XmlEditor Package::edit_xml(const PartName& part) {
    auto* found = find(part);
    if (!found || !found->xml()) {
        auto document = std::make_shared<pugi::xml_document>();
        if (auto parsed = parse_xml(*document, read(part)); !parsed)
            throw Error(ErrorKind::damaged, file_of(part), not_well_formed(part.str(), parsed),
                        part);
        found = find(part);
        *found = Part{{}, std::move(document)};
    }
    return XmlEditor(*found->xml(), journal_);
}

// Removes the part, its content type and its own relationships part; the recursion ends at a name
// that contains() does not find. The highest number is left as it is, so free_name() does not give
// a removed part's number out again.
void Package::remove(const PartName& part) {
    if (!contains(part))
        return;
    record(part);
    auto& place = *parts_.find(part);
    // Blanked rather than erased, because order_ and the journal's steps hold addresses inside
    // this entry.
    place.second = Part{};
    auto at = std::find(order_.begin(), order_.end(), &place.first);
    if (journal_.recording())
        journal_.add_step([this, name = &place.first, at = at - order_.begin()] {
            order_.insert(order_.begin() + at, name);
        });
    order_.erase(at);
    record_content_type(part);
    content_types_.remove(part);
    remove(part.rels_name());
}

// Counts on from the highest number known: with 12 reached, a name like "slide3.xml" gives
// "slide13.xml", and "theme.xml" with no count yet gives "theme1.xml". The count moves even before
// the name is used, so two calls in a row give different names.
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
    // Text that does not parse stays unchanged, and the check below then reports its fault.
    if (parse_xml(xml, mended)) {
        clear_unknown_references(xml.document_element(), references);
        mended = write_xml(xml);
    }
    // Emptying references cures only unknown ids, so the result is checked again and what is still
    // wrong ends the save.
    if (auto fault = xml_fault(mended, &references, listener))
        throw Error(ErrorKind::damaged, file_of(part),
                    translate("part %1$s: %2$s", {part.str(), *fault}), part);
    return mended;
}

// The check of a part written anew runs beside the save, as copies' checks do: the
// presentation's list of thousands of slides took as long to check as the rest of its writing.
// Its relationships are those `held` by the package, which stay as they are meanwhile, or
// those `read` for it.
Deflater::Check Package::fresh_check(const PartName& part, const Relationships* held,
                                     std::optional<Relationships> read,
                                     XmlListener* listener) const {
    // The check may run on the deflater's thread after this call has ended, so it owns the name
    // and any relationships read for it, and only `held` is borrowed.
    if (held || read)
        return [this, part, held, read = std::move(read), listener](std::string_view bytes) {
            return mended_xml(part, bytes, {schema::rel_ns, read ? *read : *held}, listener);
        };
    if (listener)
        return [listener](std::string_view bytes) -> std::optional<std::string> {
            xml_fault(bytes, nullptr, listener);
            return std::nullopt;
        };
    return {};
}

void Package::write(PackageWriter& writer, const Progress& progress, const PartWatch& watch) const {
    // The parts copied as they are: all but a little of a package large enough for the room
    // set aside to matter.
    std::uint64_t copied = 0;
    std::size_t name_bytes = 0;
    // remove() takes a name out of the order as it blanks the part, so find() is used here and
    // below without a null test.
    for (const auto& name : names()) {
        if (const auto* part = find(name); part->as_copied())
            copied += part->origin.compressed_size;
        // The leading slash of a part name is not stored in a zip entry's name:
        // "/ppt/presentation.xml" counts 20 bytes, not 21.
        name_bytes += name.str().size() - 1;
    }
    writer.reserve(copied);
    const auto completed = content_types_.completed_for(names());
    const auto& types = completed ? *completed : content_types_;
    writer.add_bytes(content_types_part, types.to_xml());
    // Once the content types' text, of about the same size, has gone.
    writer.reserve_directory(order_.size(), name_bytes);
    // The content types part, already added, is the extra one. With 3 parts the total is 4 and the
    // calls report 2, 3 and 4.
    const std::size_t total = order_.size() + 1;
    std::size_t done = 1;
    for (const auto& name : names()) {
        // The part held back is not written, but it still counts, so that progress reaches the
        // total.
        if (watch.held_back && *watch.held_back == name) {
            if (progress)
                progress(++done, total);
            continue;
        }
        const auto& part = *find(name);
        if (part.relationships() && !part.origin) {
            writer.add_bytes(name, part.relationships()->to_xml());
            if (progress)
                progress(++done, total);
            continue;
        }
        bool xml = is_xml_part(name, types.of(name).value_or(""));
        // Those held parsed are lent, not copied: the presentation's list thousands long.
        std::optional<Relationships> read_relationships;
        const Relationships* relationships = nullptr;
        // A relationships part has no relationships of its own to check against.
        if (xml && !name.rels_source()) {
            const auto* held = find(name.rels_name());
            relationships = held && held->relationships()
                                ? held->relationships()
                                : &read_relationships.emplace(this->relationships(name));
        }
        // The copies are checked after this returns, so they take relationships of their own.
        auto handed_over = [&]() -> std::optional<Relationships> {
            if (read_relationships)
                return std::move(read_relationships);
            return relationships ? std::optional(*relationships) : std::nullopt;
        };
        // Asked for before handed_over() runs, which may move the relationships this pointer leads
        // to.
        auto* listener = xml && watch.listener ? watch.listener(name, relationships) : nullptr;
        if (part.as_copied()) {
            writer.add_copy(name, *part.origin.package, part.origin.entry(), xml, handed_over(),
                            listener);
        } else if (part.runs()) {
            writer.add_renumbered_copy(name, read(name), *part.origin.package, part.origin.entry(),
                                       xml, handed_over(), listener);
        } else {
            const auto* bytes_held = part.bytes();
            // Held bytes are viewed in place; other forms are built into `written`, which must
            // outlive the view.
            std::string written = bytes_held ? std::string() : read(name);
            std::string_view bytes = bytes_held ? std::string_view(**bytes_held) : written;
            // Relationships read just for this part live in a local that ends with this pass of
            // the loop, so they are moved into the check and `held` is null; only those owned by
            // the package are passed by address.
            writer.add_bytes(name, bytes,
                             fresh_check(name, read_relationships ? nullptr : relationships,
                                         std::move(read_relationships), listener));
        }
        if (progress)
            progress(++done, total);
    }
}

PendingChanges::PendingChanges(Package& package) : package_(package) {
    package_.journal_.begin();
}

// Leaving the scope without keep(), as when an exception passes through, takes the changes back,
// so the package must outlive this object.
PendingChanges::~PendingChanges() {
    if (!kept_)
        package_.journal_.undo();
}

void PendingChanges::keep() noexcept {
    package_.journal_.forget();
    kept_ = true;
}

// The journal knows only the parts touched since it began; for one it has no record of, being
// there now means it was there before.
bool PendingChanges::existed_before(const PartName& part) const {
    return package_.journal_.existed(part).value_or(package_.contains(part));
}

// A part added and then removed again is left out.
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

// Works on the package's own parsed set instead of a copy, so `from`'s relationships part loses
// its origin as in live_relationships().
std::optional<PartName> linked_part(Package& package, const PartName& from, std::string_view type) {
    return first_linked(package, from, package.live_relationships(from), type);
}

} // namespace hapchigi::opc
