#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace hapchigi::testing {

// Runs `body` in a forked copy of the test process and returns the text it returned, or a line
// saying how it failed. What the child changes (its user, its mounts) dies with it.
std::string run_in_child(const std::function<std::string()>& body);

// A forked child running `body` until it is killed; killed with SIGKILL when dropped.
class RunningChild {
public:
    explicit RunningChild(const std::function<void()>& body);
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;
    ~RunningChild();
    void kill();
    // Sends `signal` and waits for the child to end; returns its wait status.
    int stop(int signal);
    // Whether it still runs; one that has ended is reaped and counts as stopped.
    bool running();

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

// In a child: leaves the super-user's rights behind by becoming "nobody"; false when that fails.
bool drop_to_nobody();

// In a child: a mount namespace of its own, so that mounts made there vanish with it.
bool private_mounts();

} // namespace hapchigi::testing
