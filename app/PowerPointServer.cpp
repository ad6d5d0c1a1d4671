// The presentation server this program drives is installed together with it: it becomes
// creatable by its programmatic id as soon as the application is initialised.
#include "engine/automation/server.h"
#include "vcl/Forms.h"

namespace {
const TInitialization install_server([] { hapchigi::automation::register_server(); }, nullptr);
}
