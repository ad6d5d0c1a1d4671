#include "engine/files/folder_listing.h"

#include <unicode/coll.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>

namespace hapchigi::files {
namespace {

constexpr std::array<std::string_view, 3> open_document_extensions{".odp", ".otp", ".fodp"};

std::string lower_case(std::string text) {
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// ICU's Korean collation puts Hangul (and Hanja, by their reading) before other scripts, as
// Korean users expect; numeric collation compares runs of digits by value.
std::unique_ptr<icu::Collator> korean_collator() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale::getKorean(), status));
    if (U_FAILURE(status))
        return nullptr;
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return collator;
}

// Names the collation holds equal (or that are not UTF-8) still get one order, by their bytes.
bool comes_before(const icu::Collator* collator, std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    auto order = collator ? collator->compareUTF8(a, b, status) : UCOL_EQUAL;
    if (U_FAILURE(status) || order == UCOL_EQUAL)
        return a < b;
    return order == UCOL_LESS;
}

} // namespace

bool has_presentation_name(const std::filesystem::path& file) {
    const auto extension = lower_case(file.extension().string());
    return extension.starts_with(".ppt") ||
           std::ranges::find(open_document_extensions, extension) != open_document_extensions.end();
}

bool comes_before(std::string_view a, std::string_view b) {
    return comes_before(korean_collator().get(), a, b);
}

std::vector<std::filesystem::path> presentations_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Hidden files are not shown by a file manager, and the lock file an office suite
        // keeps beside an open deck ("~$deck.pptx") is no presentation.
        const auto name = entry.path().filename().native();
        std::error_code unknown;
        if (has_presentation_name(name) && !name.starts_with('.') && !name.starts_with("~$") &&
            !entry.is_directory(unknown))
            found.push_back(entry.path());
    }
    const auto collator = korean_collator();
    std::ranges::sort(found, [&](const auto& a, const auto& b) {
        return comes_before(collator.get(), a.filename().native(), b.filename().native());
    });
    return found;
}

} // namespace hapchigi::files
