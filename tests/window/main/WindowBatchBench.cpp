// The main window's batch driven without a user, for bench/run.sh: opens the window (run it with
// QT_QPA_PLATFORM=offscreen), fits the photos into WIDTHxHEIGHT as JPEG quality 90 with the bicubic
// method, adds the photos as a drop does, runs "Utwórz zdjęcia" into OUTDIR and exits. Run by hand, not by
// ctest: speed is measured by the bench, never asserted in a test.
//
//   window_batch_bench WIDTHxHEIGHT OUTDIR PATH...
#include "imaging/AllocatorTuning.h"
#include "window/main/TForm1.h"
#include "window/main/ZorvantaApplication.h"
#include "window/widgets/ListBox.h"
#include "window/widgets/RadioGroup.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <cstdio>

int main(int argc, char** argv) {
    zorvanta::TuneAllocatorForBatches(); // as the program's own main does
    ZorvantaApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QStringList size = arguments.size() > 3 ? arguments[1].split('x') : QStringList();
    if (size.size() != 2) {
        std::fprintf(stderr, "usage: window_batch_bench WIDTHxHEIGHT OUTDIR PATH...\n");
        return 2;
    }
    TForm1 form;
    form.show();
    form.Edit1->setText(size[0]);
    form.Edit1Exit();
    form.Edit2->setText(size[1]);
    form.Edit2Exit();
    form.RadioGroup1->SetItemIndex(2);  // bicubic
    form.ComboBox1->setCurrentIndex(0); // JPG
    form.UpDown4->setValue(90);
    form.Edit5->setText(QDir(arguments[2]).absolutePath() + "/");
    form.HandleDroppedFiles(arguments.mid(3));
    const int photos = form.LListBox1->count();
    form.BitBtn6Click();
    const int written = static_cast<int>(QDir(arguments[2]).entryList(QDir::Files).size());
    std::printf("%d photos in the list, %d files in %s\n", photos, written, qPrintable(arguments[2]));
    return written == photos ? 0 : 1;
}
