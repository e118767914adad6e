#pragma once

#include "cli/CliRun.h"

namespace zorvanta {

// The command line's pipeline over the program's own photo list, size rules and imaging layer.
CliPipeline MakeCliPipeline();

} // namespace zorvanta
