#include "engine/pml/messages.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace hapchigi::pml {
namespace {

constexpr char domain[] = "hapchigi";

bool holds_catalogue(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::exists(folder / "ko" / "LC_MESSAGES" / "hapchigi.mo", error);
}

// Beside the program as installed (bin/../share/locale), else in the build tree the program
// or test runs from, else where the build was to install it.
std::filesystem::path catalogue_folder() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto installed = program.parent_path().parent_path() / "share" / "locale";
        if (holds_catalogue(installed))
            return installed;
    }
    if (holds_catalogue(HAPCHIGI_BUILD_LOCALEDIR))
        return HAPCHIGI_BUILD_LOCALEDIR;
    return HAPCHIGI_INSTALL_LOCALEDIR;
}

void bind_catalogue() {
    static std::once_flag bound;
    std::call_once(bound, [] {
        bindtextdomain(domain, catalogue_folder().c_str());
        bind_textdomain_codeset(domain, "UTF-8");
    });
}

} // namespace

std::string translate(const char* message) {
    bind_catalogue();
    return dgettext(domain, message);
}

void use_message_language(const char* language) {
    ::setenv("LANGUAGE", language, 1);
    // gettext ignores LANGUAGE under the plain C locale; C.UTF-8 is always there.
    const char* current = std::setlocale(LC_MESSAGES, nullptr);
    if (current == nullptr || std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
}

} // namespace hapchigi::pml
