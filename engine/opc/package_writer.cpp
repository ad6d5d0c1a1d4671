#include "engine/opc/package_writer.h"

#include "engine/opc/error.h"
#include "engine/opc/source_package.h"

#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hapchigi::opc {
namespace {

constexpr std::string_view temporary_prefix = ".~hapchigi.";

std::filesystem::path folder_of(const std::filesystem::path& target) {
    auto folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

void sync_path(const std::filesystem::path& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

mode_t created_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void remove_stale_temporaries(const std::filesystem::path& target) {
    std::error_code ignored;
    auto prefix = std::string(temporary_prefix) + target.filename().string() + ".";
    for (const auto& item : std::filesystem::directory_iterator(folder_of(target), ignored)) {
        if (item.path().filename().string().starts_with(prefix))
            std::filesystem::remove(item.path(), ignored);
    }
}

PackageWriter::PackageWriter(std::filesystem::path target) : target_(std::move(target)) {
    auto pattern = (folder_of(target_) /
                    (std::string(temporary_prefix) + target_.filename().string() + ".XXXXXX"))
                       .string();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) fail(std::strerror(errno));
    ::close(fd);
    temporary_ = pattern;
    int code = 0;
    archive_ = zip_open(temporary_.c_str(), ZIP_TRUNCATE, &code);
    if (!archive_) {
        std::filesystem::remove(temporary_);
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        fail(text);
    }
}

PackageWriter::~PackageWriter() {
    if (archive_) zip_discard(archive_);
    if (!temporary_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

void PackageWriter::fail(const std::string& what) const {
    throw Error(ErrorKind::io, target_, "cannot write: " + what);
}

void PackageWriter::add_source(const PartName& name, zip_source_t* source, int method) {
    if (!source) fail(zip_strerror(archive_));
    auto index = zip_file_add(archive_, name.entry().c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        fail(zip_strerror(archive_));
    }
    if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), method, 0) != 0)
        fail(zip_strerror(archive_));
}

void PackageWriter::add_copy(const PartName& name, const SourcePackage& source,
                             const Entry& entry) {
    // The entry keeps its method: were it stored, libzip would otherwise deflate it again.
    auto method = entry.method == ZIP_CM_STORE ? ZIP_CM_STORE : ZIP_CM_DEFAULT;
    add_source(name, zip_source_zip(archive_, source.handle(), entry.index, ZIP_FL_COMPRESSED, 0, -1),
               method);
}

void PackageWriter::add_bytes(const PartName& name, std::string bytes) {
    const auto& kept = buffers_.emplace_back(std::move(bytes));
    add_source(name, zip_source_buffer(archive_, kept.data(), kept.size(), 0), ZIP_CM_DEFLATE);
}

void PackageWriter::commit() {
    if (zip_close(archive_) != 0) {
        std::string text = zip_strerror(archive_);
        fail(text);
    }
    archive_ = nullptr;
    buffers_.clear();
    ::chmod(temporary_.c_str(), created_file_mode());
    sync_path(temporary_, O_RDONLY);
    std::error_code error;
    std::filesystem::rename(temporary_, target_, error);
    if (error) fail(error.message());
    temporary_.clear();
    sync_path(folder_of(target_), O_RDONLY | O_DIRECTORY);
}

}  // namespace hapchigi::opc
