#pragma once

#include <string>
#include <vector>

namespace hapchigi::i18n {

// A message in the user's language, from the program's gettext catalogue (domain
// "hapchigi"); the English text itself where there is no translation. Which language follows
// the locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), as in every gettext program.
std::string translate(const char* message);

// `message` translated, with its placeholders filled: "%1$s" takes the first of `values`,
// "%2$s" the second, and so on, so that a translation may put them in its own order.
std::string translate(const char* message, const std::vector<std::string>& values);

// Makes messages come in `language` ("ko") whatever the locale says, the system's own
// (strerror) with them: for a program whose own texts are in that language.
void use_message_language(const char* language);

// Marks a message for the catalogue where it is written down, to be translated where it is
// shown.
constexpr const char* N_(const char* message) {
    return message;
}

} // namespace hapchigi::i18n
