#pragma once

#include "engine/pml/mends.h"
#include "engine/pml/package_view.h"

#include <filesystem>
#include <memory>
#include <unordered_map>

namespace hapchigi::pml {

// An input file opened for reading, with its content types and a cache of parsed relationships.
class SourceDeck : public PackageView {
public:
    explicit SourceDeck(std::unique_ptr<opc::SourcePackage> package);

    const opc::SourcePackage& package() const noexcept { return *package_; }
    // The package alone, for what is copied from it at save time; the deck's parsed
    // relationships and content types go with the deck.
    std::unique_ptr<opc::SourcePackage> release_package() && noexcept {
        return std::move(package_);
    }
    const std::filesystem::path& path() const noexcept { return package_->path(); }
    // The relationships whose target part is not there, which the merge mends (see
    // MissingTarget); throws opc::Error for the first that cannot be mended.
    std::vector<DanglingRelationship> dangling_relationships() const;

    bool contains(const opc::PartName& part) const override;
    std::string read(const opc::PartName& part) const override;
    std::optional<std::string> content_type(const opc::PartName& part) const override;
    opc::Relationships relationships(const opc::PartName& part) const override;
    std::optional<RawOrigin> origin(const opc::PartName& part) const override;

private:
    std::optional<opc::PartName> master_listing(const opc::PartName& layout) const;

    std::unique_ptr<opc::SourcePackage> package_;
    opc::ContentTypes content_types_;
    mutable std::unordered_map<std::string, opc::Relationships> relationships_;
};

// Reads the relationships part of `part` from `package`, or none when it has none.
opc::Relationships read_relationships(const PackageView& package, const opc::PartName& part,
                                      const std::filesystem::path& file);

} // namespace hapchigi::pml
