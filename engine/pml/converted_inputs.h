#pragma once

#include "engine/pml/input_file.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace hapchigi::files {
class TemporaryFolder;
}

namespace hapchigi::pml {

// Legacy binary presentations (.ppt) and OpenDocument ones (.odp, .otp, .fodp), known by their
// content whatever their name, converted to packages by LibreOffice, all in one run, before a
// merge reads them: starting LibreOffice costs seconds, converting a small file a fraction of
// that. The packages live in a private temporary
// folder that goes with this object.
class ConvertedInputs {
public:
    ConvertedInputs();
    // Converts the files among `files` that need it; the others are left for the merge to
    // open, and to report on, as usual. Throws pml::Error naming the first file that LibreOffice
    // cannot read, or saying why LibreOffice could not run.
    explicit ConvertedInputs(const std::vector<std::filesystem::path>& files);
    // Converts the one file `file` of `kind`, whose bytes are read from `readable` (a copy of
    // it).
    static ConvertedInputs one(const std::filesystem::path& file,
                               const std::filesystem::path& readable, InputKind kind);
    ConvertedInputs(ConvertedInputs&&) noexcept;
    ConvertedInputs& operator=(ConvertedInputs&&) noexcept;
    ~ConvertedInputs();

    // The package converted from `file` (as it was named when given), or null.
    const std::filesystem::path* find(const std::filesystem::path& file) const;
    // Whether `file` was looked at and found to be a package, not to be converted: a merge of
    // hundreds of files then opens each without looking at it again.
    bool inspected_package(const std::filesystem::path& file) const {
        return inspected_packages_.contains(file.native());
    }

private:
    struct Foreign {
        std::filesystem::path file;     // as the user named it
        std::filesystem::path readable; // where its bytes are
        InputKind kind;
    };
    void convert(const std::vector<Foreign>& files);

    std::unique_ptr<files::TemporaryFolder> folder_;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> packages_;
    std::unordered_set<std::string> inspected_packages_;
};

} // namespace hapchigi::pml
