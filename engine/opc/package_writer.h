#pragma once

#include "engine/opc/part_name.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hapchigi::opc {

class SourcePackage;
struct Entry;

// A file as a save left it: the same file, unchanged since, has the same stamp.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Empty when there is no file to stamp.
std::optional<FileStamp> stamp_of(const std::filesystem::path& file);

// Writes a new package beside `target` and only on commit() puts it in the target's place, so
// that the target is either the previous file or the complete new one. Without commit() the
// temporary file is removed and the target left alone.
//
// The zip format is written here rather than through libzip: copied entries then go in large
// blocks straight from the input's compressed bytes to the output, which keeps a merge of
// picture-heavy decks near the speed of copying the files.
class PackageWriter {
public:
    // own_file: the stamp of what an earlier save of the same work wrote at `target`.
    explicit PackageWriter(std::filesystem::path target,
                           std::optional<FileStamp> own_file = std::nullopt);
    PackageWriter(const PackageWriter&) = delete;
    PackageWriter& operator=(const PackageWriter&) = delete;
    ~PackageWriter();

    // Copies the entry as its compressed bytes: nothing is inflated or deflated again.
    void add_copy(const PartName& name, const SourcePackage& source, const Entry& entry);
    // Deflates fresh bytes.
    void add_bytes(const PartName& name, std::string_view bytes);
    // Returns the stamp of the file now at the target.
    FileStamp commit();

private:
    struct Record {
        std::string name;
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        std::uint64_t compressed_size = 0;
        std::uint64_t size = 0;
        std::uint64_t offset = 0;
    };
    struct DeflateStream;
    void write_local_header(const Record& record);
    void write(std::string_view bytes);
    [[noreturn]] void fail(const std::string& what) const;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::optional<FileStamp> own_file_;
    std::FILE* file_ = nullptr;
    std::uint64_t offset_ = 0;
    std::vector<Record> records_;
    std::vector<char> buffer_;
    std::unique_ptr<DeflateStream> deflate_;
};

// Whether saving to `target` puts a new file in place of one with content.
bool replaces_existing_file(const std::filesystem::path& target);

// Whether a save to `target` waits for its bytes to reach the disk: when it replaces content,
// unless that content is `own_file`, what an earlier save of the same work wrote there and
// nobody has changed since.
bool must_reach_disk(const std::filesystem::path& target,
                     const std::optional<FileStamp>& own_file);

// Removes temporary files that an interrupted save of `target` left behind.
void remove_stale_temporaries(const std::filesystem::path& target);

}  // namespace hapchigi::opc
