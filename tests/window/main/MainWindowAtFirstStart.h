#pragma once

// The main window as a window test wants it: as at a first start (no settings file left beside the test
// program by an earlier close), shown and active.
#include "window/main/TForm1.h"
#include "window/main/WindowSettingsWindow.h"

#include <QFile>
#include <QTest>
#include <memory>

inline std::unique_ptr<TForm1> OpenMainWindowAtFirstStart() {
    QFile::remove(QString::fromStdString(zorvanta::WindowSettingsPath()));
    auto form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    // The caller checks isActiveWindow(), so that a window that never became active fails its case.
    (void)QTest::qWaitForWindowActive(form.get());
    return form;
}
