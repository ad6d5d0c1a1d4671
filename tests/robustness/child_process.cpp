#include "tests/robustness/child_process.h"

#include <array>
#include <csignal>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hapchigi::testing {
namespace {

constexpr uid_t nobody = 65534;

void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        auto wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote <= 0)
            return;
        done += static_cast<std::size_t>(wrote);
    }
}

} // namespace

std::string run_in_child(const std::function<std::string()>& body) {
    std::array<int, 2> pipe_ends{};
    if (::pipe(pipe_ends.data()) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(pipe_ends[0]);
        std::string report;
        try {
            report = body();
        } catch (const std::exception& error) {
            report = std::string("child threw: ") + error.what();
        }
        write_all(pipe_ends[1], report);
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string report;
    std::array<char, 4096> buffer;
    ssize_t got;
    while ((got = ::read(pipe_ends[0], buffer.data(), buffer.size())) > 0)
        report.append(buffer.data(), static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report += "child ended abnormally (status " + std::to_string(status) + ")";
    return report;
}

RunningChild::RunningChild(const std::function<void()>& body) {
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        try {
            body();
        } catch (...) {
        }
        ::_exit(0);
    }
}

RunningChild::~RunningChild() {
    kill();
}

void RunningChild::kill() {
    stop(SIGKILL);
}

int RunningChild::stop(int signal) {
    if (pid_ <= 0)
        return status_;
    ::kill(pid_, signal);
    ::waitpid(pid_, &status_, 0);
    pid_ = -1;
    return status_;
}

bool RunningChild::running() {
    if (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_)
        pid_ = -1;
    return pid_ > 0;
}

bool drop_to_nobody() {
    return ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
}

bool private_mounts() {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

} // namespace hapchigi::testing
