// What the parts of a checked copy cost apart, for bench/run.sh to time beside `cp`: reading
// the inputs, reading and taking their CRC as a merge checks them, writing as many bytes,
// all three in one thread, and the kernel's copy_file_range without any check. The output
// starts with a short header, so that its bytes sit at unaligned offsets as a zip's entries do.
// Usage: copy_floor read|check|write|copy|kernel OUTPUT INPUT...
#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t block_size = 1 << 20;

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::_Exit(1);
}

void write_all(int to, const char* bytes, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        auto wrote = ::write(to, bytes + done, size - done);
        if (wrote <= 0)
            fail("write");
        done += static_cast<std::size_t>(wrote);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: copy_floor read|check|write|copy|kernel OUTPUT INPUT...\n");
        return 2;
    }
    const std::string_view mode = argv[1];
    const bool reads = mode != "write" && mode != "kernel";
    const bool checks = mode == "check" || mode == "copy";
    const bool writes = mode == "write" || mode == "copy" || mode == "kernel";
    int out = -1;
    if (writes) {
        out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0)
            fail(argv[2]);
        write_all(out, "a zip header", 12);
    }
    std::vector<char> block(block_size);
    std::uint32_t crc = 0;
    for (int i = 3; i < argc; ++i) {
        int in = ::open(argv[i], O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (in < 0 || ::fstat(in, &status) != 0)
            fail(argv[i]);
        auto left = static_cast<std::size_t>(status.st_size);
        if (mode == "kernel") {
            off64_t from = 0;
            while (left > 0) {
                auto moved = ::copy_file_range(in, &from, out, nullptr, left, 0);
                if (moved <= 0)
                    fail("copy_file_range");
                left -= static_cast<std::size_t>(moved);
            }
        }
        for (off_t at = 0; mode != "kernel" && left > 0;) {
            auto chunk = std::min(left, block_size);
            if (reads) {
                auto got = ::pread(in, block.data(), chunk, at);
                if (got <= 0)
                    fail("pread");
                chunk = static_cast<std::size_t>(got);
            }
            if (checks)
                crc = static_cast<std::uint32_t>(libdeflate_crc32(crc, block.data(), chunk));
            if (writes)
                write_all(out, block.data(), chunk);
            at += static_cast<off_t>(chunk);
            left -= chunk;
        }
        ::close(in);
    }
    if (out >= 0 && ::close(out) != 0)
        fail("close");
    std::printf("%08x\n", crc);
    return 0;
}
