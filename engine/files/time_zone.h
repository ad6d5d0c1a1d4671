#pragma once

namespace hapchigi::files {

// Has the C library read the local time zone once for the whole process. With TZ unset, glibc
// looks at /etc/localtime again on every local time conversion, and libzip converts the time
// of every entry it lists: thousands in a merge of many small decks. A TZ the user set is
// kept. Call it at start, before the engine's threads run.
void read_time_zone_once();

} // namespace hapchigi::files
