#pragma once

#include "engine/files/save_target.h"
#include "engine/files/signal_cleanup.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hapchigi::files {

// Hidden names beside an output: a save's temporary file, and the previous output kept until the
// work that replaced it ends well (KeptOutput).
inline constexpr std::string_view temporary_prefix = ".~hapchigi.";
inline constexpr std::string_view kept_prefix = ".~hapchigi-previous.";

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

// A new file written under a short hidden name beside the file it is to replace (so that it
// fits wherever the target's name fits), put in the target's place only by commit(): the
// target is at every moment either what stood there or the complete new file. Which targets
// may be replaced, and what the new file keeps of the old one, the SaveTarget has decided. Without
// commit(), and when the program is stopped by a signal, the temporary file is removed.
class OutputFile {
public:
    // own_file: the stamp of what an earlier save of the same work wrote at the target.
    explicit OutputFile(const SaveTarget& target, std::optional<FileStamp> own_file = std::nullopt);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    std::FILE* stream() const noexcept { return stream_; }
    const OutputTarget& target() const noexcept { return target_; }
    // Sets aside about `bytes` on the disk for the file before it is written, where the file
    // system can: writing into room set aside costs it less than growing the file as it goes.
    // commit() then cuts the file where the stream stands.
    void reserve(std::uint64_t bytes);
    // Returns the stamp of the file now at the target.
    FileStamp commit();
    [[noreturn]] void fail(const std::string& what) const;

private:
    // Makes the temporary file beside the target, locked and armed for removal; returns its
    // descriptor.
    int make_locked_temporary();
    // Puts the temporary file in the target's place; `flushed`: its bytes are on the disk.
    void put_in_place(bool flushed);

    std::filesystem::path requested_;
    OutputTarget target_;
    std::filesystem::path temporary_;
    std::optional<FileStamp> own_file_;
    std::FILE* stream_ = nullptr;
    bool reserved_ = false;
    SignalCleanup cleanup_;
};

// Puts a finished file written anywhere (a converter's output, say) at `target`, as safely as a
// package the engine writes itself.
void save_finished_file(const std::filesystem::path& finished, const SaveTarget& target);

// Copies a whole file to an open descriptor (standard output), which errors call `destination`:
// the way out for a file that must be finished before it is sent, as a package is.
void copy_file_to(const std::filesystem::path& finished, int descriptor,
                  const std::string& destination);

// Whether saving to `requested` puts a new file in place of one with content, the only case in
// which commit() waits for the bytes to reach the disk.
bool replaces_existing_file(const std::filesystem::path& requested);

// Whether a save to `requested` waits for its bytes to reach the disk: when it replaces
// content, unless that content is `own_file`, what an earlier save of the same work wrote
// there and nobody has changed since.
bool must_reach_disk(const std::filesystem::path& requested,
                     const std::optional<FileStamp>& own_file);

// Makes a rename or removal in the folder of `file` reach the disk, where the file system can
// (not every one can flush a folder).
void flush_folder_of(const std::filesystem::path& file);

// Locks the file open at `fd` for this save; false when `name`, which was made for it, no longer
// names it: another save's sweep of stale files took it in the moment before it was locked.
bool lock_named(int fd, const std::filesystem::path& name);

// Removes temporary files that interrupted saves left in the folder of `target`; a save in
// progress holds a lock on its own and is left alone.
void remove_stale_temporaries(const std::filesystem::path& target);

} // namespace hapchigi::files
