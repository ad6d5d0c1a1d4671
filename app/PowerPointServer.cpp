// The presentation server this program drives is installed together with it: it becomes
// creatable by its programmatic id as soon as the application is initialised. A merge the
// program is stopped in (Ctrl-C in its terminal, the session ending) leaves no temporary files
// and the output as it was, as a failed one does.
#include "engine/automation/server.h"
#include "engine/opc/signal_cleanup.h"
#include "vcl/Forms.h"

namespace {
const TInitialization install_server(
    [] {
        hapchigi::automation::register_server();
        hapchigi::opc::clean_up_on_signals();
    },
    nullptr);
}
