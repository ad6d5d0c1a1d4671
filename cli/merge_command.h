#pragma once

#include "cli/command_line.h"

namespace hapchigi::cli {

// Opens the first input, inserts every further input at the end and saves the result as the
// output. Nothing is written unless every input could be merged, and an output that is one of
// the inputs is refused. Throws pml::Error on failure.
void run_merge(const MergeRequest& request);

}  // namespace hapchigi::cli
