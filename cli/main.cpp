// zorvanta-cli: the photo batch from the command line, without a display.
#include "cli/CliPipeline.h"
#include "cli/CliRun.h"
#include "i18n/Translation.h"
#include "imaging/AllocatorTuning.h"
#include "imaging/ImagingStartup.h"
#include "imaging/WriteSignals.h"

#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    // Stopped (Ctrl+C, a pod's eviction): the temporary files are gone by then; one line says so, on a line
    // of its own after a progress bar, and the status is 128 + the signal, as a shell reports it.
    zorvanta::HandleWriteSignals([](int signal) {
        const std::string line = std::string(isatty(STDERR_FILENO) == 1 ? "\n" : "") +
                                 "zorvanta-cli: " + zorvanta::Tr(N_("stopped by signal")) + " SIG" +
                                 sigabbrev_np(signal) + "\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
        ::_exit(128 + signal);
    });
    zorvanta::TuneAllocatorForBatches();
    // The catalogues are found from the executable's own folder; without /proc the messages stay English
    // rather than come from a folder relative to wherever the program was started.
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        zorvanta::StartTranslation(zorvanta::LocaleFolderOf(executable.parent_path().string()));
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const zorvanta::CodecToken token = zorvanta::ImagingStartup();
    zorvanta::AllowModernFormats();
    const int status = zorvanta::RunCli(arguments, zorvanta::MakeCliPipeline(), std::cout, std::cerr,
                                        isatty(STDERR_FILENO) == 1);
    zorvanta::ImagingShutdown(token);
    return status;
}
