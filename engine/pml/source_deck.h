#pragma once

#include "engine/opc/input_package.h"
#include "engine/pml/mends.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace hapchigi::pml {

// An input presentation opened for reading, its relationships mended as office suites mend
// them when they read a file.
class SourceDeck : public opc::InputPackage {
public:
    using InputPackage::InputPackage;

    // The relationships whose target part is not there, which the merge mends (see
    // MissingTarget); throws opc::Error for the first that cannot be mended.
    std::vector<DanglingRelationship> dangling_relationships() const;
    // Whether relationships(part) are those its relationships part holds, nothing mended: a
    // copy of the part with the same relationships can take that part as it is written.
    bool relationships_as_written(const opc::PartName& part) const;

protected:
    opc::Relationships read_relationships_of(const opc::PartName& part) const override;

private:
    std::optional<opc::PartName> master_listing(const opc::PartName& layout) const;

    mutable std::unordered_set<std::string> mended_; // part keys
};

} // namespace hapchigi::pml
