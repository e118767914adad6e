#pragma once

#include "imaging/ImagingLayer.h"
#include "imaging/ImagingStartup.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QCheckBox;
class QFileDialog;
class QHeaderView;
class QLabel;
class QLineEdit;
class ListBox;
class QMenu;
class QMimeData;
class QPainter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QStandardItemModel;
class QStyleOptionViewItem;
class QTabWidget;
class PreviewImage;
class RadioGroup;

// The main window. Members keep the designer names of the controls so that every control of the design
// can be found here by its name (each widget's objectName is that name too). The constructor builds the
// design, then starts the imaging layer and the own state, then runs FormCreate.
//
// Handlers: each one is a plain member function named as designed; the connections to the controls are
// made once in ConnectHandlers(). Each family of handlers has a file of its own beside this one
// (TForm1PhotoList.cpp, TForm1Sizing.cpp, TForm1Imaging.cpp, TForm1Settings.cpp, TForm1Update.cpp,
// TForm1About.cpp).
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- designed controls and components ----
    QWidget* Panel2;                            // upper part: list pane | divider | preview pane
    QWidget* Panel1;                            // list pane (left, width 426)
    QHeaderView* HeaderControl1;                // three sections over the list
    QStandardItemModel* HeaderControl1Sections; // the header's section captions (its model)
    ListBox* LListBox1;                         // the photo list: item text = PhotoRecord
    QSplitter* Splitter2;                       // holds Panel1 and Panel3; its handle is the 3 px divider
    QWidget* Panel3;                            // preview pane (white)
    QProgressBar* ProgressBar1;                 // bottom strip of Panel3, hidden
    QWidget* Panel4;                            // black frame of the preview picture
    PreviewImage* Image1;                       // the preview picture
    QWidget* Panel5;                            // lower part: tabs and the create button
    QTabWidget* PageControl1;
    QWidget* TabSheet1; // "Zmiana rozmiaru"
    QWidget* TabSheet2; // "Zapis nowych zdjęć"
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit7;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox1;
    RadioGroup* RadioGroup1;
    QComboBox* ComboBox1;
    QSpinBox* UpDown4; // the quality field with its arrows; its value is the JPEG quality
    QSpinBox* Edit4;   // the same widget as UpDown4 (field and arrows are one control here)
    QLineEdit* Edit6;
    RadioGroup* RadioGroup2;
    QLineEdit* Edit5; // read-only output folder
    QPushButton* BitBtn5;
    QCheckBox* CheckBox2;
    QPushButton* BitBtn6; // "Utwórz zdjęcia"
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QMenu* PopupMenu1;
    QAction* Dodajplikidolisty1;
    QAction* Dodajzdjciazkatalogu1;
    QAction* Usuzaznaczoneplikizlisty1;
    QAction* N1;
    QAction* Przesudogry1;
    QAction* Przesuwd1;
    QAction* N3;
    QAction* Pokazujpodgld1;
    QAction* N2;
    QAction* Oprogramie1;

    // The list pane's width as the divider sets it (0 when collapsed; a collapsed Panel1 keeps a
    // nominal width off screen, so read this, not Panel1->width()). Setting it moves the divider.
    int Panel1Width() const;
    void SetPanel1Width(int width);

    // The open-file dialog of the design: the two filters (the first shown), several files at once,
    // resizable; title, start folder and default extension left to the system.
    std::unique_ptr<QFileDialog> MakeOpenDialog1();
    static QStringList OpenDialog1Filters();

    // The local paths of dropped files and folders, in the order dropped (other links are left out).
    static QStringList DroppedLocalPaths(const QMimeData* data);

    // ---- own state ----
    zorvanta::CodecToken CodecToken = 0; // from the imaging start-up, given back in FormDestroy
    QStringList PendingFiles;     // full paths waiting to become photo records (unsorted, duplicates kept)
    std::int32_t TargetWidth = 0; // the four resize values are set in FormCreate
    std::int32_t TargetHeight = 0;
    double WidthPercent = 0.0;
    double HeightPercent = 0.0;
    QString LastFolder; // start folder of the add-from-folder chooser

    // ---- event handlers (designed names) ----
    void FormCreate();
    void FormClose();
    void FormDestroy();
    void HandleDroppedFiles(const QStringList& paths); // the dropped local paths, in the order dropped
    void LListBox1Click();
    void LListBox1DrawItem(QPainter* painter, const QStyleOptionViewItem& option, int index);
    void HeaderControl1SectionClick(int section);
    void HeaderControl1SectionResize(int section);
    void Image1Click();
    void RadioButton1Click(); // both radio buttons
    // Key press handlers get every typed character (Enter/Return arrives as '\r'); setting Key to a null
    // QChar swallows the key.
    void Edit1KeyPress(QChar& Key);
    void Edit1Exit();
    void Edit2KeyPress(QChar& Key);
    void Edit2Exit();
    void Edit3KeyPress(QChar& Key);
    void Edit3Exit();
    void Edit7KeyPress(QChar& Key);
    void Edit7Exit();
    void CheckBox3Click();
    void CheckBox1Click(); // also the menu item "Podgląd"
    void RadioGroup1Click();
    void ComboBox1Change();
    void BitBtn5Click(); // also a double click in Edit5
    void BitBtn6Click();
    void BitBtn1Click(); // menu: "Dodaj zdjęcia do listy"
    void BitBtn8Click(); // menu: "Dodaj zdjęcia z katalogu"
    void BitBtn2Click(); // menu: "Usuń zaznaczone pliki z listy"
    void BitBtn3Click(); // menu: "Przesuń do góry"
    void BitBtn4Click(); // menu: "Przesuń w dół"
    void BitBtn7Click(); // menu: "O programie"

    // ---- operations ----
    bool CheckForUpdate(int mode);
    void AddPendingPhotos();
    void ScanFolder(const QString& folder);
    void RecalculateSizes();
    void RenderPhoto(int index, bool save);
    QString ExtractTag(const QString& record, const QString& tag) const;
    int FindEncoderByMime(const QString& mimeType, zorvanta::Clsid* classId);
    void ReadSettings();  // FormCreate, step 3
    void WriteSettings(); // FormClose
    // Adds the paths named on the command line as a drop of them does (HandleDroppedFiles), once the event
    // loop runs: after the update check, and not at all when that check has ended the program.
    void AddPathsAtStart(const QStringList& paths);

    // Whether photos are being added (a later add started meanwhile is refused).
    bool AddingPhotos() const;
    // Whether a batch, an add, a recalculation or a render runs: a close request is refused meanwhile.
    bool LongOperationRunning() const;

    // Called with a handler's name each time the window runs one of the lifecycle handlers or routes a
    // control's event to its handler, before the handler runs. Unset in the program; tests watch it. An
    // answer of true keeps a routed event from its handler (lifecycle handlers always run), so a test of
    // the routing opens no dialog.
    static inline std::function<bool(const char* handler)> HandlerProbe;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildDesign();
    void BuildListPane();
    void BuildPreviewPane();
    void BuildResizeTab();
    void BuildOutputTab();
    void BuildPopupMenu();
    void ConnectHandlers();
    template <typename Handler> void Route(const char* name, Handler&& handler);
    // Runs a lifecycle handler; an exception that escapes it is shown in the error box and the next
    // step goes on.
    void RunGuarded(const char* name, const std::function<void()>& handler);
    void CollapseListPaneIfNarrow();
    void LayOutPreviewPane();
    // Asks the event loop to end once it runs (the queued quit of the update check); no window is closed.
    void Terminate();
    bool terminateRequested_ = false; // the event loop ends as soon as it runs
};

// The one main window while it exists.
inline TForm1* Form1 = nullptr;
