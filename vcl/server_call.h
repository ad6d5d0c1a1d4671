#pragma once

#include <functional>

namespace hapchigi::vcl {

// Runs a call into an automation server and returns when it has finished, as a call into
// a server in another process does: the caller's code waits, but its windows keep being
// painted meanwhile. The caller's windows take no input meanwhile, the server's own windows
// do; the calls run one after another on the server's own thread, a call made while another
// waits included. Off the GUI thread, or
// without an application, the call simply runs.
void call_server(const std::function<void()>& call);

} // namespace hapchigi::vcl
