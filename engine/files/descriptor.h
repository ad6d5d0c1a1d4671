#pragma once

#include <unistd.h>

namespace hapchigi::files {

// A file opened with open(2) for one reading, closed when it goes; negative when the open
// failed, with errno saying why.
class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    int get() const noexcept { return fd_; }

private:
    int fd_;
};

} // namespace hapchigi::files
