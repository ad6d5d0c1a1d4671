#pragma once

#include "engine/opc/input_package.h"
#include "engine/pml/mends.h"
#include "engine/pml/outline.h"
#include "engine/pml/slide_scan.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hapchigi::pml {

// An input presentation opened for reading, its relationships mended as office suites mend
// them when they read a file.
class SourceDeck : public opc::InputPackage {
public:
    using InputPackage::InputPackage;

    // The relationships whose target part is not there, which the merge mends (see
    // MissingTarget); throws pml::Error for the first that cannot be mended, and for the first
    // that names a part of another kind than its type says (a layout as a slide's master).
    // Found once: the deck is checked when it is opened, and mended by what that found.
    const std::vector<DanglingRelationship>& dangling_relationships() const;
    // Custom data that is not XML, which office suites skip: dangling_relationships() counts
    // its relationships as dangling, and the part is left out of the merge.
    bool left_out(const opc::PartName& part) const { return left_out_.contains(part.key()); }
    // What was left out, one line each, naming the file.
    std::vector<std::string> notes() const;
    // Whether relationships(part) are those its relationships part holds, nothing mended: a
    // copy of the part with the same relationships can take that part as it is written.
    bool relationships_as_written(const opc::PartName& part) const;

    // The deck's outline, read once; throws pml::Error naming `file` as read_outline() does.
    const Outline& outline(const std::filesystem::path& file) const;
    // What the text of `slide` holds that an insertion looks for, scanned once.
    const SlideScan& scan(const opc::PartName& slide) const;
    // Reads the outline and scans the slides it lists now, on the thread that opens decks
    // ahead of their turn, so that the insertion finds them done. What fails here is left to
    // fail again where it is asked for, with its own error.
    void read_ahead(const std::filesystem::path& file) const;

protected:
    opc::Relationships read_relationships_of(const opc::PartName& part) const override;

private:
    std::optional<opc::PartName> master_listing(const opc::PartName& layout) const;
    void refuse_confused(const opc::PartName& relationships_part,
                         const opc::Relationship& relationship, const opc::PartName& target) const;

    bool unreadable_custom_data(const opc::Relationship& relationship,
                                const opc::PartName& target) const;

    mutable opc::PartNameSet mended_;
    mutable std::map<std::string, std::string> left_out_; // part key: part name
    mutable std::optional<std::vector<DanglingRelationship>> dangling_;
    mutable std::optional<Outline> outline_;
    mutable opc::PartNameMap<SlideScan> scans_;
};

} // namespace hapchigi::pml
