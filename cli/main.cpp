// zorvanta-cli: the photo batch from the command line, without a display.
#include "cli/CliPipeline.h"
#include "cli/CliRun.h"
#include "imaging/AllocatorTuning.h"
#include "imaging/ImagingStartup.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    zorvanta::TuneAllocatorForBatches();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const zorvanta::CodecToken token = zorvanta::ImagingStartup();
    zorvanta::AllowModernFormats();
    const int status = zorvanta::RunCli(arguments, zorvanta::MakeCliPipeline(), std::cout, std::cerr,
                                        isatty(STDERR_FILENO) == 1);
    zorvanta::ImagingShutdown(token);
    return status;
}
