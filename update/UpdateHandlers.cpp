// The update check at start, through the updater library beside the program.
#include "app/TForm1.h"
#include "update/UpdateCheckWindow.h"

bool TForm1::CheckForUpdate(int flag) {
    return zorvanta::CheckForUpdateWithWarning(this, flag);
}
