#pragma once

#include "engine/files/signal_cleanup.h"

#include <filesystem>
#include <sys/types.h>

namespace hapchigi::files {

// What a save to a path the user named replaces, decided by the kind of file standing there:
// - nothing: a new file, with the mode the umask allows;
// - a regular file with one name: replaced by the new file, which keeps its permission bits and,
//   for a saver allowed to give them (the super-user), its owner and group;
// - a symbolic link: followed to the file it names, also one that does not exist yet (as the
//   shell's ">" does); the link stays. In a shared sticky folder such as /tmp a link is only
//   followed when it belongs to the saver or to the folder's owner, the rule the kernel applies
//   to opening files there, so that another user's link cannot point a save elsewhere;
// - a regular file with other names (hard links): refused. Replacing it would quietly part this
//   name from the others, which keep the old content, and writing into it in place cannot be
//   undone when the save fails half-way;
// - a folder, a device, a FIFO or a socket: refused.
// Refusals and a missing or closed folder throw Error of kind io, worded for the user.
struct OutputTarget {
    std::filesystem::path file; // where the new file goes: the path with its links followed
    bool exists = false;
    bool has_content = false;
    mode_t mode = 0; // of the file standing there; permission bits only
    uid_t owner = 0;
    gid_t group = 0;
    FileIdentity identity;
};

OutputTarget resolve_output_target(const std::filesystem::path& requested);

// The folder a file is in, "." for a bare name.
std::filesystem::path folder_of(const std::filesystem::path& file);

} // namespace hapchigi::files
