#pragma once

#include "engine/opc/package_view.h"

#include <filesystem>
#include <memory>

namespace hapchigi::opc {

// An input file opened for reading, with its content types and its relationships parsed once.
class InputPackage : public PackageView {
public:
    explicit InputPackage(std::unique_ptr<SourcePackage> package);

    const SourcePackage& package() const noexcept { return *package_; }
    // The package alone, for what is copied from it at save time: its listing, the parsed
    // relationships and the content types go with this object, as what is copied holds its
    // entry (RawOrigin).
    std::unique_ptr<SourcePackage> release_package() && noexcept {
        forgotten_ = package_->forget_entries();
        return std::move(package_);
    }
    // The file errors name (see SourcePackage::display_name).
    std::filesystem::path display_name() const { return package_->display_name(); }
    const ContentTypes& content_types() const noexcept { return content_types_; }

    bool contains(const PartName& part) const override;
    std::string read(const PartName& part) const override;
    std::optional<std::string> content_type(const PartName& part) const override;
    Relationships relationships(const PartName& part) const final;
    std::optional<RawOrigin> origin(const PartName& part) const override;

protected:
    // Reads the relationships of `part` for relationships() to keep; a format's rules may mend
    // what it reads here.
    virtual Relationships read_relationships_of(const PartName& part) const;

private:
    std::unique_ptr<SourcePackage> package_;
    ContentTypes content_types_;
    mutable PartNameMap<Relationships> relationships_;
    std::unique_ptr<SourcePackage::Listed> forgotten_;
};

} // namespace hapchigi::opc
