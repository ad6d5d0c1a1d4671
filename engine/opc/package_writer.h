#pragma once

#include "engine/files/output_file.h"
#include "engine/opc/copy_workers.h"
#include "engine/opc/deflater.h"
#include "engine/opc/package_name.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hapchigi::opc {

class SourcePackage;
struct Entry;

// Writes a new package through an OutputFile: beside `target`, put in its place only on
// commit(), so that the target is either the previous file or the complete new one. Without
// commit() the temporary file is removed and the target left alone.
//
// The zip format is written here rather than through libzip: copied entries then go in large
// blocks straight from the input's compressed bytes to the output, which keeps a merge of
// picture-heavy decks near the speed of copying the files.
class PackageWriter {
public:
    // own_file: the stamp of what an earlier save of the same work wrote at `target`.
    explicit PackageWriter(const files::SaveTarget& target,
                           std::optional<files::FileStamp> own_file = std::nullopt);
    PackageWriter(const PackageWriter&) = delete;
    PackageWriter& operator=(const PackageWriter&) = delete;
    ~PackageWriter();

    // Copies the entry as its compressed bytes, which are inflated only to check them on the
    // way (CRC and size; with `xml`, that the part is sound XML, and with `relationships` too,
    // that it names only relationships it has): a damaged entry ends in an Error naming the
    // source and the part rather than in a damaged output. The check, and the copy of a large
    // entry, are done by the time finish_copies() or commit() returns; `source` and `listener`
    // (told of the XML as it is checked) must stay until then.
    void add_copy(const PartName& name, const SourcePackage& source, const Entry& entry,
                  bool xml = false, std::optional<Relationships> relationships = std::nullopt,
                  XmlListener* listener = nullptr);
    // Waits for the copies added so far and their checks; throws the first failure among them.
    void finish_copies();
    // Deflates fresh bytes; small ones on a thread of their own while the next parts are added,
    // `check` first (see Deflater::Check), its error thrown when their turn comes to be written.
    void add_bytes(const PartName& name, std::string_view bytes, Deflater::Check check = {});
    // Deflates `bytes`, the entry's own with numbers put in that leave them as sound as they
    // were (see Package::renumber), and checks the entry as add_copy() does.
    void add_renumbered_copy(const PartName& name, std::string bytes, const SourcePackage& source,
                             const Entry& entry, bool xml,
                             std::optional<Relationships> relationships,
                             XmlListener* listener = nullptr);
    // Sets aside room on the disk for about `bytes` of package before the first entry, which
    // makes writing a large package cheaper; the package is as long as what was added.
    void reserve(std::uint64_t bytes) { output_.reserve(bytes); }
    // Makes room for the directory of `entries` entries whose names have `name_bytes` in all,
    // when they are known before the first: grown step by step, the directory of tens of
    // thousands of entries held twice its size, and more while it moved.
    void reserve_directory(std::size_t entries, std::size_t name_bytes);
    // Returns the stamp of the file now at the target.
    files::FileStamp commit();

private:
    // What the central directory says of an entry. Its name is kept in names_: a
    // presentation of thousands of slides has tens of thousands of entries, each name of which
    // would otherwise be a block of its own, held to the end of the save.
    struct Record {
        std::uint64_t name_at = 0;
        std::uint32_t name_size = 0;
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        std::uint64_t compressed_size = 0;
        std::uint64_t size = 0;
        std::uint64_t offset = 0;
    };
    // Writes the local header of the entry `name`, starting here, and returns its record, its
    // name kept for the directory.
    Record write_header(const PartName& name, std::uint16_t method, std::uint32_t crc,
                        std::uint64_t size, std::uint64_t compressed_size);
    std::string_view name_of(const Record& record) const;
    // An entry waiting for the fresh parts before it, which are being deflated: a fresh part (its
    // ticket), a copy whose compressed bytes are held (its check), or a fresh part written in
    // place of a copy (both).
    struct Waiting {
        PartName name;
        std::optional<Deflater::Ticket> fresh{};
        std::optional<CheckedCopy> check{};
        std::size_t bytes = 0; // held meanwhile
    };
    void wait(Waiting waiting);
    // Writes the waiting entries whose turn has come; with `all`, waits for every one.
    void write_waiting(bool all);
    void write_deflated(const PartName& name, const Deflater::Packed& packed);
    void write_entry(const PartName& name, std::uint16_t method, std::uint32_t crc,
                     std::uint64_t size, std::string_view packed);
    void write_local_header(const Record& record);
    void write_central_header(const Record& record);
    // The zip64 end record and its locator when the directory needs them, then the end of the
    // central directory.
    void write_end_records(std::uint64_t directory_start, std::uint64_t directory_size);
    void write(std::string_view bytes);
    [[noreturn]] void fail(const std::string& what) const;

    files::OutputFile output_;
    std::FILE* file_;
    // Every entry is stamped with the time the save began: the local time, looked up for each
    // of a long presentation's thousands of headers, cost more than writing them.
    std::uint32_t written_at_;
    std::uint64_t offset_ = 0;
    std::vector<Record> records_;
    std::string names_; // of every record, one after another
    Deflater deflater_;
    std::deque<Waiting> waiting_;
    std::size_t waiting_bytes_ = 0;
    // Last: stopped before the output they write to is closed.
    CopyWorkers copies_;
};

} // namespace hapchigi::opc
