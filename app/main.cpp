#include "app/TForm1.h"
#include "app/ZorvantaApplication.h"
#include "imaging/AllocatorTuning.h"

int main(int argc, char** argv) {
    zorvanta::TuneAllocatorForBatches(); // the window's batch gains as the command line's does
    // The program reads no arguments, and Qt must not read its own (-reverse, -qwindowtitle, -style...)
    // either: the application object sees the program's name only.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    ZorvantaApplication application(qtArgc, qtArgv);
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
