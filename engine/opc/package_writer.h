#pragma once

#include "engine/opc/part_name.h"

#include <deque>
#include <filesystem>
#include <string>

struct zip;
struct zip_source;

namespace hapchigi::opc {

class SourcePackage;
struct Entry;

// Writes a new package beside `target` and only on commit() puts it in the target's place, so
// that the target is either the previous file or the complete new one. Without commit() the
// temporary file is removed and the target left alone.
class PackageWriter {
public:
    explicit PackageWriter(std::filesystem::path target);
    PackageWriter(const PackageWriter&) = delete;
    PackageWriter& operator=(const PackageWriter&) = delete;
    ~PackageWriter();

    // Copies the entry as its compressed bytes: nothing is inflated or deflated again.
    // The source must stay open until commit().
    void add_copy(const PartName& name, const SourcePackage& source, const Entry& entry);
    void add_bytes(const PartName& name, std::string bytes);
    void commit();

private:
    void add_source(const PartName& name, zip_source* source, int method);
    [[noreturn]] void fail(const std::string& what) const;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    zip* archive_ = nullptr;
    std::deque<std::string> buffers_;  // fresh parts, alive until the archive is written
};

// Removes temporary files that an interrupted save of `target` left behind.
void remove_stale_temporaries(const std::filesystem::path& target);

}  // namespace hapchigi::opc
