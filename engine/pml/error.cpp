/*
 * Turns failures of the package and file layers into Error, choosing kind and wording by whether
 * an input was being read or the output written. Package failures and damage found in an input's
 * part both go through worded(), so the same fault reads alike whichever way it was met.
 */
#include "engine/pml/error.h"

#include "engine/files/error.h"
#include "engine/opc/error.h"
#include "engine/pml/messages.h"
#include "engine/pml/printable.h"

namespace hapchigi::pml {
namespace {

Error worded(opc::ErrorKind kind, const std::filesystem::path& file, const std::string& detail,
             std::optional<opc::PartName> part, Activity activity) {
    const bool reading = activity == Activity::reading;
    switch (kind) {
    case opc::ErrorKind::not_zip:
        return Error(ErrorKind::not_presentation, file,
                     translate("not a presentation package (not a zip archive)"));
    case opc::ErrorKind::damaged:
        // Only when reading is the input itself to blame; the same failure while writing is
        // reported as unwritable. Both keep the part at fault.
        if (reading)
            return Error(ErrorKind::damaged, file,
                         translate("damaged presentation package (%1$s)", {detail}),
                         std::move(part));
        return Error(ErrorKind::unwritable, file, translate("cannot be written: %1$s", {detail}),
                     std::move(part));
    case opc::ErrorKind::too_large:
        return Error(ErrorKind::refused, file,
                     translate("refused: %1$s (possible zip bomb)", {detail}));
    case opc::ErrorKind::io:
        return Error(reading ? ErrorKind::unreadable : ErrorKind::unwritable, file, detail);
    }
    // Reached by a kind that has no case above; without a default label, compilers can warn of one
    // left out.
    return Error(ErrorKind::damaged, file, detail);
}

} // namespace

// The base class is initialised first, so `file` is still whole when the message is built and is
// moved from only afterwards. An empty `file` leaves the message without a prefix.
Error::Error(ErrorKind kind, std::filesystem::path file, const std::string& what,
             std::optional<opc::PartName> part)
    : std::runtime_error(printable(file.empty() ? what : file.string() + ": " + what)), kind_(kind),
      file_(std::move(file)), detail_(what), part_(std::move(part)) {}

Error Error::as_named(std::filesystem::path file) const {
    // Starts from the bare detail, not from what(), which already begins with the old file name.
    return Error(kind_, std::move(file), detail_, part_);
}

Error package_error(const opc::Error& error, const std::filesystem::path& file, Activity activity) {
    return worded(error.kind(), file, error.detail(), error.part(), activity);
}

Error out_of_memory(const std::filesystem::path& file, Activity activity) {
    return Error(ErrorKind::refused, file,
                 activity == Activity::reading ? translate("not enough memory to read it")
                                               : translate("not enough memory to write it"));
}

Error file_error(const files::Error& error, const std::filesystem::path& file, Activity activity) {
    return Error(activity == Activity::reading ? ErrorKind::unreadable : ErrorKind::unwritable,
                 file, error.detail());
}

Error damaged_input(const std::filesystem::path& file, const opc::PartName& part,
                    const std::string& detail) {
    return worded(opc::ErrorKind::damaged, file, detail, part, Activity::reading);
}

} // namespace hapchigi::pml
