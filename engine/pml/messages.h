#pragma once

#include <string>

namespace hapchigi::pml {

// A message of the engine in the user's language, from the program's gettext catalogue
// (domain "hapchigi"); the English text itself where there is no translation. Which language
// follows the locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), as in every gettext program.
std::string translate(const char* message);

// Makes the engine's messages come in `language` ("ko") whatever the locale says: for a
// program whose own texts are in that language.
void use_message_language(const char* language);

} // namespace hapchigi::pml
