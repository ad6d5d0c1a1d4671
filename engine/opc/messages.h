#pragma once

#include "i18n/messages.h"

namespace hapchigi::opc {

// The package layer's texts reach the user inside the errors it raises, so they come from the
// program's catalogue too.
using i18n::translate;

} // namespace hapchigi::opc
