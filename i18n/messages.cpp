#include "i18n/messages.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <langinfo.h>
#include <mutex>
#include <system_error>

namespace hapchigi::i18n {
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

std::string translate(const char* message, const std::vector<std::string>& values) {
    const std::string format = translate(message);
    std::string filled;
    for (std::size_t at = 0; at < format.size(); ++at) {
        // "%N$s" with N from 1 to 9; "%%" is a "%"; anything else stays as it is.
        if (format[at] == '%' && at + 3 < format.size() && format[at + 1] >= '1' &&
            format[at + 1] <= '9' && format[at + 2] == '$' && format[at + 3] == 's') {
            const std::size_t index = static_cast<std::size_t>(format[at + 1] - '1');
            if (index < values.size())
                filled += values[index];
            at += 3;
        } else if (format[at] == '%' && at + 1 < format.size() && format[at + 1] == '%') {
            filled += '%';
            ++at;
        } else {
            filled += format[at];
        }
    }
    return filled;
}

void use_message_language(const char* language) {
    ::setenv("LANGUAGE", language, 1);
    // gettext ignores LANGUAGE under the plain C locale; C.UTF-8 is always there.
    const char* current = std::setlocale(LC_MESSAGES, nullptr);
    if (current == nullptr || std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    // The system's own texts (strerror) come translated in the character set of LC_CTYPE,
    // which under C, or a locale that is not installed, turns every Korean letter into "?".
    if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

} // namespace hapchigi::i18n
