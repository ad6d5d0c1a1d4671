#pragma once

#include "i18n/messages.h"

namespace hapchigi::pml {

// The engine's messages come from the program's catalogue.
using i18n::N_;
using i18n::translate;
using i18n::use_message_language;

} // namespace hapchigi::pml
