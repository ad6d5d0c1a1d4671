#pragma once

#include "engine/pml/package_view.h"
#include "engine/pml/progress.h"
#include "engine/pml/xml_editor.h"

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace hapchigi::opc {
class PackageWriter;
struct References;
} // namespace hapchigi::opc

namespace hapchigi::pml {

// The package being built: each part is an entry of an open input, to be copied as its
// compressed bytes, fresh bytes, or a parsed form changed in place. An insertion records how to
// take back each change it makes, so that a failed one leaves the presentation untouched
// without copying the whole package.
class PackageModel : public PackageView {
public:
    // Takes every part of `source` as it is.
    explicit PackageModel(const opc::SourcePackage& source);
    // A copy has parsed parts of its own: changing one model leaves the other as it was.
    PackageModel(const PackageModel& other);
    PackageModel& operator=(const PackageModel& other);
    PackageModel(PackageModel&&) noexcept = default;
    PackageModel& operator=(PackageModel&&) noexcept = default;

    bool contains(const opc::PartName& part) const override;
    std::string read(const opc::PartName& part) const override;
    std::optional<std::string> content_type(const opc::PartName& part) const override;
    opc::Relationships relationships(const opc::PartName& part) const override;
    std::optional<RawOrigin> origin(const opc::PartName& part) const override;
    // The input a part still held as an entry comes from, else the first input: the file an
    // error about the part names.
    const std::filesystem::path& file_of(const opc::PartName& part) const;

    void put(const opc::PartName& part, std::string bytes);
    void put_copy(const opc::PartName& part, RawOrigin origin);
    void set_content_type(const opc::PartName& part, const std::string& type);
    void set_main_content_type(const opc::PartName& part, std::string type);
    // Writes the part's relationships part, or removes it when there are none.
    void set_relationships(const opc::PartName& part, const opc::Relationships& relationships);

    // Parts that grow with every insertion (the presentation and its relationships) stay parsed
    // and are changed in place, each change recorded as a step to take back, so that an
    // insertion costs the same however many came before it.
    //
    // The part's relationships, parsed once; none when it has no relationships part.
    const opc::Relationships& live_relationships(const opc::PartName& part);
    // Adds a relationship under a fresh id and returns that id.
    std::string add_relationship(const opc::PartName& part, std::string type, std::string target);
    void remove_relationship(const opc::PartName& part, const std::string& id);
    // The part's XML, parsed once; throws opc::Error when it is not well-formed.
    XmlEditor edit_xml(const opc::PartName& part);
    // Removes the part, its relationships and its content type override.
    void remove(const opc::PartName& part);

    // A name like `like` (same folder, same stem, same extension) with a number not in use.
    opc::PartName free_name(const opc::PartName& like);

    // From begin_changes() on, every change is recorded until keep_changes() forgets the record or
    // undo_changes() takes the changes back, latest first.
    void begin_changes();
    void keep_changes() noexcept;
    void undo_changes() noexcept;
    // Whether `part` was in the package when the recorded changes began.
    bool existed_before(const opc::PartName& part) const;
    // The parts added since the recorded changes began, in order.
    std::vector<opc::PartName> added_names() const;
    // The parts that were there before and have been replaced or removed since, in order. Parts
    // changed in place (see edit_xml, add_relationship) are not among them.
    const std::vector<opc::PartName>& changed_names() const noexcept { return changed_; }
    // The relationships add_relationship() has added since: source part and id.
    const std::vector<std::pair<opc::PartName, std::string>>& added_relationships() const noexcept {
        return added_relationships_;
    }

    const std::vector<opc::PartName>& names() const noexcept { return order_; }
    void write(opc::PackageWriter& writer, const Progress& progress = {}) const;

private:
    friend class XmlEditor;

    // One of the four: an entry of an input, fresh bytes, parsed relationships, parsed XML.
    struct Part {
        std::optional<RawOrigin> origin;
        std::shared_ptr<const std::string> bytes;
        std::shared_ptr<opc::Relationships> relationships{};
        std::shared_ptr<pugi::xml_document> xml{};
    };
    opc::Relationships* parsed_relationships(const opc::PartName& part);
    std::optional<std::string> mended_xml(const opc::PartName& part, std::string_view bytes,
                                          const opc::References& references) const;
    bool inside_new_node(pugi::xml_node node) const;
    void note_name(const opc::PartName& part);
    void record(const opc::PartName& part);
    void record_content_type(const opc::PartName& part);
    void record_number(const std::string& key);

    const opc::SourcePackage* first_source_;
    opc::ContentTypes content_types_;
    std::vector<opc::PartName> order_;
    std::unordered_map<std::string, Part> parts_;
    std::unordered_map<std::string, unsigned long> highest_number_;

    bool recording_ = false;
    std::vector<opc::PartName> added_;
    std::vector<opc::PartName> changed_;
    std::vector<std::pair<opc::PartName, std::string>> added_relationships_;
    std::vector<std::function<void()>> undo_;
    std::unordered_map<std::string, bool> existed_; // by part key, at first change
    std::unordered_set<const void*> new_nodes_;     // XML nodes added since, see XmlEditor
};

} // namespace hapchigi::pml
