#include "engine/opc/source_package.h"

#include "engine/opc/error.h"

#include <zip.h>

#include <array>
#include <memory>

namespace hapchigi::opc {
namespace {

struct FileCloser {
    void operator()(zip_file_t* file) const noexcept { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, FileCloser>;

std::string zip_message(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

ErrorKind kind_of_open_failure(int code) {
    switch (code) {
    case ZIP_ER_NOZIP: return ErrorKind::not_zip;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_NOENT:
    case ZIP_ER_MEMORY: return ErrorKind::io;
    default: return ErrorKind::damaged;
    }
}

}  // namespace

SourcePackage::SourcePackage(std::filesystem::path file, const Limits& limits)
    : path_(std::move(file)), limits_(limits) {
    int code = 0;
    archive_ = zip_open(path_.c_str(), ZIP_RDONLY, &code);
    if (!archive_) throw Error(kind_of_open_failure(code), path_, zip_message(code));
    try {
        auto count = zip_get_num_entries(archive_, 0);
        if (count < 0 || static_cast<std::uint64_t>(count) > limits_.max_entries)
            throw Error(ErrorKind::too_large, path_, "too many entries in the archive");
        std::uint64_t total = 0;
        entries_.reserve(static_cast<std::size_t>(count));
        for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
            zip_stat_t stat;
            if (zip_stat_index(archive_, i, ZIP_FL_ENC_GUESS, &stat) != 0 || !stat.name)
                throw Error(ErrorKind::damaged, path_, "unreadable entry in the archive");
            std::string_view entry_name = stat.name;
            if (!entry_name.empty() && entry_name.back() == '/') continue;  // a folder entry
            auto name = PartName::from_entry(entry_name);
            if (!name)
                throw Error(ErrorKind::damaged, path_,
                            "unsafe entry name \"" + std::string(entry_name) + "\"");
            if (stat.size > limits_.max_entry_size ||
                (stat.size > (1u << 20) && stat.size / std::max<zip_uint64_t>(stat.comp_size, 1) >
                                               limits_.max_ratio))
                throw Error(ErrorKind::too_large, path_,
                            "entry \"" + std::string(entry_name) + "\" unpacks too large");
            total += stat.size;
            if (total > limits_.max_package_size)
                throw Error(ErrorKind::too_large, path_, "the archive unpacks too large");
            if (!by_key_.emplace(name->key(), entries_.size()).second)
                throw Error(ErrorKind::damaged, path_,
                            "entry \"" + std::string(entry_name) + "\" appears twice");
            entries_.push_back({*name, i, stat.size, stat.comp_size, stat.crc,
                                static_cast<std::int32_t>(stat.comp_method)});
        }
    } catch (...) {
        zip_discard(archive_);
        throw;
    }
}

SourcePackage::~SourcePackage() { zip_discard(archive_); }

const Entry* SourcePackage::find(const PartName& name) const {
    auto found = by_key_.find(name.key());
    return found == by_key_.end() ? nullptr : &entries_[found->second];
}

std::string SourcePackage::read(const Entry& entry) const {
    if (entry.size > limits_.max_read_size)
        throw Error(ErrorKind::too_large, path_, "part " + entry.name.str() + " is too large");
    ZipFile file(zip_fopen_index(archive_, entry.index, 0));
    if (!file)
        throw Error(ErrorKind::damaged, path_,
                    "cannot read " + entry.name.str() + ": " + zip_strerror(archive_));
    std::string bytes(entry.size, '\0');
    zip_uint64_t done = 0;
    while (done < entry.size) {
        auto got = zip_fread(file.get(), bytes.data() + done, entry.size - done);
        if (got <= 0)
            throw Error(ErrorKind::damaged, path_,
                        "cannot read " + entry.name.str() + ": " +
                            zip_error_strerror(zip_file_get_error(file.get())));
        done += static_cast<zip_uint64_t>(got);
    }
    char extra;
    if (zip_fread(file.get(), &extra, 1) != 0)
        throw Error(ErrorKind::damaged, path_, "part " + entry.name.str() + " has a wrong size");
    return bytes;
}

bool SourcePackage::same_bytes(const Entry& entry, const SourcePackage& other,
                               const Entry& other_entry) const {
    if (entry.size != other_entry.size || entry.crc != other_entry.crc) return false;
    ZipFile mine(zip_fopen_index(archive_, entry.index, 0));
    ZipFile theirs(zip_fopen_index(other.archive_, other_entry.index, 0));
    if (!mine || !theirs) return false;
    std::array<char, 65536> left, right;
    while (true) {
        auto got_left = zip_fread(mine.get(), left.data(), left.size());
        auto got_right = zip_fread(theirs.get(), right.data(), right.size());
        if (got_left != got_right || got_left < 0) return false;
        if (got_left == 0) return true;
        if (std::string_view(left.data(), got_left) != std::string_view(right.data(), got_right))
            return false;
    }
}

}  // namespace hapchigi::opc
