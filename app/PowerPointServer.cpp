// The presentation server this program drives is installed together with it: it becomes
// creatable by its programmatic id as soon as the application is initialised, shows its
// progress in a window of its own when made visible, and describes failures in the window's
// language. A merge the program is stopped in (Ctrl-C in its terminal, the session ending)
// leaves no temporary files and the output as it was, as a failed one does.
#include "engine/automation/server.h"
#include "engine/files/signal_cleanup.h"
#include "engine/files/time_zone.h"
#include "engine/pml/messages.h"
#include "server_window/progress_window.h"
#include "vcl/Forms.h"

namespace {
const TInitialization install_server(
    [] {
        hapchigi::files::read_time_zone_once();
        hapchigi::automation::register_server();
        hapchigi::files::clean_up_on_signals();
        hapchigi::pml::use_message_language("ko");
        hapchigi::automation::set_progress_view_factory(
            hapchigi::server_window::make_progress_window);
    },
    [] { hapchigi::automation::set_progress_view_factory(nullptr); });
}
