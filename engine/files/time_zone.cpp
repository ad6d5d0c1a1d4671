/*
 * Points TZ at /etc/localtime; the 0 keeps a value already set.
 */
#include "engine/files/time_zone.h"

#include <cstdlib>

namespace hapchigi::files {

void read_time_zone_once() {
    ::setenv("TZ", ":/etc/localtime", 0);
}

} // namespace hapchigi::files
