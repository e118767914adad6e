#include "app/PlatformChoice.h"
#include "app/TForm1.h"
#include "app/ZorvantaApplication.h"
#include "imaging/AllocatorTuning.h"
#include "imaging/WriteSignals.h"

#include <cstdlib>

int main(int argc, char** argv) {
    zorvanta::HandleWriteSignals(); // no temporary file left by a signal; the process ends by it as before
    zorvanta::TuneAllocatorForBatches(); // the window's batch gains as the command line's does
    // X11 rather than native Wayland, which lets no program place its own windows. Asked for only while the
    // application object picks its platform, so programs started from the window make their own choice.
    const std::string platform =
        zorvanta::PreferredQtPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"),
                                      std::getenv("XDG_SESSION_TYPE"), std::getenv("DISPLAY"));
    if (!platform.empty())
        setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    // The program reads no arguments, and Qt must not read its own (-reverse, -qwindowtitle, -style...)
    // either: the application object sees the program's name only.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    ZorvantaApplication application(qtArgc, qtArgv);
    if (!platform.empty())
        unsetenv("QT_QPA_PLATFORM");
    try {
        TForm1 form;
        form.show();
        application.exec();
    } catch (...) {
        // Only what escapes building the window gets here: handlers' exceptions stop in notify().
        ZorvantaApplication::ShowException(ZorvantaApplication::CurrentExceptionMessage());
    }
    return 0;
}
