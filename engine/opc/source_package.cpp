// libzip opens and checks the archive and lists its entries, but keeps where each entry's data
// starts to itself; the central directory is read here for that alone, so that entries can be
// read and copied straight from the file.
#include "engine/opc/source_package.h"

#include "engine/opc/error.h"
#include "engine/opc/inflate.h"
#include "engine/opc/little_endian.h"
#include "engine/opc/messages.h"

#include <libdeflate.h>

#include <zip.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hapchigi::opc {
namespace {

struct ArchiveDiscard {
    void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

ErrorKind kind_of_open_failure(int code) {
    switch (code) {
    case ZIP_ER_NOZIP:
        return ErrorKind::not_zip;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_NOENT:
    case ZIP_ER_MEMORY:
        return ErrorKind::io;
    default:
        return ErrorKind::damaged;
    }
}

std::string cannot_read() {
    return translate("cannot be read: %1$s", {std::strerror(errno)});
}

// zip_open() keeps only libzip's own error code; opening through a source keeps the system's
// reason too (a missing permission, no file handle left), which the user needs.
Archive open_archive(zip_source_t* source, zip_error_t& error, const std::filesystem::path& path) {
    zip_t* archive = nullptr;
    if (source) {
        archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!archive)
            zip_source_free(source);
    }
    if (!archive) {
        Error failure(kind_of_open_failure(zip_error_code_zip(&error)), path,
                      zip_error_strerror(&error));
        zip_error_fini(&error);
        throw failure;
    }
    zip_error_fini(&error);
    return Archive(archive);
}

Archive open_archive(const std::filesystem::path& path) {
    zip_error_t error;
    zip_error_init(&error);
    return open_archive(zip_source_file_create(path.c_str(), 0, -1, &error), error, path);
}

// An archive held whole in memory, which libzip then lists without a read of its own.
Archive open_archive(const std::vector<unsigned char>& bytes, const std::filesystem::path& path) {
    zip_error_t error;
    zip_error_init(&error);
    return open_archive(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error), error,
                        path);
}

constexpr auto little_endian = read_little_endian;
constexpr std::uint64_t same_bytes_limit = 16 << 20;

bool read_at(int fd, std::uint64_t offset, void* into, std::size_t size) {
    return ::pread(fd, into, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// `size` bytes of the file from `offset`: from `held`, the file's bytes from `held_start` on,
// when they lie there, else from the file itself.
bool read_at(int fd, const std::vector<unsigned char>& held, std::uint64_t held_start,
             std::uint64_t offset, void* into, std::size_t size) {
    if (!held.empty() && offset >= held_start && offset - held_start <= held.size() &&
        size <= held.size() - (offset - held_start)) {
        std::memcpy(into, held.data() + (offset - held_start), size);
        return true;
    }
    return read_at(fd, offset, into, size);
}

// The end of central directory record is sought back from the end of the file, as an archive
// comment of up to 65535 bytes may follow it: that much is read at once, and a file no larger
// lies whole within it.
constexpr std::uint64_t small_file_size = 65535 + 22;

// A larger file of many small entries (a long deck of text slides) is read whole too: its
// parts are read and copied a few hundred bytes at a time, a system call each, which costs
// more than reading the file once. Files of fewer, larger entries (pictures) are not held,
// nor long decks of several MB: a merge would hold those twice over (listed, and read again
// once inserted), which costs more memory than their system calls cost time.
constexpr std::uint64_t most_held_size = 4 << 20;
constexpr std::uint64_t held_bytes_per_entry = 8 << 10;

bool worth_holding(std::uint64_t file_size, std::uint64_t entries) {
    return file_size <= small_file_size ||
           (file_size <= most_held_size && file_size / held_bytes_per_entry < entries);
}

// The files held whole (see worth_holding) last read on this thread, the latest first. Once an
// input has been inserted, its parts are read again a few hundred bytes at a time: every part
// a save copies or counts, and the masters of the first input, which every incoming master is
// compared with. Such a file read whole once serves those at one system call instead of one
// for each part, and system calls are what such reads cost. Per thread, so that no thread waits for
// another; two files, so that the first input stays while the others pass.
class RecentFiles {
public:
    const std::vector<unsigned char>* find(std::uint64_t serial, int fd, std::uint64_t size) {
        if (files_[0].serial == serial)
            return &files_[0].bytes;
        std::swap(files_[0], files_[1]);
        if (files_[0].serial == serial)
            return &files_[0].bytes;
        auto& latest = files_[0];
        latest.serial = 0;
        latest.bytes.resize(static_cast<std::size_t>(size));
        if (!read_at(fd, 0, latest.bytes.data(), latest.bytes.size()))
            return nullptr;
        latest.serial = serial;
        return &latest.bytes;
    }

private:
    struct File {
        std::uint64_t serial = 0;
        std::vector<unsigned char> bytes;
    };
    std::array<File, 2> files_;
};

std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// An archive's bytes for listing it. The central directory sits at the end of the file, and a
// small deck lies whole within the tail read to find it: that tail is kept, so that listing
// such a deck takes one read instead of two for each of its entries, and libzip reads none.
class ArchiveBytes {
public:
    ArchiveBytes(int fd, std::uint64_t file_size) : fd_(fd), file_size_(file_size) {
        tail_.resize(std::min<std::uint64_t>(file_size_, small_file_size));
        tail_start_ = file_size_ - tail_.size();
        if (!read_at(fd_, tail_start_, tail_.data(), tail_.size()))
            tail_.clear();
    }
    std::uint64_t file_size() const noexcept { return file_size_; }

    // The last bytes of the file, as many as may hold the end record; none when unreadable.
    const std::vector<unsigned char>* tail() const { return tail_.empty() ? nullptr : &tail_; }
    // The whole file, when the tail holds it.
    const std::vector<unsigned char>* whole() const { return tail_start_ == 0 ? tail() : nullptr; }
    // Reads the whole file, when it can, in place of its tail.
    void hold_whole() {
        if (tail_.empty())
            return;
        std::vector<unsigned char> all(static_cast<std::size_t>(file_size_));
        if (!read_at(fd_, 0, all.data(), all.size()))
            return;
        tail_ = std::move(all);
        tail_start_ = 0;
    }
    std::vector<unsigned char> take_whole() && {
        return whole() ? std::move(tail_) : std::vector<unsigned char>();
    }

    bool read(std::uint64_t offset, void* into, std::size_t size) const {
        return read_at(fd_, tail_, tail_start_, offset, into, size);
    }

private:
    int fd_;
    std::uint64_t file_size_;
    std::vector<unsigned char> tail_;
    std::uint64_t tail_start_ = 0;
};

Error unreadable_directory(const std::filesystem::path& path) {
    return Error(ErrorKind::damaged, path, translate("unreadable central directory"));
}

struct DirectoryBounds {
    std::uint64_t count = 0; // of entries
    std::uint64_t start = 0; // of the first central header in the file
};

// From the zip64 end record that the locator at `locator` points to.
DirectoryBounds zip64_directory(const ArchiveBytes& bytes, std::uint64_t locator,
                                const std::filesystem::path& path) {
    unsigned char buffer[56];
    if (!bytes.read(locator, buffer, 20) || little_endian(buffer, 4) != 0x07064b50)
        throw unreadable_directory(path);
    if (!bytes.read(little_endian(buffer + 8, 8), buffer, 56) ||
        little_endian(buffer, 4) != 0x06064b50)
        throw unreadable_directory(path);
    return {little_endian(buffer + 32, 8), little_endian(buffer + 48, 8)};
}

DirectoryBounds directory_bounds(const ArchiveBytes& bytes, const std::filesystem::path& path) {
    const auto file_size = bytes.file_size();
    const auto* kept = bytes.tail();
    if (!kept)
        throw unreadable_directory(path);
    const auto& tail = *kept;
    const std::uint64_t tail_size = tail.size();
    std::size_t end = tail_size < 22 ? std::string::npos : tail_size - 22;
    while (end != std::string::npos && little_endian(&tail[end], 4) != 0x06054b50)
        end = end == 0 ? std::string::npos : end - 1;
    if (end == std::string::npos)
        throw unreadable_directory(path);
    std::uint64_t count = little_endian(&tail[end + 10], 2);
    std::uint64_t start = little_endian(&tail[end + 16], 4);
    if (count == 0xFFFF || start == 0xFFFFFFFF)
        return zip64_directory(bytes, file_size - tail_size + end - 20, path);
    return {count, start};
}

// The offset the zip64 extra field of the central header `header` gives, past the sizes the
// header could not hold either; `offset` when the field gives none.
std::uint64_t zip64_offset(const std::vector<unsigned char>& header,
                           const std::vector<unsigned char>& extra, std::uint64_t offset) {
    int skipped = (little_endian(&header[24], 4) == 0xFFFFFFFF) +
                  (little_endian(&header[20], 4) == 0xFFFFFFFF);
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        auto id = little_endian(&extra[at], 2);
        auto size = little_endian(&extra[at + 2], 2);
        if (id == 1 && at + 4 + 8 * (skipped + 1) <= extra.size())
            offset = little_endian(&extra[at + 4 + 8 * skipped], 8);
        at += 4 + size;
    }
    return offset;
}

// The local header offsets of the central directory's entries, in its order (libzip's index
// order), which libzip keeps to itself.
std::vector<std::uint64_t> local_header_offsets(const ArchiveBytes& bytes,
                                                const std::filesystem::path& path) {
    auto [count, position] = directory_bounds(bytes, path);
    std::vector<std::uint64_t> offsets;
    std::vector<unsigned char> header(46);
    std::vector<unsigned char> extra;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!bytes.read(position, header.data(), 46) ||
            little_endian(header.data(), 4) != 0x02014b50)
            throw unreadable_directory(path);
        auto name_size = little_endian(&header[28], 2);
        auto extra_size = little_endian(&header[30], 2);
        auto comment_size = little_endian(&header[32], 2);
        std::uint64_t offset = little_endian(&header[42], 4);
        if (offset == 0xFFFFFFFF) {
            extra.resize(extra_size);
            if (!bytes.read(position + 46 + name_size, extra.data(), extra.size()))
                throw unreadable_directory(path);
            offset = zip64_offset(header, extra, offset);
        }
        offsets.push_back(offset);
        position += 46 + name_size + extra_size + comment_size;
    }
    return offsets;
}

// Where the data of the entry whose local header starts at `header` begins; none when no local
// header is there.
std::optional<std::uint64_t> data_start(const ArchiveBytes& bytes, std::uint64_t header) {
    unsigned char fields[30];
    if (!bytes.read(header, fields, sizeof fields) || little_endian(fields, 4) != 0x04034b50)
        return std::nullopt;
    return header + 30 + little_endian(fields + 26, 2) + little_endian(fields + 28, 2);
}

// Every open package holds a descriptor until the save, so the soft limit a desktop starts
// programs with (often 1024) would stop a merge at about 1,000 inputs; the hard limit is the one
// the system means to enforce. Failing to raise it leaves the merge to fail on the input that
// meets the limit, naming it.
void raise_open_file_limit() {
    static const bool raised = [] {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
            return false;
        limit.rlim_cur = limit.rlim_max;
        return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }();
    (void)raised;
}

std::uint64_t file_size_of(int fd, const std::filesystem::path& path) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw Error(ErrorKind::io, path, cannot_read());
    return static_cast<std::uint64_t>(status.st_size);
}

// libzip's listing of one archive, checked against the central directory read here and turned
// into Entries one at a time.
class Listing {
public:
    Listing(zip_t* archive, const ArchiveBytes& bytes, const std::filesystem::path& path,
            const Limits& limits)
        : archive_(archive), bytes_(bytes), path_(path), limits_(limits) {
        offsets_ = local_header_offsets(bytes_, path_);
        auto count = zip_get_num_entries(archive_, 0);
        if (count < 0 || static_cast<std::uint64_t>(count) != offsets_.size())
            throw Error(ErrorKind::damaged, path_, translate("inconsistent central directory"));
        if (count < 0 || static_cast<std::uint64_t>(count) > limits_.max_entries)
            throw Error(ErrorKind::too_large, path_, translate("too many entries in the archive"));
    }

    zip_uint64_t size() const noexcept { return offsets_.size(); }

    // The entry at `index`, none for a folder entry. One that is unsafe, unpacks too large, has
    // a name among `known` or lies outside the file refuses the whole archive.
    std::optional<Entry> entry(zip_uint64_t index, const PartNameMap<std::size_t>& known) {
        zip_stat_t stat;
        if (zip_stat_index(archive_, index, ZIP_FL_ENC_GUESS, &stat) != 0 || !stat.name)
            throw Error(ErrorKind::damaged, path_, translate("unreadable entry in the archive"));
        std::string_view entry_name = stat.name;
        if (!entry_name.empty() && entry_name.back() == '/')
            return std::nullopt; // a folder entry
        auto name = PartName::from_entry(entry_name);
        if (!name)
            throw Error(ErrorKind::damaged, path_,
                        translate("unsafe entry name \"%1$s\"", {std::string(entry_name)}));
        count_size(stat);
        if (known.contains(*name))
            throw refused(ErrorKind::damaged,
                          translate("entry \"%1$s\" appears twice", {stat.name}));
        auto data = data_offset(index, stat);
        spans_.push_back({offsets_[index], data + stat.comp_size, std::string(entry_name)});
        return Entry{
            *name, stat.size, stat.comp_size, stat.crc, static_cast<std::int32_t>(stat.comp_method),
            data};
    }

    // Entries that share bytes make a small archive unpack many times over, each copy counted
    // as if it were its own: refused, as Info-ZIP's unzip refuses them.
    void refuse_overlaps() {
        std::sort(spans_.begin(), spans_.end());
        for (std::size_t i = 1; i < spans_.size(); ++i) {
            if (spans_[i].start < spans_[i - 1].end)
                throw Error(ErrorKind::damaged, path_,
                            translate("entries \"%1$s\" and \"%2$s\" overlap",
                                      {spans_[i - 1].name, spans_[i].name}));
        }
    }

private:
    Error refused(ErrorKind kind, const std::string& why) const { return Error(kind, path_, why); }

    void count_size(const zip_stat_t& stat) {
        if (stat.size > limits_.max_entry_size ||
            (stat.size > (1u << 20) &&
             stat.size / std::max<zip_uint64_t>(stat.comp_size, 1) > limits_.max_ratio))
            throw refused(ErrorKind::too_large,
                          translate("entry \"%1$s\" unpacks too large", {stat.name}));
        total_ += stat.size;
        if (total_ > limits_.max_package_size)
            throw Error(ErrorKind::too_large, path_, translate("the archive unpacks too large"));
    }

    // Checked now rather than when the entry's bytes are copied at save time, which would
    // refuse the whole merge late for an input that was taken in.
    std::uint64_t data_offset(zip_uint64_t index, const zip_stat_t& stat) const {
        auto data = data_start(bytes_, offsets_[index]);
        const auto file_size = bytes_.file_size();
        if (!data || *data > file_size || stat.comp_size > file_size - *data)
            throw refused(ErrorKind::damaged,
                          translate("entry \"%1$s\" lies outside the archive", {stat.name}));
        return *data;
    }

    zip_t* archive_;
    const ArchiveBytes& bytes_;
    const std::filesystem::path& path_;
    const Limits& limits_;
    std::vector<std::uint64_t> offsets_;
    std::uint64_t total_ = 0; // unpacked size of the entries so far
    // Where each entry lies in the file, from its local header to the end of its data.
    struct Span {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::string name;
        auto operator<=>(const Span&) const = default;
    };
    std::vector<Span> spans_;
};

} // namespace

std::string header_key(const Entry& entry) {
    return std::to_string(entry.method) + ' ' + std::to_string(entry.crc) + ' ' +
           std::to_string(entry.size) + ' ' + std::to_string(entry.compressed_size);
}

SourcePackage::SourcePackage(std::filesystem::path file, const Limits& limits)
    : path_(file.native()), limits_(limits), serial_(next_serial()) {
    raise_open_file_limit();
    descriptor_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor_ < 0)
        throw Error(ErrorKind::io, file, cannot_read());
    try {
        file_size_ = file_size_of(descriptor_, file);
        ArchiveBytes bytes(descriptor_, file_size_);
        // Only for listing the entries: parts are then read and copied straight from the file.
        const auto* whole = bytes.whole();
        auto archive = whole ? open_archive(*whole, file) : open_archive(file);
        const auto count = zip_get_num_entries(archive.get(), 0);
        held_whole_ =
            whole || (count > 0 && worth_holding(file_size_, static_cast<std::uint64_t>(count)));
        if (!whole && held_whole_)
            bytes.hold_whole();
        Listing listing(archive.get(), bytes, file, limits_);
        listing_->entries.reserve(static_cast<std::size_t>(listing.size()));
        for (zip_uint64_t i = 0; i < listing.size(); ++i) {
            auto entry = listing.entry(i, listing_->by_name);
            if (!entry)
                continue;
            listing_->by_name.emplace(entry->name, listing_->entries.size());
            listing_->entries.push_back(std::move(*entry));
        }
        listing.refuse_overlaps();
        listing_->whole_file = std::move(bytes).take_whole();
    } catch (...) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        throw;
    }
}

SourcePackage::~SourcePackage() {
    ::close(descriptor_);
}

const std::vector<Entry>& SourcePackage::entries() const noexcept {
    static const std::vector<Entry> none;
    return listing_ ? listing_->entries : none;
}

const Entry* SourcePackage::find(const PartName& name) const {
    if (!listing_)
        return nullptr;
    auto found = listing_->by_name.find(name);
    return found == listing_->by_name.end() ? nullptr : &listing_->entries[found->second];
}

// Read straight from the file rather than through libzip, whose reads seek and set up a zlib
// stream for each part: an input's parts are read by the dozen, and inputs by the hundred.
std::string SourcePackage::read(const Entry& entry) const {
    return unpack(entry, read_stored(entry));
}

namespace {

Error unreadable_part(const SourcePackage& package, const Entry& entry, const std::string& why) {
    return Error(ErrorKind::damaged, package.display_name(),
                 translate("cannot read %1$s: %2$s", {entry.name.str(), why}), entry.name);
}

} // namespace

std::string SourcePackage::read_stored(const Entry& entry) const {
    if (entry.size > limits_.max_read_size)
        throw Error(ErrorKind::too_large, display_name(),
                    translate("part %1$s is too large", {entry.name.str()}), entry.name);
    std::string stored(entry.compressed_size, '\0');
    errno = 0;
    if (!read_file(entry.data_offset, stored.data(), stored.size()))
        throw unreadable_part(*this, entry,
                              errno ? std::strerror(errno) : translate("it is cut short"));
    return stored;
}

std::string SourcePackage::unpack(const Entry& entry, std::string_view stored) const {
    std::string bytes;
    if (entry.method == ZIP_CM_STORE) {
        if (stored.size() != entry.size)
            throw unreadable_part(*this, entry, translate("it has a wrong size"));
        bytes = stored;
    } else if (entry.method == ZIP_CM_DEFLATE) {
        auto inflated = inflate_whole(stored, entry.size);
        if (!inflated)
            throw unreadable_part(*this, entry, translate("its compressed data is damaged"));
        bytes = std::move(*inflated);
    } else {
        throw unreadable_part(
            *this, entry, translate("it is compressed with a method office suites do not read"));
    }
    if (libdeflate_crc32(0, bytes.data(), bytes.size()) != entry.crc)
        throw unreadable_part(*this, entry, translate("its CRC does not match its data"));
    return bytes;
}

bool SourcePackage::read_file(std::uint64_t offset, void* into, std::size_t size) const {
    static const std::vector<unsigned char> not_held;
    const auto& held = listing_ ? listing_->whole_file : not_held;
    if (held.empty() && held_whole_) {
        thread_local RecentFiles recent;
        if (const auto* whole = recent.find(serial_, descriptor_, file_size_))
            return read_at(descriptor_, *whole, 0, offset, into, size);
    }
    return read_at(descriptor_, held, 0, offset, into, size);
}

bool SourcePackage::same_bytes(const Entry& entry, const SourcePackage& other,
                               const Entry& other_entry) const {
    if (entry.size != other_entry.size || entry.crc != other_entry.crc)
        return false;
    // The same compressed bytes are the same part, whatever its size; compared block by block.
    if (entry.method == other_entry.method &&
        entry.compressed_size == other_entry.compressed_size) {
        std::array<char, 65536> left, right;
        bool same = true;
        for (std::uint64_t done = 0; same && done < entry.compressed_size;) {
            auto chunk = static_cast<std::size_t>(
                std::min<std::uint64_t>(left.size(), entry.compressed_size - done));
            same = read_file(entry.data_offset + done, left.data(), chunk) &&
                   other.read_file(other_entry.data_offset + done, right.data(), chunk) &&
                   std::memcmp(left.data(), right.data(), chunk) == 0;
            done += chunk;
        }
        if (same)
            return true;
    }
    // Compressed otherwise: compared inflated, up to a size worth holding twice in memory; a
    // larger one is then kept twice, which costs room but nothing else.
    if (entry.size > same_bytes_limit)
        return false;
    try {
        return read(entry) == other.read(other_entry);
    } catch (const Error&) {
        return false;
    }
}

} // namespace hapchigi::opc
