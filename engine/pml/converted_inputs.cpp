/*
 * Finds the inputs that are legacy or OpenDocument presentations and has one LibreOffice run turn
 * them into packages. The list constructor sorts the files by what inspect_input() finds,
 * remembers the ones that are packages already, and hands the rest to convert(). That makes the
 * temporary folder, runs the converter and pairs each input's own name with its package, which is
 * what find() searches. Errors carry the name the user gave, even where the bytes came from a
 * copy.
 */
#include "engine/pml/converted_inputs.h"
#include "engine/pml/messages.h"

#include "engine/files/converter.h"
#include "engine/files/error.h"
#include "engine/pml/input_file.h"
#include "engine/pml/messages.h"
#include "engine/pml/presentation.h"

#include <algorithm>

namespace hapchigi::pml {
namespace {

// LibreOffice is told what it reads when all of it is legacy: a Word or Excel file in disguise is
// then refused rather than turned into slides. It takes one input filter a run, so a run with
// OpenDocument files lets it tell each file's kind itself; the Impress filter it writes with
// still takes nothing but a presentation.
files::Conversion to_package(std::size_t files, bool only_legacy) {
    // The limit grows with the batch: 4 files get 120 + 30 * 4 = 240 seconds.
    return {.input_filter = only_legacy ? "MS PowerPoint 97" : "",
            .output_filter = "pptx:Impress MS PowerPoint 2007 XML",
            .time_limit = std::chrono::seconds(120 + 30 * files)};
}

std::string cannot_convert(InputKind kind) {
    return kind == InputKind::legacy
               ? translate("is a legacy PowerPoint file (.ppt) and cannot be converted")
               : translate("is an OpenDocument presentation and cannot be converted");
}

std::string cannot_read(InputKind kind) {
    return kind == InputKind::legacy
               ? translate("is a legacy PowerPoint file (.ppt) that LibreOffice cannot read "
                           "(damaged, password-protected, or older than PowerPoint 97)")
               : translate("is an OpenDocument presentation that LibreOffice cannot read "
                           "(damaged or password-protected)");
}

} // namespace

// The header only declares TemporaryFolder, and destroying a unique_ptr needs the complete type,
// so these members are defaulted here rather than there.
ConvertedInputs::ConvertedInputs() = default;
ConvertedInputs::ConvertedInputs(ConvertedInputs&&) noexcept = default;
ConvertedInputs& ConvertedInputs::operator=(ConvertedInputs&&) noexcept = default;
ConvertedInputs::~ConvertedInputs() = default;

ConvertedInputs::ConvertedInputs(const std::vector<std::filesystem::path>& files) {
    std::vector<Foreign> foreign;
    for (const auto& file : files) {
        // A file listed twice is converted once. Paths are compared as written, so two spellings
        // of one file count as two.
        if (std::ranges::any_of(foreign, [&](const auto& seen) { return seen.file == file; }))
            continue;
        try {
            auto kind = inspect_input(file);
            if (kind == InputKind::legacy || kind == InputKind::open_document)
                foreign.push_back({file, file, kind});
            else if (kind == InputKind::package)
                inspected_packages_.insert(file.native());
        } catch (const Error&) {
            // Not convertible; opening it in its turn says why.
        }
    }
    // With nothing to convert, no folder is made and LibreOffice is not started.
    if (!foreign.empty())
        convert(foreign);
}

ConvertedInputs ConvertedInputs::one(const std::filesystem::path& file,
                                     const std::filesystem::path& readable, InputKind kind) {
    ConvertedInputs converted;
    converted.convert({{file, readable, kind}});
    return converted;
}

void ConvertedInputs::convert(const std::vector<Foreign>& files) {
    folder_ = std::make_unique<files::TemporaryFolder>();
    std::vector<std::filesystem::path> readable;
    for (const auto& foreign : files)
        readable.push_back(foreign.readable);
    const bool only_legacy = std::ranges::all_of(
        files, [](const auto& foreign) { return foreign.kind == InputKind::legacy; });
    std::vector<std::filesystem::path> packages;
    try {
        packages = files::convert(readable, to_package(files.size(), only_legacy), *folder_);
    } catch (const files::Error& error) {
        // The failure is that of the whole run, not of one file, so the first file lends its name
        // and kind to the message.
        throw Error(ErrorKind::converter, files.front().file,
                    cannot_convert(files.front().kind) + ": " + error.detail());
    }
    // The results are matched to the inputs by position; an empty path marks an input that gave no
    // package.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (packages[i].empty())
            throw Error(ErrorKind::converter, files[i].file, cannot_read(files[i].kind));
        packages_.emplace_back(files[i].file, std::move(packages[i]));
    }
}

// The pointer leads into packages_, so it must not outlive the entries there.
const std::filesystem::path* ConvertedInputs::find(const std::filesystem::path& file) const {
    for (const auto& [original, package] : packages_)
        if (original == file)
            return &package;
    return nullptr;
}

} // namespace hapchigi::pml
