#pragma once

#include "engine/opc/input_package.h"
#include "engine/pml/mends.h"

#include <memory>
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

protected:
    opc::Relationships read_relationships_of(const opc::PartName& part) const override;

private:
    std::optional<opc::PartName> master_listing(const opc::PartName& layout) const;
};

} // namespace hapchigi::pml
