// The popup menu's "O programie".
#include "about/Aboutformex.h"
#include "app/TForm1.h"

void TForm1::BitBtn7Click() {
    ShowAboutWindow(this);
}
