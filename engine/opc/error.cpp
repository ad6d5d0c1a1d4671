#include "engine/opc/error.h"

namespace hapchigi::opc {

Error::Error(ErrorKind kind, std::filesystem::path archive, const std::string& what)
    : std::runtime_error(archive.string() + ": " + what), kind_(kind), archive_(std::move(archive)),
      detail_(what) {}

} // namespace hapchigi::opc
