// The main window's rendering, preview and batch: RenderPhoto, FindEncoderByMime, Image1Click, BitBtn6Click.

#include "imaging/BatchEngine.h"
#include "imaging/OutputNaming.h"
#include "imaging/PhotoJob.h"
#include "imaging/TFixedStreamAdapter.h"
#include "photolist/PhotoRecord.h"
#include "window/main/TForm1.h"
#include "window/preview/TForm5.h"
#include "window/widgets/BusyWindow.h"
#include "window/widgets/ListBox.h"
#include "window/widgets/PreviewImage.h"
#include "window/widgets/QtPathText.h"
#include "window/widgets/RadioGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QSpinBox>
#include <chrono>
#include <future>
#include <string>
#include <vector>
#include <vips/vips.h>

namespace {

// The settings a render reads from the window, taken at one moment so that worker threads never touch a
// control.
struct RenderSettings {
    zorvanta::ScalingMethod method = zorvanta::ScalingMethod::Bicubic;
    bool grayscale = false;
    std::string affix;
    zorvanta::AffixPosition position = zorvanta::AffixPosition::AtEnd;
    std::string folderText;
    zorvanta::OutputFormat format = zorvanta::OutputFormat::Jpg;
    int jpegQuality = 90;
};

RenderSettings ReadRenderSettings(const TForm1& form) {
    RenderSettings settings;
    switch (form.RadioGroup1->ItemIndex()) {
    case 0:
        settings.method = zorvanta::ScalingMethod::Nearest;
        break;
    case 1:
        settings.method = zorvanta::ScalingMethod::Bilinear;
        break;
    default:
        settings.method = zorvanta::ScalingMethod::Bicubic;
        break;
    }
    settings.grayscale = form.CheckBox1->isChecked();
    settings.affix = form.Edit6->text().toStdString();
    settings.position = form.RadioGroup2->ItemIndex() == 1 ? zorvanta::AffixPosition::AtStart
                                                           : zorvanta::AffixPosition::AtEnd;
    settings.folderText = PathBytes(form.Edit5->text());
    const int formatItem = form.ComboBox1->currentIndex();
    settings.format = formatItem >= 0 && formatItem <= 3 ? static_cast<zorvanta::OutputFormat>(formatItem)
                                                         : zorvanta::OutputFormat::Jpg;
    settings.jpegQuality = form.UpDown4->value();
    return settings;
}

// An entry's job. A record whose sizes don't read as numbers keeps the new size 0, which the render refuses.
zorvanta::PhotoJob MakePhotoJob(const std::string& record, const RenderSettings& settings) {
    zorvanta::PhotoJob job;
    zorvanta::PhotoRecordFields fields;
    if (zorvanta::ParsePhotoRecord(record, fields)) {
        job.render.newWidth = fields.newWidth;
        job.render.newHeight = fields.newHeight;
    }
    job.render.sourcePath = zorvanta::PathFromRecord(record);
    job.render.method = settings.method;
    job.render.grayscale = settings.grayscale;
    job.outputPath = zorvanta::ComposeOutputPath(job.render.sourcePath, settings.affix, settings.position,
                                                 settings.folderText, settings.format);
    job.format = settings.format;
    job.quality = settings.jpegQuality;
    return job;
}

std::string RecordAt(const TForm1& form, int index) {
    return PathBytes(form.LListBox1->item(index)->text());
}

} // namespace

int TForm1::FindEncoderByMime(const QString& mimeType, zorvanta::Clsid* classId) {
    return zorvanta::FindEncoderByMime(mimeType.toStdString(), classId);
}

// Renders entry `index` with the window's current settings. With `save` the file is written under its
// composed name (a failure writes nothing and, for a single render, is not reported; an output that is the
// source of any entry is never written); without it the preview pane gets the picture through an in-memory
// BMP, or an empty picture when the render or the encoding fails.
void TForm1::RenderPhoto(int index, bool save) {
    if (index < 0 || index >= LListBox1->count())
        return;
    const BusyWindow busy(this);
    if (!save)
        Image1->update();
    QCoreApplication::processEvents();

    const RenderSettings settings = ReadRenderSettings(*this);
    const zorvanta::PhotoJob job = MakePhotoJob(RecordAt(*this, index), settings);

    if (save) {
        for (int i = 0; i < LListBox1->count(); ++i) {
            if (zorvanta::IsSameFile(job.outputPath, zorvanta::PathFromRecord(RecordAt(*this, i))))
                return;
        }
        zorvanta::RenderAndWrite(job);
        return;
    }

    // The preview step: BMP bytes through the stream adapter, then into the pane's picture. Transparent
    // areas stay transparent black, so the black frame shows through them (only saved files go on white).
    // The render runs on a thread of its own while the disabled window keeps its event loop going, as the
    // batch does: the window repaints, and a close asked meanwhile is refused rather than carried out once
    // the render ends.
    zorvanta::Clsid bmpEncoder{};
    const bool bmpFound = FindEncoderByMime(QStringLiteral("image/bmp"), &bmpEncoder) >= 0;
    std::future<std::vector<std::uint8_t>> preview =
        std::async(std::launch::async, [request = job.render, bmpFound, bmpEncoder] {
            std::vector<std::uint8_t> memory;
            const zorvanta::RenderResult rendered = zorvanta::Render(request);
            if (rendered.Ok()) {
                zorvanta::TFixedStreamAdapter adapter(memory);
                zorvanta::EncoderParameters keepTransparency;
                keepTransparency.keepTransparency = true;
                if (!bmpFound || zorvanta::SaveBitmapToStream(rendered.bitmap, adapter, bmpEncoder,
                                                              &keepTransparency) != zorvanta::Status::Ok)
                    memory.clear();
            }
            vips_thread_shutdown();
            return memory;
        });
    while (preview.wait_for(std::chrono::milliseconds(16)) != std::future_status::ready)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents(); // what came as the render ended meets the busy window too
    const std::vector<std::uint8_t> memory = preview.get();
    QPixmap picture;
    if (!memory.empty() && !picture.loadFromData(memory.data(), static_cast<uint>(memory.size()), "BMP"))
        picture = QPixmap();
    Image1->SetPicture(picture);
}

void TForm1::Image1Click() {
    TForm5 form; // owned by the application, not by the main window
    form.setGeometry(QGuiApplication::primaryScreen()->geometry());
    form.SetPicture(Image1->Picture());
    form.exec();
}

void TForm1::BitBtn6Click() {
    if (Edit6->text().isEmpty()) {
        QMessageBox box(QMessageBox::Information, QString::fromUtf8("Informacja"),
                        QString::fromUtf8("Brak ustawionego dopisu do nazw nowych plików"), QMessageBox::Ok,
                        this);
        box.exec();
        return;
    }

    // Every job is made on this thread before the run starts; the workers only read them.
    const RenderSettings settings = ReadRenderSettings(*this);
    const int count = LListBox1->count();
    std::vector<zorvanta::PhotoJob> jobs;
    std::vector<zorvanta::BatchEntry> entries;
    jobs.reserve(count);
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        jobs.push_back(MakePhotoJob(RecordAt(*this, i), settings));
        // The output folder keeps every new file: an affix with a '/' fails its photos.
        entries.push_back({static_cast<std::size_t>(i), jobs.back().render.sourcePath, jobs.back().outputPath,
                           settings.folderText});
    }

    zorvanta::BatchReport report;
    {
        const BusyWindow busy(this);
        ProgressBar1->setRange(0, count);
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        struct HideBar {
            QProgressBar* bar;
            ~HideBar() { bar->hide(); }
        } hideBar{ProgressBar1};
        QCoreApplication::processEvents();

        zorvanta::BatchRun run(
            std::move(entries), [&jobs](std::size_t i) { return zorvanta::RenderAndWrite(jobs[i]); },
            zorvanta::DefaultJobs());
        // The window keeps its event loop going, disabled, so the bar moves and repaints.
        while (!run.WaitFor(std::chrono::milliseconds(16))) {
            ProgressBar1->setValue(static_cast<int>(run.Finished()));
            QCoreApplication::processEvents();
        }
        ProgressBar1->setValue(static_cast<int>(run.Finished()));
        report = run.Report();
    }

    const std::string failures = zorvanta::FormatBatchFailures(report);
    if (!failures.empty()) {
        QMessageBox box(QMessageBox::Warning, QString::fromUtf8("Ostrzeżenie"),
                        QString::fromStdString(failures), QMessageBox::Ok, this);
        box.exec();
    }
}
