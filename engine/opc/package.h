#pragma once

#include "engine/opc/byte_runs.h"
#include "engine/opc/change_journal.h"
#include "engine/opc/deflater.h"
#include "engine/opc/package_view.h"
#include "engine/opc/progress.h"
#include "engine/opc/xml_editor.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace hapchigi::opc {

class InputPackage;
class PackageWriter;
class XmlListener;
struct References;

// What a save learns of parts from the check of their XML as it writes them, and the part it
// leaves for its caller to write from that once the writer's copies are finished.
struct PartWatch {
    // The listener for a part's XML, given the part's relationships as the save found them
    // (none for a relationships part); none for a part nothing is learnt of.
    std::function<XmlListener*(const PartName&, const Relationships*)> listener;
    std::optional<PartName> held_back;
};

// The package being built: each part is an entry of an open input, to be copied as its
// compressed bytes, fresh bytes, or a parsed form changed in place. A run of changes (see
// PendingChanges) records how to take each change back, so that a failed insertion leaves the
// package untouched without copying it whole.
class Package : public PackageView {
public:
    // Takes every part of `input` as it is; the input must stay open while the package lives.
    explicit Package(const InputPackage& input);
    // A copy has parsed parts of its own: changing one package leaves the other as it was. It
    // starts with no run of changes under way.
    Package(const Package& other);
    Package& operator=(const Package& other);
    Package(Package&&) noexcept = default;
    Package& operator=(Package&&) noexcept = default;

    bool contains(const PartName& part) const override;
    std::string read(const PartName& part) const override;
    std::optional<std::string> content_type(const PartName& part) const override;
    Relationships relationships(const PartName& part) const override;
    std::optional<RawOrigin> origin(const PartName& part) const override;
    // The input a part still held as an entry comes from, else the first input: the file an
    // error about the part names.
    std::filesystem::path file_of(const PartName& part) const;

    void put(const PartName& part, std::string bytes);
    void put_copy(const PartName& part, RawOrigin origin);
    // Puts numbers in place of runs of the part's bytes, each placed in the bytes as they are now
    // and within the value of an attribute that names no relationship: the part is then as sound
    // as it was. A part still an input's entry stays one, the numbers put in whenever it is read
    // or written, and is checked as that entry when saved: an output of thousands of parts
    // renumbered so holds no copy of their bytes.
    void renumber(const PartName& part, std::vector<ByteRun> runs);
    void set_content_type(const PartName& part, const std::string& type);
    void set_main_content_type(const PartName& part, std::string type);
    // Writes the part's relationships part, or removes it when there are none. When `written`,
    // an input's relationships part, holds them as they are, it is copied as its compressed
    // bytes rather than written anew.
    void set_relationships(const PartName& part, Relationships relationships,
                           std::optional<RawOrigin> written = std::nullopt);

    // Parts that grow with every insertion (the presentation and its relationships) stay parsed
    // and are changed in place, each change recorded as a step to take back, so that an
    // insertion costs the same however many came before it.
    //
    // The part's relationships, parsed once; none when it has no relationships part.
    const Relationships& live_relationships(const PartName& part);
    // Adds a relationship under a fresh id and returns that id.
    std::string add_relationship(const PartName& part, std::string type, std::string target);
    void remove_relationship(const PartName& part, const std::string& id);
    // The part's XML, parsed once; throws Error when it is not well-formed.
    XmlEditor edit_xml(const PartName& part);
    // Removes the part, its relationships and its content type override.
    void remove(const PartName& part);

    // A name like `like` (same folder, same stem, same extension) with a number not in use.
    PartName free_name(const PartName& like);

    // The names of the parts, in the order they were added: a view of the package, changed by
    // any change to it. Written out rather than as a std::views::transform, which clang 14 (the
    // fuzzer's compiler) cannot build over libstdc++ 12.
    class Names {
    public:
        class iterator {
        public:
            using value_type = PartName;
            using difference_type = std::ptrdiff_t;
            using reference = const PartName&;
            using pointer = const PartName*;
            using iterator_category = std::forward_iterator_tag;
            iterator() = default;
            explicit iterator(std::vector<const PartName*>::const_iterator at) : at_(at) {}
            const PartName& operator*() const { return **at_; }
            const PartName* operator->() const { return *at_; }
            iterator& operator++() {
                ++at_;
                return *this;
            }
            iterator operator++(int) {
                auto was = *this;
                ++at_;
                return was;
            }
            bool operator==(const iterator&) const = default;

        private:
            std::vector<const PartName*>::const_iterator at_{};
        };
        explicit Names(const std::vector<const PartName*>& order) : order_(&order) {}
        iterator begin() const { return iterator(order_->begin()); }
        iterator end() const { return iterator(order_->end()); }

    private:
        const std::vector<const PartName*>* order_;
    };
    Names names() const { return Names(order_); }
    // The names as they are now, for going through them while the package changes.
    std::vector<PartName> name_list() const { return {names().begin(), names().end()}; }
    void write(PackageWriter& writer, const Progress& progress = {},
               const PartWatch& watch = {}) const;

private:
    friend class PendingChanges;

    // Where a part still an input's entry lives: the entry without its name, which the package
    // keeps once for all the parts copied from entries of that name (see entry_names_). Tens of
    // thousands of parts each held a copy of their entry whole.
    struct Origin {
        const SourcePackage* package = nullptr;
        const PartName* name = nullptr;
        std::uint64_t size = 0;
        std::uint64_t compressed_size = 0;
        std::uint64_t data_offset = 0;
        std::uint32_t crc = 0;
        std::int32_t method = 0;

        explicit operator bool() const noexcept { return package != nullptr; }
        Entry entry() const;
    };
    using Bytes = std::shared_ptr<const std::string>;
    using ParsedRelationships = std::shared_ptr<Relationships>;
    using ParsedXml = std::shared_ptr<pugi::xml_document>;
    using Runs = std::shared_ptr<const std::vector<ByteRun>>; // numbers put in the origin's bytes
    // One of the five: an entry of an input, fresh bytes, parsed relationships, parsed XML, or
    // an entry renumbered. A relationships part may be both an entry and its parsed form, until
    // the form changes. A part removed keeps its place in parts_ with neither, so that
    // order_ can point at the names there.
    struct Part {
        Origin origin;
        std::variant<std::monostate, Bytes, ParsedRelationships, ParsedXml, Runs> form;

        bool present() const noexcept { return origin || form.index() != 0; }
        const Bytes* bytes() const noexcept { return std::get_if<Bytes>(&form); }
        Relationships* relationships() const noexcept {
            auto* parsed = std::get_if<ParsedRelationships>(&form);
            return parsed ? parsed->get() : nullptr;
        }
        pugi::xml_document* xml() const noexcept {
            auto* parsed = std::get_if<ParsedXml>(&form);
            return parsed ? parsed->get() : nullptr;
        }
        const Runs* runs() const noexcept { return std::get_if<Runs>(&form); }
        // Still the entry's own bytes, to be copied as they are.
        bool as_copied() const noexcept { return origin && !runs(); }
    };
    // Names compared as they are written, case and all: the name an error about an entry gives.
    struct ExactHash {
        std::size_t operator()(const PartName& name) const noexcept {
            return std::hash<std::string>{}(name.str());
        }
    };
    struct ExactEqual {
        bool operator()(const PartName& a, const PartName& b) const noexcept {
            return a.str() == b.str();
        }
    };

    const Part* find(const PartName& part) const;
    Part* find(const PartName& part);
    Origin held_origin(const RawOrigin& origin);
    Relationships* parsed_relationships(const PartName& part);
    std::optional<std::string> mended_xml(const PartName& part, std::string_view bytes,
                                          const References& references,
                                          XmlListener* listener) const;
    Deflater::Check fresh_check(const PartName& part, const Relationships* held,
                                std::optional<Relationships> read, XmlListener* listener) const;
    // The part's place, added (and listed in order_) when the part is not there.
    Part& note_name(const PartName& part);
    void record(const PartName& part);
    void record_content_type(const PartName& part);
    void record_number(const std::string& key);

    const SourcePackage* first_source_;
    ContentTypes content_types_;
    // Each part's name is held once, as the key of its place; order_ points at those keys,
    // which stay where they are as parts are added, removed and put back.
    std::unordered_map<PartName, Part, PartNameHash> parts_;
    std::vector<const PartName*> order_;
    std::unordered_set<PartName, ExactHash, ExactEqual> entry_names_;
    std::unordered_map<std::string, unsigned long> highest_number_;
    ChangeJournal journal_;
};

// A run of changes to a package, taken back when it ends unless it was kept. What the run has
// done so far is asked of it: the code making the changes (an insertion) sees what it added.
class PendingChanges {
public:
    explicit PendingChanges(Package& package);
    PendingChanges(const PendingChanges&) = delete;
    PendingChanges& operator=(const PendingChanges&) = delete;
    ~PendingChanges();
    void keep() noexcept;

    // Whether `part` was in the package when the run began.
    bool existed_before(const PartName& part) const;
    // The parts added since, in order.
    std::vector<PartName> added_names() const;
    // The parts that were there before and have been replaced or removed since, in order. Parts
    // changed in place (see Package::edit_xml, Package::add_relationship) are not among them.
    const std::vector<PartName>& changed_names() const noexcept;
    // The relationships Package::add_relationship() has added since: source part and id.
    const std::vector<std::pair<PartName, std::string>>& added_relationships() const noexcept;

private:
    Package& package_;
    bool kept_ = false;
};

// The internal part `from` points at with a relationship of `type`, reading the package's
// relationships without copying them.
std::optional<PartName> linked_part(Package& package, const PartName& from, std::string_view type);

} // namespace hapchigi::opc
