#pragma once

#include "engine/opc/limits.h"
#include "engine/opc/package_name.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hapchigi::opc {

struct Entry {
    PartName name;
    std::uint64_t size = 0;
    std::uint64_t compressed_size = 0;
    std::uint32_t crc = 0;
    std::int32_t method = 0;
    std::uint64_t data_offset = 0; // of the entry's compressed bytes in the archive file
};

// What an entry's header says of its bytes (how they are stored, their sizes, their CRC), as
// text: what is worked out from an entry's bytes is remembered under it, with those bytes.
std::string header_key(const Entry& entry);

// A package opened for reading only. The file stays open so that its entries can later be
// copied to an output as their compressed bytes.
class SourcePackage {
public:
    explicit SourcePackage(std::filesystem::path file, const Limits& limits = {});
    SourcePackage(const SourcePackage&) = delete;
    SourcePackage& operator=(const SourcePackage&) = delete;
    ~SourcePackage();

    std::filesystem::path path() const { return path_; }
    // The file errors about the package name: the one the user gave, when the package is a
    // converted or translated copy of it. Its path until told otherwise.
    std::filesystem::path display_name() const {
        return display_name_.empty() ? path_ : display_name_;
    }
    void set_display_name(const std::filesystem::path& file) { display_name_ = file.native(); }
    // The entries, and a small package's file, read whole to list it: its parts are read from
    // there while it is listed, not with a system call each.
    struct Listed {
        std::vector<Entry> entries;
        PartNameMap<std::size_t> by_name;
        std::vector<unsigned char> whole_file;
    };
    const std::vector<Entry>& entries() const noexcept;
    // Drops the listing once every part wanted from the package is held elsewhere (see
    // RawOrigin): an input kept open only to be copied from costs its file handle and little
    // more, however many inputs a merge has. entries() and find() know nothing from then on.
    // The listing is handed over, so that the caller chooses the thread that frees it.
    [[nodiscard]] std::unique_ptr<Listed> forget_entries() noexcept {
        return std::exchange(listing_, nullptr);
    }
    const Entry* find(const PartName& name) const;

    // The whole uncompressed entry; refuses entries above the read limit.
    std::string read(const Entry& entry) const;
    // read() in two steps, for a caller that may know the part by its stored bytes: the
    // entry's bytes as the archive holds them, then those bytes unpacked and checked.
    std::string read_stored(const Entry& entry) const;
    std::string unpack(const Entry& entry, std::string_view stored) const;
    // Whether both entries hold the same bytes. Entries compressed differently are compared
    // only up to 16 MB; larger ones count as different.
    bool same_bytes(const Entry& entry, const SourcePackage& other, const Entry& other_entry) const;

    // The archive file, open for reading, for copying compressed bytes.
    int descriptor() const noexcept { return descriptor_; }
    // `size` bytes of the archive file from `offset`, from memory where the file is held there;
    // false when the file is shorter, or unreadable (errno says why).
    bool read_file(std::uint64_t offset, void* into, std::size_t size) const;

private:
    // Held as text, and the listing apart: an input kept open only to be copied from holds
    // little more than its file handle (see forget_entries()), and of thousands of inputs each
    // held a path parsed into its parts and an empty listing of a hundred bytes.
    std::string path_;
    std::string display_name_;
    Limits limits_;
    int descriptor_ = -1;
    std::uint64_t file_size_ = 0;
    std::uint64_t serial_ = 0; // tells packages apart for as long as the process runs
    bool held_whole_ = false;  // read whole to be listed, and again once the listing has gone
    std::unique_ptr<Listed> listing_ = std::make_unique<Listed>();
};

} // namespace hapchigi::opc
