#include "engine/pml/input_file.h"

#include "engine/files/descriptor.h"
#include "engine/files/error.h"
#include "engine/files/spooled_input.h"
#include "engine/opc/error.h"
#include "engine/opc/schema.h"
#include "engine/pml/converted_inputs.h"
#include "engine/pml/messages.h"
#include "engine/pml/presentation.h"
#include "engine/pml/source_deck.h"
#include "engine/pml/strict_namespaces.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace hapchigi::pml {
namespace {

constexpr std::string_view compound_file_signature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};
// Presentation and presentation template alike.
constexpr std::string_view open_document_presentation =
    "application/vnd.oasis.opendocument.presentation";

// An OpenDocument package begins with its "mimetype" entry, stored: the name at offset 30 and
// the type right after it. A flat OpenDocument file names its type on its root element.
bool is_open_document_presentation(int fd, std::string_view head) {
    if (head.starts_with("PK\x03\x04"))
        return head.size() > 38 && head.substr(30, 8) == "mimetype" &&
               head.substr(38).starts_with(open_document_presentation);
    if (!head.starts_with("<") && !head.starts_with("\xEF\xBB\xBF<"))
        return false;
    std::string top(4096, '\0');
    auto got = ::pread(fd, top.data(), top.size(), 0);
    top.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return top.find("office:mimetype=\"" + std::string(open_document_presentation)) !=
           std::string::npos;
}

// An OLE compound file holding an "EncryptedPackage" stream is how Office stores a
// password-protected package, and an "EncryptedSummary" stream marks a password-protected
// legacy file; the stream names sit UTF-16LE in the directory.
bool holds_encrypted_stream(int fd) {
    using namespace std::string_view_literals;
    constexpr std::array names{"E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0"sv,
                               "E\0n\0c\0r\0y\0p\0t\0e\0d\0S\0u\0m\0m\0a\0r\0y\0"sv};
    static_assert(names[0].size() == 32 && names[1].size() == 32);
    std::string window;
    std::vector<char> chunk(65536);
    for (off_t offset = 0;;) {
        auto got = ::pread(fd, chunk.data(), chunk.size(), offset);
        if (got <= 0)
            return false;
        offset += got;
        window.append(chunk.data(), static_cast<std::size_t>(got));
        for (auto name : names)
            if (window.find(name) != std::string::npos)
                return true;
        window.erase(0, window.size() - std::min(window.size(), names[0].size()));
    }
}

// One look at a file, for all that is asked of it before it is read.
struct FileLook {
    explicit FileLook(const std::filesystem::path& file)
        : status(std::filesystem::status(file, error)) {}
    bool is_stream() const { return files::is_stream(status); }
    std::error_code error; // before `status`, which is looked up into it
    std::filesystem::file_status status;
};

// `readable` is `file` itself, or the copy of it when it is a stream; `look` is of `readable`.
// Only the first bytes of a package are read here, with plain system calls: every input is
// inspected before it is opened, and a merge may have hundreds.
InputKind inspect(const std::filesystem::path& readable, const std::filesystem::path& file,
                  const FileLook& look) {
    const auto& [error, status] = look;
    // A folder on the way that may not be entered hides the file: that is not its absence.
    if (error && error != std::errc::no_such_file_or_directory &&
        error != std::errc::not_a_directory)
        throw Error(ErrorKind::unreadable, file,
                    translate("cannot be read: %1$s", {error.message()}));
    if (!std::filesystem::exists(status))
        throw Error(ErrorKind::unreadable, file, translate("file not found"));
    if (std::filesystem::is_directory(status))
        throw Error(ErrorKind::not_presentation, file,
                    translate("is a folder, not a presentation file"));
    // A terminal or a device would be read without end.
    if (!std::filesystem::is_regular_file(status))
        throw Error(ErrorKind::not_presentation, file,
                    translate("is a device, not a presentation file"));
    files::Descriptor in(::open(readable.c_str(), O_RDONLY | O_CLOEXEC));
    std::array<char, 128> bytes{};
    auto got = in.get() < 0 ? -1 : ::pread(in.get(), bytes.data(), bytes.size(), 0);
    if (got < 0)
        throw Error(ErrorKind::unreadable, file,
                    translate("cannot be read: %1$s", {std::strerror(errno)}));
    if (got == 0)
        throw Error(ErrorKind::not_presentation, file,
                    translate("is empty (0 bytes), not a presentation"));
    const std::string_view head(bytes.data(), static_cast<std::size_t>(got));
    if (is_open_document_presentation(in.get(), head))
        return InputKind::open_document;
    if (head.starts_with(compound_file_signature)) {
        if (holds_encrypted_stream(in.get()))
            throw Error(ErrorKind::refused, file,
                        translate("is password-protected (encrypted); remove the password "
                                  "and try again"));
        return InputKind::legacy;
    }
    return InputKind::package;
}

} // namespace

InputKind inspect_input(const std::filesystem::path& file) {
    FileLook look(file);
    // A stream is read once, when it is opened, and converted then if it must be.
    if (look.is_stream())
        return InputKind::stream;
    return inspect(file, file, look);
}

void rethrow_package_error(const std::filesystem::path& file) {
    try {
        throw;
    } catch (const opc::Error& error) {
        throw package_error(error, file, Activity::reading);
    } catch (const files::Error& error) {
        throw file_error(error, file, Activity::reading);
    }
}

std::unique_ptr<opc::SourcePackage> open_input(const std::filesystem::path& file,
                                               const ConvertedInputs* converted) {
    if (converted && converted->inspected_package(file))
        return open_package(file, file);
    FileLook look(file);
    std::optional<files::SpooledInput> spooled;
    try {
        if (look.is_stream())
            spooled.emplace(file, max_spooled_size);
    } catch (const files::Error&) {
        rethrow_package_error(file);
    }
    const auto& readable = spooled ? spooled->path() : file;
    auto kind = inspect(readable, file, spooled ? FileLook(readable) : look);
    if (kind == InputKind::legacy || kind == InputKind::open_document) {
        if (const auto* package = converted ? converted->find(file) : nullptr)
            return open_package(file, *package);
        // Converted on its own: the package stays open, and so readable, once its folder goes.
        auto single = ConvertedInputs::one(file, readable, kind);
        return open_package(file, *single.find(file));
    }
    return open_package(file, readable);
}

std::unique_ptr<SourceDeck> open_deck(const std::filesystem::path& file,
                                      const ConvertedInputs* converted) {
    auto package = open_input(file, converted);
    try {
        auto deck = std::make_unique<SourceDeck>(transitional_if_strict(std::move(package)));
        deck->dangling_relationships(); // refuses a deck whose damage cannot be mended
        return deck;
    } catch (const opc::Error&) {
        rethrow_package_error(file);
    } catch (const files::Error&) {
        rethrow_package_error(file);
    }
}

std::unique_ptr<opc::SourcePackage> open_package(const std::filesystem::path& file,
                                                 const std::filesystem::path& package_file) {
    std::unique_ptr<opc::SourcePackage> package;
    try {
        package = std::make_unique<opc::SourcePackage>(package_file);
        if (package_file != file)
            package->set_display_name(file);
    } catch (const opc::Error&) {
        rethrow_package_error(file);
    }
    // Every package declares its content types: a zip without them is some other kind of
    // archive (a folder of photos, a renamed .zip), not a damaged presentation.
    if (!package->find(opc::PartName(opc::schema::content_types_part)))
        throw Error(ErrorKind::not_presentation, file,
                    translate("not a presentation package (a zip archive of other files)"));
    return package;
}

} // namespace hapchigi::pml
