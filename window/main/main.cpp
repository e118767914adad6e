#include "imaging/AllocatorTuning.h"
#include "imaging/WriteSignals.h"
#include "program/PlatformChoice.h"
#include "program/WindowCommandLine.h"
#include "window/main/TForm1.h"
#include "window/main/ZorvantaApplication.h"
#include "window/widgets/QtPathText.h"

#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

int main(int argc, char** argv) {
    // Read before anything of Qt starts: --help and --version answer without a display.
    std::error_code noFolder;
    const zorvanta::WindowCommandLine commandLine =
        zorvanta::ReadWindowCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                                        std::filesystem::current_path(noFolder).string());
    if (commandLine.request != zorvanta::WindowStartRequest::OpenWindow) {
        std::cout << (commandLine.request == zorvanta::WindowStartRequest::ShowHelp
                          ? zorvanta::WindowHelpText()
                          : zorvanta::WindowVersionText())
                  << std::flush;
        return std::cout ? 0 : 1;
    }

    zorvanta::HandleWriteSignals(); // no temporary file left by a signal; the process ends by it as before
    zorvanta::TuneAllocatorForBatches(); // the window's batch gains as the command line's does
    // X11 rather than native Wayland, which lets no program place its own windows. Asked for only while the
    // application object picks its platform, so programs started from the window make their own choice.
    const std::string platform =
        zorvanta::PreferredQtPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"),
                                      std::getenv("XDG_SESSION_TYPE"), std::getenv("DISPLAY"));
    if (!platform.empty())
        setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    // The paths are the program's; Qt must not read its own options (-reverse, -qwindowtitle, -style...):
    // the application object sees the program's name only.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    ZorvantaApplication application(qtArgc, qtArgv);
    if (!platform.empty())
        unsetenv("QT_QPA_PLATFORM");
    try {
        TForm1 form;
        form.show();
        QStringList paths;
        for (const std::string& path : commandLine.paths)
            paths << PathText(path);
        form.AddPathsAtStart(paths);
        application.exec();
    } catch (...) {
        // Only what escapes building the window gets here: handlers' exceptions stop in notify().
        ZorvantaApplication::ShowException(ZorvantaApplication::CurrentExceptionMessage());
    }
    return 0;
}
