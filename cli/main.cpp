// zorvanta-cli: the photo batch from the command line, without a display.
#include "cli/CliPipeline.h"
#include "cli/CliRun.h"
#include "imaging/ImagingStartup.h"

#include <iostream>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Every photo of a batch allocates and frees the same few large decode buffers. glibc's defaults hand each
// of them to the kernel and back (a page fault per page, every photo) and give each worker thread its own
// heap; one heap that keeps buffers of up to 32 MB for the next photo costs a fifth less time and a quarter
// less peak memory on a batch of camera photos (see bench/run.sh).
void TuneAllocatorForBatches() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace

int main(int argc, char** argv) {
    TuneAllocatorForBatches();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const zorvanta::CodecToken token = zorvanta::ImagingStartup();
    const int status = zorvanta::RunCli(arguments, zorvanta::MakeCliPipeline(), std::cout, std::cerr,
                                        isatty(STDERR_FILENO) == 1);
    zorvanta::ImagingShutdown(token);
    return status;
}
