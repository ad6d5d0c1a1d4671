#pragma once

#include "cli/command_line.h"

namespace hapchigi::cli {

// Opens the first input, saves it as the output, inserts every further input at the end and
// saves again. Refuses, before writing anything, an output that is one of the inputs.
// Throws pml::Error on failure.
void run_merge(const MergeRequest& request);

}  // namespace hapchigi::cli
