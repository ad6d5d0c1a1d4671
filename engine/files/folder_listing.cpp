#include "engine/files/folder_listing.h"

#include "engine/files/korean_collator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace hapchigi::files {
namespace {

constexpr std::array<std::string_view, 3> open_document_extensions{".odp", ".otp", ".fodp"};

std::string lower_case(std::string text) {
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Korean collation puts Hangul (and Hanja, by their reading) before other scripts, as Korean
// users expect. Names it holds equal (or that are not UTF-8) still get one order, by their bytes.
bool comes_before(const KoreanCollator& collator, std::string_view a, std::string_view b) {
    auto order = collator.compare(a, b);
    return order == 0 ? a < b : order < 0;
}

} // namespace

bool has_presentation_name(const std::filesystem::path& file) {
    const auto extension = lower_case(file.extension().string());
    return extension.starts_with(".ppt") ||
           std::ranges::find(open_document_extensions, extension) != open_document_extensions.end();
}

bool comes_before(std::string_view a, std::string_view b) {
    return comes_before(KoreanCollator(), a, b);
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
    const KoreanCollator collator;
    std::ranges::sort(found, [&](const auto& a, const auto& b) {
        return comes_before(collator, a.filename().native(), b.filename().native());
    });
    return found;
}

} // namespace hapchigi::files
