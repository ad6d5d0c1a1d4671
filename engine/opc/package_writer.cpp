/*
 * Writes a zip package front to back: each entry gets a local header and its data, and leaves a
 * record from which commit() writes the central directory. Entries keep the order they were added
 * in, although their bytes come by different routes. Small ones queue in waiting_ until the fresh
 * parts ahead of them are deflated, while large ones first empty that queue and then go out at
 * once or are left to the copy workers. offset_ is the shared account of where the next byte
 * belongs, so it has to agree with the stream's position whenever a header is written.
 */
#include "engine/opc/package_writer.h"

#include "engine/opc/error.h"
#include "engine/opc/little_endian.h"
#include "engine/opc/messages.h"
#include "engine/opc/source_package.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <unistd.h>

namespace hapchigi::opc {
namespace {

// Entries from this size on go from the input to the output on a worker; smaller ones are read
// here and written with the rest, which saves a seek and a write of their own.
constexpr std::uint64_t copied_apart = 256 << 10;
// A value equal to the limit already counts as too large, because in a 32-bit zip field it says
// that the real number stands in the zip64 extra field.
constexpr std::uint64_t zip32_limit = 0xFFFFFFFF;
constexpr std::uint16_t utf8_names = 1 << 11;
constexpr std::uint16_t deflated_method = 8;

// Little-endian fields of the zip format.
class Fields {
public:
    Fields& u16(std::uint64_t value) { return put(value, 2); }
    Fields& u32(std::uint64_t value) { return put(value, 4); }
    Fields& u64(std::uint64_t value) { return put(value, 8); }
    Fields& text(std::string_view value) {
        bytes_.append(value);
        return *this;
    }
    const std::string& bytes() const noexcept { return bytes_; }

private:
    Fields& put(std::uint64_t value, int width) {
        append_little_endian(bytes_, value, width);
        return *this;
    }
    std::string bytes_;
};

std::uint32_t dos_time_now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm_year counts from 1900 and the DOS year from 1980, hence the 80; tm_mon starts at 0 and
    // the DOS month at 1. With tm_year 100, tm_mon 0 and tm_mday 1 this gives 20 << 9 | 1 << 5 | 1
    // = 10273.
    auto date = static_cast<std::uint32_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                           local.tm_mday);
    // Seconds are kept in steps of two, so 31 is stored as 15 and reads back as 30.
    auto time = static_cast<std::uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                           (local.tm_sec / 2));
    return date << 16 | time;
}

// An entry's compressed bytes, whole.
std::string read_compressed(const SourcePackage& source, const Entry& entry) {
    std::string bytes(entry.compressed_size, '\0');
    // Cleared so that, after a failed read, a nonzero errno is taken for an I/O error and zero for
    // an input that ends before the entry does.
    errno = 0;
    if (source.read_file(entry.data_offset, bytes.data(), bytes.size()))
        return bytes;
    if (errno != 0)
        throw Error(ErrorKind::io, source.display_name(),
                    translate("cannot be read: %1$s", {std::strerror(errno)}));
    throw Error(ErrorKind::damaged, source.display_name(),
                translate("entry %1$s is cut short", {entry.name.str()}), entry.name);
}

std::uint32_t clamp32(std::uint64_t value) {
    return static_cast<std::uint32_t>(std::min(value, zip32_limit));
}

} // namespace

// Fresh bytes from this size on are deflated where they are given, rather than held twice until
// the deflating thread has them.
constexpr std::size_t deflated_here = 256 << 10;
// Waiting entries hold their bytes until written: enough to keep the deflating thread busy.
constexpr std::size_t most_waiting_bytes = 1 << 20;

PackageWriter::PackageWriter(const files::SaveTarget& target,
                             std::optional<files::FileStamp> own_file)
    : output_(target, own_file), file_(output_.stream()), written_at_(dos_time_now()),
      copies_(::fileno(file_), [this](const std::string& what) { fail(what); }) {}

PackageWriter::~PackageWriter() = default;

void PackageWriter::fail(const std::string& what) const {
    output_.fail(what);
}

void PackageWriter::write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        fail(std::strerror(errno));
    // The position is counted here rather than asked of the stream, so bytes for file_ must pass
    // through this method. The one exception is the gap add_copy() leaves for a worker, which it
    // adds itself.
    offset_ += bytes.size();
}

PackageWriter::Record PackageWriter::write_header(const PartName& name, std::uint16_t method,
                                                  std::uint32_t crc, std::uint64_t size,
                                                  std::uint64_t compressed_size) {
    auto entry = name.entry();
    Record record{.name_at = names_.size(),
                  .name_size = static_cast<std::uint32_t>(entry.size()),
                  .method = method,
                  .crc = crc,
                  .compressed_size = compressed_size,
                  .size = size,
                  .offset = offset_};
    // The name must be stored before the header is written, since write_local_header() reads it
    // back through name_of(). Records keep a position and a length, not a view, because names_ may
    // move as it grows.
    names_ += entry;
    write_local_header(record);
    return record;
}

void PackageWriter::reserve_directory(std::size_t entries, std::size_t name_bytes) {
    records_.reserve(records_.size() + entries);
    names_.reserve(names_.size() + name_bytes);
}

std::string_view PackageWriter::name_of(const Record& record) const {
    return std::string_view(names_).substr(record.name_at, record.name_size);
}

void PackageWriter::write_local_header(const Record& record) {
    // One size at the limit is enough to bring in the extra field, which then carries both: id 1,
    // length 16 and two 8-byte sizes, 2 + 2 + 16 = 20 bytes after the name.
    bool large = record.size >= zip32_limit || record.compressed_size >= zip32_limit;
    Fields header;
    header.u32(0x04034b50).u16(large ? 45 : 20).u16(utf8_names).u16(record.method).u32(written_at_);
    header.u32(record.crc).u32(clamp32(record.compressed_size)).u32(clamp32(record.size));
    header.u16(record.name_size).u16(large ? 20 : 0).text(name_of(record));
    if (large)
        header.u16(1).u16(16).u64(record.size).u64(record.compressed_size);
    write(header.bytes());
}

void PackageWriter::add_copy(const PartName& name, const SourcePackage& source, const Entry& entry,
                             bool xml, std::optional<Relationships> relationships,
                             XmlListener* listener) {
    CheckedCopy copy{.source = &source,
                     .entry = entry,
                     .xml = xml,
                     .relationships = std::move(relationships),
                     .listener = listener};
    if (entry.compressed_size < copied_apart) {
        try {
            copy.bytes = read_compressed(source, entry);
        } catch (const Error&) {
            finish_copies(); // an earlier entry's failure, when there is one, comes first
            throw;
        }
        auto held = copy.bytes->size();
        wait({.name = name, .check = std::move(copy), .bytes = held});
        return;
    }
    // Its place in the output is fixed in advance: every entry before it is written first.
    write_waiting(true);
    auto record = write_header(name, static_cast<std::uint16_t>(entry.method), entry.crc,
                               entry.size, entry.compressed_size);
    // The data starts right behind the header just written, and offset_ steps over it as if it
    // were there already. With a header at 1000 and a 20-byte name, the header takes 30 + 20
    // bytes, so copy.to is 1050; 300000 compressed bytes put the next entry at 301050.
    copy.to = offset_;
    offset_ += entry.compressed_size;
    // The workers were given this stream's descriptor, so buffered bytes go out and the stream
    // moves past the gap before the copy is handed over. Without the seek, the next header would
    // land where the copied data belongs.
    if (std::fflush(file_) != 0 || ::fseeko(file_, static_cast<off_t>(offset_), SEEK_SET) != 0)
        fail(std::strerror(errno));
    copies_.add(std::move(copy));
    records_.push_back(std::move(record));
}

void PackageWriter::add_bytes(const PartName& name, std::string_view bytes, Deflater::Check check) {
    if (bytes.size() < deflated_here) {
        wait({.name = name,
              .fresh = deflater_.add(std::string(bytes), std::move(check)),
              .bytes = bytes.size()});
        return;
    }
    // This entry is written straight away, so everything queued before it has to go first to keep
    // the order.
    write_waiting(true);
    // A check may return other bytes to be deflated in place of the given ones; with no value, the
    // given ones stand.
    auto replaced = check ? check(bytes) : std::nullopt;
    write_deflated(name, Deflater::deflate_here(replaced ? *replaced : bytes));
}

void PackageWriter::add_renumbered_copy(const PartName& name, std::string bytes,
                                        const SourcePackage& source, const Entry& entry, bool xml,
                                        std::optional<Relationships> relationships,
                                        XmlListener* listener) {
    // The check covers the source's own entry, while the bytes written are the renumbered ones, so
    // the two travel together in one waiting item.
    CheckedCopy check{.source = &source,
                      .entry = entry,
                      .xml = xml,
                      .relationships = std::move(relationships),
                      .listener = listener};
    try {
        check.bytes = read_compressed(source, entry);
    } catch (const Error&) {
        finish_copies();
        throw;
    }
    // Counts both the fresh bytes and the held compressed ones, and must come before they are
    // moved away below.
    auto held = bytes.size() + check.bytes->size();
    wait({.name = name,
          .fresh = deflater_.add(std::move(bytes)),
          .check = std::move(check),
          .bytes = held});
}

void PackageWriter::wait(Waiting waiting) {
    waiting_bytes_ += waiting.bytes;
    waiting_.push_back(std::move(waiting));
    write_waiting(false);
}

void PackageWriter::write_waiting(bool all) {
    while (!waiting_.empty()) {
        auto& next = waiting_.front();
        // Only the front is looked at, so a finished entry still waits behind an unfinished one.
        // An unready front is left alone while less than 1 MiB is held: five parts of 200 KiB may
        // wait, but a sixth makes 1200 KiB, and the front is then taken even if that means waiting
        // for it.
        if (next.fresh && !all && waiting_bytes_ < most_waiting_bytes &&
            !deflater_.ready(*next.fresh))
            return;
        if (next.fresh) {
            write_deflated(next.name, deflater_.take(*next.fresh));
        } else {
            // A held copy keeps the source's method, CRC and size. It has to be written before its
            // check is handed over, as the move takes the bytes along.
            const auto& entry = next.check->entry;
            write_entry(next.name, static_cast<std::uint16_t>(entry.method), entry.crc, entry.size,
                        *next.check->bytes);
        }
        // Checks are handed over as their entries are written, in the order they were added.
        if (next.check)
            copies_.add(std::move(*next.check));
        // Done before the pop, since `next` refers to the front element.
        waiting_bytes_ -= next.bytes;
        waiting_.pop_front();
    }
}

void PackageWriter::write_deflated(const PartName& name, const Deflater::Packed& packed) {
    // No output for a nonempty part is taken as a failed compression; a part of size 0 passes.
    if (packed.bytes.empty() && packed.size > 0)
        fail(translate("cannot compress %1$s", {name.str()}));
    write_entry(name, deflated_method, packed.crc, packed.size, packed.bytes);
}

void PackageWriter::write_entry(const PartName& name, std::uint16_t method, std::uint32_t crc,
                                std::uint64_t size, std::string_view packed) {
    auto record = write_header(name, method, crc, size, packed.size());
    write(packed);
    records_.push_back(std::move(record));
}

void PackageWriter::finish_copies() {
    // Writing the queue is what hands over the checks of the entries in it, so it must come before
    // the wait for the workers.
    write_waiting(true);
    copies_.finish();
}

void PackageWriter::write_central_header(const Record& record) {
    Fields extra;
    // Unlike the local header, this extra field holds only the values that reached the limit,
    // always in the order size, compressed size, offset. A small entry that starts beyond the
    // limit has just its offset here: 8 bytes, or 12 with the id and length.
    if (record.size >= zip32_limit)
        extra.u64(record.size);
    if (record.compressed_size >= zip32_limit)
        extra.u64(record.compressed_size);
    if (record.offset >= zip32_limit)
        extra.u64(record.offset);
    bool large = !extra.bytes().empty();
    Fields header;
    // The 3 in the upper byte marks the entry as made on Unix, which is why the attributes below
    // can carry a Unix mode, a regular file with permissions 0644.
    header.u32(0x02014b50).u16((3 << 8) | 45).u16(large ? 45 : 20).u16(utf8_names);
    header.u16(record.method).u32(written_at_).u32(record.crc);
    header.u32(clamp32(record.compressed_size)).u32(clamp32(record.size));
    header.u16(record.name_size).u16(large ? extra.bytes().size() + 4 : 0).u16(0);
    header.u16(0).u16(0).u32(0100644u << 16).u32(clamp32(record.offset)).text(name_of(record));
    if (large)
        header.u16(1).u16(extra.bytes().size()).text(extra.bytes());
    write(header.bytes());
}

void PackageWriter::write_end_records(std::uint64_t directory_start, std::uint64_t directory_size) {
    auto count = records_.size();
    if (count >= 0xFFFF || directory_start >= zip32_limit || directory_size >= zip32_limit) {
        // Kept before the write moves offset_, because the locator that follows must point back at
        // the start of the zip64 record.
        auto record_start = offset_;
        Fields zip64;
        // The 44 is the length of the record after this size field: 2 + 2 + 4 + 4 + 4 * 8.
        zip64.u32(0x06064b50).u64(44).u16(45).u16(45).u32(0).u32(0).u64(count).u64(count);
        zip64.u64(directory_size).u64(directory_start);
        zip64.u32(0x07064b50).u32(0).u64(record_start).u32(1);
        write(zip64.bytes());
    }
    Fields end;
    // The ordinary end record is written in either case, with whatever does not fit held at its
    // field's maximum so that readers turn to the zip64 record.
    end.u32(0x06054b50).u16(0).u16(0).u16(std::min<std::size_t>(count, 0xFFFF));
    end.u16(std::min<std::size_t>(count, 0xFFFF)).u32(clamp32(directory_size));
    end.u32(clamp32(directory_start)).u16(0);
    write(end.bytes());
}

files::FileStamp PackageWriter::commit() {
    // Must come first: it completes records_ and moves offset_ to the end of the last entry, where
    // the directory starts. A failed copy or check throws here, before the output is put in place.
    finish_copies();
    auto directory_start = offset_;
    for (const auto& record : records_)
        write_central_header(record);
    // The difference is the directory's size, taken before the end records move offset_ any
    // further.
    write_end_records(directory_start, offset_ - directory_start);
    return output_.commit();
}

} // namespace hapchigi::opc
