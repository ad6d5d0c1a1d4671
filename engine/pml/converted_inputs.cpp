#include "engine/pml/converted_inputs.h"

#include "engine/opc/converter.h"
#include "engine/opc/error.h"
#include "engine/pml/input_file.h"
#include "engine/pml/presentation.h"

#include <algorithm>

namespace hapchigi::pml {
namespace {

// LibreOffice is told what it reads: a Word or Excel file in disguise is then refused rather
// than turned into slides.
opc::Conversion legacy_to_package(std::size_t files) {
    return {.input_filter = "MS PowerPoint 97",
            .output_filter = "pptx:Impress MS PowerPoint 2007 XML",
            .time_limit = std::chrono::seconds(120 + 30 * files)};
}

} // namespace

ConvertedInputs::ConvertedInputs() = default;
ConvertedInputs::ConvertedInputs(ConvertedInputs&&) noexcept = default;
ConvertedInputs& ConvertedInputs::operator=(ConvertedInputs&&) noexcept = default;
ConvertedInputs::~ConvertedInputs() = default;

ConvertedInputs::ConvertedInputs(const std::vector<std::filesystem::path>& files) {
    std::vector<std::filesystem::path> legacy;
    for (const auto& file : files) {
        if (std::find(legacy.begin(), legacy.end(), file) != legacy.end())
            continue;
        try {
            auto kind = inspect_input(file);
            if (kind == InputKind::legacy)
                legacy.push_back(file);
            else if (kind == InputKind::package)
                inspected_packages_.insert(file.native());
        } catch (const Error&) {
            // Not convertible; opening it in its turn says why.
        }
    }
    if (!legacy.empty())
        convert(legacy, legacy);
}

ConvertedInputs ConvertedInputs::one(const std::filesystem::path& file,
                                     const std::filesystem::path& readable) {
    ConvertedInputs converted;
    converted.convert({file}, {readable});
    return converted;
}

void ConvertedInputs::convert(const std::vector<std::filesystem::path>& legacy,
                              const std::vector<std::filesystem::path>& readable) {
    folder_ = std::make_unique<opc::TemporaryFolder>();
    std::vector<std::filesystem::path> packages;
    try {
        packages = opc::convert(readable, legacy_to_package(legacy.size()), *folder_);
    } catch (const opc::Error& error) {
        throw Error(ErrorKind::converter, legacy.front(),
                    "is a legacy PowerPoint file (.ppt) and cannot be converted: " +
                        error.detail());
    }
    for (std::size_t i = 0; i < legacy.size(); ++i) {
        if (packages[i].empty())
            throw Error(ErrorKind::converter, legacy[i],
                        "is a legacy PowerPoint file (.ppt) that LibreOffice cannot read "
                        "(damaged, password-protected, or older than PowerPoint 97)");
        packages_.emplace_back(legacy[i], std::move(packages[i]));
    }
}

const std::filesystem::path* ConvertedInputs::find(const std::filesystem::path& file) const {
    for (const auto& [original, package] : packages_)
        if (original == file)
            return &package;
    return nullptr;
}

} // namespace hapchigi::pml
