// The main window's settings file: read while the window is created, written when it closes.
#include "window/main/TForm1.h"
#include "window/main/WindowSettingsWindow.h"

void TForm1::ReadSettings() {
    zorvanta::ApplyWindowSettings(*this, *Panel1, *CheckBox2, zorvanta::WindowSettingsReadPath());
}

void TForm1::WriteSettings() {
    // A file that can't be written reaches the application's error box, and the window does not close.
    zorvanta::StoreWindowSettings(*this, *Panel1, *CheckBox2, zorvanta::WindowSettingsPath());
}
