// Times RecalculateSizes in the main window over 100,000 entries, with every other entry selected, and the
// list's first repaint afterwards; run by hand (QT_QPA_PLATFORM=offscreen build/tests/sizing/
// recalculate_sizes_bench), not by ctest. The goal: well under a second, so a long list stays usable.
#include "photolist/PhotoRecord.h"
#include "window/main/TForm1.h"
#include "window/main/ZorvantaApplication.h"
#include "window/widgets/ListBox.h"

#include <QElapsedTimer>
#include <QItemSelection>
#include <QLineEdit>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    ZorvantaApplication application(argc, argv);
    constexpr int kEntries = 100000;
    TForm1 form;
    form.show();
    QStringList texts;
    for (int i = 0; i < kEntries; ++i) {
        texts << QString::fromStdString(zorvanta::ComposePhotoRecord(
            "/home/user/Pictures/holiday/IMG_" + std::to_string(i) + ".JPG", 4000 + i % 7, 3000, 100, 75));
    }
    form.LListBox1->addItems(texts);
    form.LListBox1->setCurrentRow(kEntries / 2);
    QItemSelection selection; // in one call: row by row, Qt's selection model is quadratic
    QAbstractItemModel* model = form.LListBox1->model();
    for (int i = 0; i < kEntries; i += 2)
        selection.select(model->index(i, 0), model->index(i, 0));
    form.LListBox1->selectionModel()->select(selection, QItemSelectionModel::Select);
    QCoreApplication::processEvents();

    for (int target : {300, 640, 1024}) {
        form.TargetWidth = target;
        QElapsedTimer timer;
        timer.start();
        form.RecalculateSizes();
        const qint64 recalculated = timer.elapsed();
        QCoreApplication::processEvents();
        std::printf("RecalculateSizes, %d entries: %lld ms; with the repaint: %lld ms\n", kEntries,
                    static_cast<long long>(recalculated), static_cast<long long>(timer.elapsed()));
    }
    return 0;
}
