#pragma once

#include "cli/command_line.h"
#include "engine/pml/presentation.h"

namespace hapchigi::cli {

// Opens the first input, inserts every further input at the end and saves the result as the
// output. Nothing is written unless every input could be merged, and an output that is one of
// the inputs is refused. Throws pml::Error on failure. Takes the request whole: of thousands
// of inputs, a copy of their names would be held to the end of the save.
pml::SaveReport run_merge(MergeRequest request);

} // namespace hapchigi::cli
