// The popup menu's "O programie".
#include "window/about/Aboutformex.h"
#include "window/main/TForm1.h"

void TForm1::BitBtn7Click() {
    ShowAboutWindow(this);
}
