/*
 * Assembles a zip archive in memory, field by field, so that its headers can state sizes or
 * checksums the data doesn't match. raw_zip appends each local header, name and packed data to the
 * output while collecting the central headers in a second string, which goes on the end with the
 * closing record. put_common writes the fields in the middle of both header kinds, so a claimed
 * value appears in both alike.
 */
#include "tests/robustness/raw_zip.h"

#include "engine/opc/little_endian.h"

#include <utf8.h>
#include <zlib.h>

#include <stdexcept>

namespace hapchigi::testing {
namespace {

void put16(std::string& out, std::uint32_t value) {
    opc::append_little_endian(out, value, 2);
}

void put32(std::string& out, std::uint32_t value) {
    opc::append_little_endian(out, value, 4);
}

std::string raw_deflate(const std::string& data) {
    z_stream stream{};
    // Window bits of -15 ask for a bare deflate stream; a zip entry has no place for the zlib
    // header and trailer that +15 would add.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound covers the worst case, so one Z_FINISH call has to end in Z_STREAM_END and no
    // output loop is needed.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

// The fields local and central headers share, from "version needed" to the extra field length.
void put_common(std::string& out, const RawEntry& entry, const std::string& packed) {
    put16(out, 20);
    // As writers do: the flag says the name is UTF-8; other names are read as code page 437.
    put16(out, utf8::is_valid(entry.name.begin(), entry.name.end()) ? 0x0800 : 0);
    put16(out, entry.deflate ? 8 : 0);
    put16(out, 0);
    put16(out, 0x21); // 1980-01-01
    put32(out, entry.claimed_crc.value_or(crc_of(entry.data)));
    // The packed size is the true one whatever size is claimed, so a reader can still step over
    // the data.
    put32(out, static_cast<std::uint32_t>(packed.size()));
    put32(out, entry.claimed_size.value_or(static_cast<std::uint32_t>(entry.data.size())));
    put16(out, static_cast<std::uint32_t>(entry.name.size()));
    put16(out, 0);
}

} // namespace

std::uint32_t crc_of(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string raw_zip(const std::vector<RawEntry>& entries) {
    std::string out;
    std::string directory;
    std::vector<std::uint32_t> offsets;
    for (const auto& own : entries) {
        // A sharing entry takes over everything but the name, claimed values included, so its own
        // are ignored.
        auto entry = own.shares_data_of ? entries.at(*own.shares_data_of) : own;
        entry.name = own.name;
        auto packed = entry.deflate ? raw_deflate(entry.data) : entry.data;
        auto offset = static_cast<std::uint32_t>(out.size());
        if (own.shares_data_of) {
            // at() throws unless the index is of an earlier entry, as this entry's own offset
            // isn't pushed yet. When entry 1 shares entry 0, both central headers give offset 0
            // and no second local header is written.
            offset = offsets.at(*own.shares_data_of);
        } else {
            put32(out, 0x04034b50);
            put_common(out, entry, packed);
            out += entry.name;
            out += packed;
        }
        offsets.push_back(offset);

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put_common(directory, entry, packed);
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += entry.name;
    }
    auto directory_offset = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directory_offset);
    put16(out, 0);
    return out;
}

} // namespace hapchigi::testing
