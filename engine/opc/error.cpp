/*
 * Puts the archive's path, a colon and the description into what(), before the path is moved into
 * its member.
 */
#include "engine/opc/error.h"

namespace hapchigi::opc {

Error::Error(ErrorKind kind, std::filesystem::path archive, const std::string& what,
             std::optional<PartName> part)
    : std::runtime_error(archive.string() + ": " + what), kind_(kind), archive_(std::move(archive)),
      detail_(what), part_(std::move(part)) {}

} // namespace hapchigi::opc
