// The update check at start, through the updater library beside the program.
#include "window/main/TForm1.h"
#include "window/main/UpdateCheckWindow.h"

bool TForm1::CheckForUpdate(int flag) {
    return zorvanta::CheckForUpdateWithWarning(this, flag);
}
