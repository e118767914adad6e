#include "app/TForm1.h"
#include "app/ZorvantaApplication.h"
#include "imaging/AllocatorTuning.h"

int main(int argc, char** argv) {
    zorvanta::TuneAllocatorForBatches(); // the window's batch gains as the command line's does
    ZorvantaApplication application(argc, argv);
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
