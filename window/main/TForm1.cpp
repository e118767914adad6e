#include "window/main/TForm1.h"

#include "i18n/Translation.h"
#include "program/ProgramConstants.h"
#include "window/main/PhotoListView.h"
#include "window/main/ZorvantaApplication.h"
#include "window/widgets/DesignLook.h"
#include "window/widgets/FileDialogFit.h"
#include "window/widgets/ListBox.h"
#include "window/widgets/PreviewImage.h"
#include "window/widgets/QtPathText.h"
#include "window/widgets/RadioGroup.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The designed colours, $00BBGGRR.
constexpr quint32 ListColour = 0x00FDFFFD;
constexpr quint32 CyanField = 0x00FFFFF4;
constexpr quint32 PinkField = 0x00F2F2FF;
constexpr quint32 DisabledFieldText = 0x005F5F5F; // 5.8:1 on the pink, 6.3:1 on the cyan

constexpr int ListPaneWidth = 426;
constexpr int DividerWidth = 3;
constexpr int CollapseWidth = 30; // a list pane this narrow or narrower collapses to 0
constexpr int ListRowHeight = 18;

const char* const SizeHint = "Wprowadź nową wartość i potwierdź naciskając Enter";

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A control of the design placed at its position and size inside its parent.
struct Placement {
    QWidget* widget;
    const char* name;
    QRect geometry; // an empty size keeps the widget's own size (labels fit their caption)
};

// A control whose caption does not fit in the font actually in use (a stand-in for a missing designed
// font may be wider) grows to the right until it fits; it never shrinks below its designed width.
void GrowToFitCaption(QWidget* widget) {
    if (auto* group = qobject_cast<RadioGroup*>(widget)) {
        group->GrowToFitItems();
        return;
    }
    if (const int lack = CaptionShortfall(widget, widget->width()))
        widget->resize(widget->width() + lack, widget->height());
}

void Place(QWidget* parent, std::initializer_list<Placement> placements) {
    for (const Placement& p : placements) {
        p.widget->setParent(parent);
        p.widget->setObjectName(QString::fromLatin1(p.name));
        if (p.geometry.size().isEmpty()) {
            p.widget->adjustSize();
            p.widget->move(p.geometry.topLeft());
        } else {
            p.widget->setGeometry(p.geometry);
            GrowToFitCaption(p.widget);
        }
    }
}

// A designed field colour with text that reads on it whatever the desktop's palette (a dark theme's light
// text would all but vanish on these light colours): black, and for a disabled field a grey that still
// keeps 4.5:1 on both field colours.
void SetFieldColours(QWidget* widget, quint32 bbggrr) {
    QPalette palette = widget->palette();
    for (QPalette::ColorRole ground : {QPalette::Base, QPalette::Button})
        palette.setColor(ground, ColorFromBgr(bbggrr));
    for (QPalette::ColorRole text : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
        palette.setColor(text, Qt::black);
        palette.setColor(QPalette::Disabled, text, ColorFromBgr(DisabledFieldText));
    }
    widget->setPalette(palette);
}

void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLineEdit* MakeEdit(const QString& text, quint32 colour, const QString& hint) {
    auto* edit = new QLineEdit(text);
    SetFieldColours(edit, colour);
    edit->setToolTip(hint);
    return edit;
}

QWidget* MakePanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

QVBoxLayout* FlatColumn(QWidget* owner) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Rows of the photo list: fixed height, drawn by LListBox1DrawItem.
class PhotoListRows : public QStyledItemDelegate {
public:
    PhotoListRows(TForm1* form, std::function<void(QPainter*, const QStyleOptionViewItem&, int)> draw)
        : QStyledItemDelegate(form), draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        draw_(painter, row, index.row());
    }

    // No width of its own: the list draws every row across its whole width, so no row is ever wider than
    // the list (a width taken before the vertical scroll bar came would make the list scroll sideways).
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {0, ListRowHeight};
    }

private:
    std::function<void(QPainter*, const QStyleOptionViewItem&, int)> draw_;
};

// A label's caption as a name: without its closing colon and spaces ("Szer :" gives "Szer").
QString CaptionName(const QLabel* label) {
    QString caption = label->text();
    while (caption.endsWith(u' ') || caption.endsWith(u':'))
        caption.chop(1);
    return caption;
}

// Screen readers name each input control after the caption a sighted user reads for it; no visible text
// changes. A label becomes its control's label for the reader as well (on Linux Qt names a combo box by its
// value and says what it is through that relation alone); the two width and the two height fields add the
// size mode they belong to, so that each is told apart; the controls without a label take their hint or a
// name of their own.
void NameInputControls(TForm1* form) {
    struct Labelled {
        QWidget* control;
        QLabel* label;
        const QRadioButton* sizeMode;
    };
    const Labelled labelled[] = {
        {form->Edit1, form->Label1, form->RadioButton1},
        {form->Edit2, form->Label2, form->RadioButton1},
        {form->Edit3, form->Label7, form->RadioButton2},
        {form->Edit7, form->Label8, form->RadioButton2},
        {form->ComboBox1, form->Label3, nullptr},
        {form->UpDown4, form->Label9, nullptr},
        {form->Edit6, form->Label5, nullptr},
        {form->Edit5, form->Label4, nullptr},
    };
    for (const Labelled& l : labelled) {
        l.label->setBuddy(l.control);
        QString name = CaptionName(l.label);
        if (l.sizeMode)
            name += QStringLiteral(" (") + l.sizeMode->text() + QLatin1Char(')');
        l.control->setAccessibleName(name);
    }
    form->BitBtn5->setAccessibleName(form->BitBtn5->toolTip());
    form->LListBox1->setAccessibleName(QString::fromStdString(zorvanta::Polish(N_("Photo list"))));
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    if (!Form1)
        Form1 = this;
    BuildDesign();
    ConnectHandlers();
    LastFolder.clear();
    CodecToken = zorvanta::ImagingStartup(); // its status is not checked: later imaging calls fail one by one
    PendingFiles.clear();
    RunGuarded("FormCreate", [this] { FormCreate(); });
}

TForm1::~TForm1() {
    RunGuarded("FormDestroy", [this] { FormDestroy(); });
    // The controls outlive this class's part of the object: nothing they do while they go may reach it.
    for (QObject* child : findChildren<QObject*>()) {
        child->removeEventFilter(this);
        child->disconnect(this);
    }
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::FormCreate() {
    TargetWidth = 100;
    TargetHeight = 100;
    WidthPercent = 100.0;
    HeightPercent = 100.0;
    setAcceptDrops(true);
    ReadSettings();
    if (CheckBox2->isChecked() && CheckForUpdate(1))
        Terminate();
}

void TForm1::FormClose() {
    WriteSettings();
}

void TForm1::FormDestroy() {
    zorvanta::ImagingShutdown(CodecToken);
}

void TForm1::Terminate() {
    terminateRequested_ = true;
    // exit(), not quit(): quit() would close the windows first and so run FormClose.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void TForm1::RunGuarded(const char* name, const std::function<void()>& handler) {
    try {
        if (HandlerProbe)
            HandlerProbe(name);
        handler();
    } catch (...) {
        ZorvantaApplication::ShowException(ZorvantaApplication::CurrentExceptionMessage());
    }
}

template <typename Handler> void TForm1::Route(const char* name, Handler&& handler) {
    if (HandlerProbe && HandlerProbe(name))
        return;
    handler();
}

// ---------------------------------------------------------------------------------------------------------
// The design

void TForm1::BuildDesign() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(zorvanta::ProductName) + QStringLiteral(" v") +
                   QString::fromUtf8(zorvanta::VersionText));
    setWindowIcon(ProgramIcon());
    setFont(DesignFont(QStringLiteral("Tahoma"), 11));
    resize(808, 549);

    auto* column = FlatColumn(this);
    Panel2 = MakePanel(this, "Panel2");
    Panel5 = MakePanel(this, "Panel5");
    Panel5->setFixedHeight(181);
    column->addWidget(Panel2, 1);
    column->addWidget(Panel5, 0);

    Splitter2 = new QSplitter(Qt::Horizontal, Panel2);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setHandleWidth(DividerWidth);
    Splitter2->setOpaqueResize(false); // a line shows the new place; the width applies on release
    FlatColumn(Panel2)->addWidget(Splitter2);
    BuildListPane();
    BuildPreviewPane();
    Splitter2->addWidget(Panel1);
    Splitter2->addWidget(Panel3);
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setCollapsible(1, false);
    Splitter2->setSizes({ListPaneWidth, 808 - ListPaneWidth - DividerWidth});

    auto* lower = FlatColumn(Panel5);
    PageControl1 = new QTabWidget(Panel5);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = MakePanel(nullptr, "TabSheet1");
    TabSheet2 = MakePanel(nullptr, "TabSheet2");
    PageControl1->addTab(TabSheet1, Text("Zmiana rozmiaru"));
    PageControl1->addTab(TabSheet2, Text("Zapis nowych zdjęć"));
    PageControl1->setCurrentIndex(0);
    BuildResizeTab();
    BuildOutputTab();
    NameInputControls(this);
    BitBtn6 = new QPushButton(SvgIcon(QStringLiteral(":/icons/diskette.svg"), {16, 32},
                                      QStringLiteral(":/icons/diskette-disabled.svg")),
                              Text("Utwórz zdjęcia"), Panel5);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    BitBtn6->setIconSize({16, 16});
    BitBtn6->setFixedHeight(26);
    BitBtn6->setEnabled(false);
    lower->addWidget(PageControl1, 1);
    lower->addWidget(BitBtn6, 0);

    BuildPopupMenu();

    // Drops are the window's: the fields must not take dropped files as text.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setAcceptDrops(false);
    LListBox1->setFocus(); // the first control in tab order: the list's shortcut keys work at once
}

void TForm1::BuildListPane() {
    Panel1 = MakePanel(nullptr, "Panel1");
    Panel1->setMinimumWidth(1); // below its contents' size too: the divider may collapse it
    auto* layout = FlatColumn(Panel1);

    HeaderControl1 = new QHeaderView(Qt::Horizontal, Panel1);
    HeaderControl1->setObjectName(QStringLiteral("HeaderControl1"));
    HeaderControl1Sections = new QStandardItemModel(0, 3, HeaderControl1);
    HeaderControl1Sections->setHorizontalHeaderLabels(
        {Text("Nazwa pliku"), Text("Rozmiar"), Text("Rozm. po zmianie")});
    HeaderControl1->setModel(HeaderControl1Sections);
    HeaderControl1->setFont(DesignFont(QStringLiteral("Tahoma"), 11));
    HeaderControl1->setDefaultAlignment(Qt::AlignCenter);
    HeaderControl1->setFixedHeight(17);
    HeaderControl1->setSectionsClickable(true); // only "Nazwa pliku" answers a click (ConnectHandlers)
    HeaderControl1->setHighlightSections(false);
    HeaderControl1->setStretchLastSection(false);
    HeaderControl1->setMinimumSectionSize(0);
    HeaderControl1->setSectionResizeMode(0, QHeaderView::Interactive);
    HeaderControl1->setSectionResizeMode(1, QHeaderView::Interactive);
    HeaderControl1->setSectionResizeMode(2, QHeaderView::Interactive);
    HeaderControl1->resizeSection(1, 80);
    HeaderControl1->resizeSection(2, 100);
    // A section whose caption does not fit in the font in use grows to fit it.
    const int headerMargins =
        2 * HeaderControl1->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, HeaderControl1);
    for (int section : {1, 2}) {
        const int needed = HeaderControl1->fontMetrics().horizontalAdvance(
                               HeaderControl1Sections->headerData(section, Qt::Horizontal).toString()) +
                           headerMargins;
        HeaderControl1->resizeSection(section, std::max(HeaderControl1->sectionSize(section), needed));
    }
    KeepFirstSectionFilling(HeaderControl1); // section 0 takes what the other two leave

    LListBox1 = new ListBox(Panel1);
    LListBox1->setObjectName(QStringLiteral("LListBox1"));
    LListBox1->setFrameShape(QFrame::NoFrame);
    LListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LListBox1->setSortingEnabled(false);
    LListBox1->setUniformItemSizes(true);
    LListBox1->setFont(DesignFont(QStringLiteral("Verdana"), 13));
    QPalette palette = LListBox1->palette();
    palette.setColor(QPalette::Base, ColorFromBgr(ListColour));
    palette.setColor(QPalette::Text, Qt::black);
    LListBox1->setPalette(palette);
    LListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    LListBox1->setItemDelegate(
        new PhotoListRows(this, [this](QPainter* p, const QStyleOptionViewItem& o, int i) {
            Route("LListBox1DrawItem", [&] { LListBox1DrawItem(p, o, i); });
        }));

    layout->addWidget(HeaderControl1);
    layout->addWidget(LListBox1, 1);
}

void TForm1::BuildPreviewPane() {
    Panel3 = MakePanel(nullptr, "Panel3");
    SetBackground(Panel3, Qt::white);
    Panel4 = MakePanel(Panel3, "Panel4");
    SetBackground(Panel4, Qt::black);
    Image1 = new PreviewImage(Panel4);
    Image1->setObjectName(QStringLiteral("Image1"));
    FlatColumn(Panel4)->addWidget(Image1);
    ProgressBar1 = new QProgressBar(Panel3);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 0);
    ProgressBar1->hide();
    Panel3->installEventFilter(this); // lays out Panel4 and ProgressBar1 on every resize
    Panel3->resize(379, 368);
    LayOutPreviewPane();
}

void TForm1::LayOutPreviewPane() {
    const QRect area = Panel3->rect();
    // Panel4 keeps margins of 6 on the left, top and right, and 17 at the bottom over the bar's strip.
    Panel4->setGeometry(area.adjusted(6, 6, -6, -17));
    ProgressBar1->setGeometry(0, area.height() - 14, area.width(), 14);
}

void TForm1::BuildResizeTab() {
    RadioButton1 = new QRadioButton(Text("Podane wymiary"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(Text("Procent oryginału"));
    Edit1 = MakeEdit(QStringLiteral("100"), CyanField, Text(SizeHint));
    Edit2 = MakeEdit(QStringLiteral("100"), CyanField, Text(SizeHint));
    Edit3 = MakeEdit(QStringLiteral("100"), PinkField, Text(SizeHint));
    Edit3->setEnabled(false);
    Edit7 = MakeEdit(QStringLiteral("100"), PinkField, Text(SizeHint));
    Edit7->setEnabled(false);
    CheckBox3 = new QCheckBox(Text("Zachowanie proporcji"));
    CheckBox3->setChecked(true);
    CheckBox1 = new QCheckBox(Text("Skala szarości"));
    RadioGroup1 = new RadioGroup(Text("Metoda skalowania zdjęć :"),
                                 {Text("Zwykła"), Text("Bilinear"), Text("Bicubic")}, 1);
    RadioGroup1->SetItemIndex(2);
    Label1 = new QLabel(Text("Szer :"));
    Label2 = new QLabel(Text("Wys :"));
    Label7 = new QLabel(Text("Szer :"));
    Label8 = new QLabel(Text("Wys :"));

    Place(TabSheet1, {
                         {RadioButton1, "RadioButton1", {88, 16, 129, 17}},
                         {Edit1, "Edit1", {88, 56, 57, 21}},
                         {Edit2, "Edit2", {160, 56, 57, 21}},
                         {RadioButton2, "RadioButton2", {240, 16, 129, 17}},
                         {Edit3, "Edit3", {240, 56, 57, 21}},
                         {Edit7, "Edit7", {312, 56, 57, 21}},
                         {CheckBox3, "CheckBox3", {87, 96, 130, 17}},
                         {CheckBox1, "CheckBox1", {240, 96, 130, 17}},
                         {RadioGroup1, "RadioGroup1", {400, 16, 238, 74}},
                         {Label1, "Label1", {88, 40, 0, 0}},
                         {Label2, "Label2", {160, 40, 0, 0}},
                         {Label7, "Label7", {240, 40, 0, 0}},
                         {Label8, "Label8", {312, 40, 0, 0}},
                     });
    QWidget::setTabOrder(RadioButton1, Edit1);
    QWidget::setTabOrder(Edit1, Edit2);
    QWidget::setTabOrder(Edit2, RadioButton2);
    QWidget::setTabOrder(RadioButton2, Edit3);
    QWidget::setTabOrder(Edit3, Edit7);
    QWidget::setTabOrder(Edit7, CheckBox3);
    QWidget::setTabOrder(CheckBox3, CheckBox1);
    QWidget::setTabOrder(CheckBox1, RadioGroup1);
}

void TForm1::BuildOutputTab() {
    ComboBox1 = new QComboBox;
    ComboBox1->addItems(
        {QStringLiteral("JPG"), QStringLiteral("BMP"), QStringLiteral("PNG"), QStringLiteral("GIF")});
    ComboBox1->setCurrentIndex(0);
    SetFieldColours(ComboBox1, CyanField);
    UpDown4 = new QSpinBox;
    UpDown4->setRange(1, 100);
    UpDown4->setSingleStep(1);
    UpDown4->setWrapping(false);
    UpDown4->setValue(90);
    UpDown4->setToolTip(Text("Jakość pliku JPG"));
    SetFieldColours(UpDown4, PinkField);
    Edit4 = UpDown4;
    Edit6 = MakeEdit(QStringLiteral("_n"), CyanField, {});
    RadioGroup2 = new RadioGroup(Text("Pozycja dopisu :"), {Text("Na końcu"), Text("Na początku")}, 2);
    RadioGroup2->SetItemIndex(0);
    Edit5 = MakeEdit({}, CyanField, {});
    Edit5->setReadOnly(true);
    BitBtn5 = new QPushButton(SvgIcon(QStringLiteral(":/icons/folder.svg")), {});
    BitBtn5->setIconSize({16, 16});
    BitBtn5->setToolTip(Text("Wybierz katalog"));
    CheckBox2 = new QCheckBox(Text("Sprawdzaj nową wersję programu przy starcie"));
    CheckBox2->setFont(DesignFont(QStringLiteral("Arial"), 11));
    Label3 = new QLabel(Text("Format :"));
    Label9 = new QLabel(Text("Jakość :"));
    Label5 = new QLabel(Text("Dopis do nowych naz plików :"));
    Label4 = new QLabel(Text("Katalog zapisu : "));

    Place(TabSheet2, {
                         {ComboBox1, "ComboBox1", {32, 40, 97, 21}},
                         // The field and its arrows (144, 40; 47 x 21 and 191, 40; 16 x 21) are one control.
                         {UpDown4, "UpDown4", {144, 40, 63, 21}},
                         {Edit6, "Edit6", {240, 32, 175, 21}},
                         {RadioGroup2, "RadioGroup2", {240, 59, 175, 47}},
                         {Edit5, "Edit5", {440, 32, 193, 21}},
                         {BitBtn5, "BitBtn5", {639, 30, 26, 26}},
                         {CheckBox2, "CheckBox2", {440, 80, 268, 17}},
                         {Label3, "Label3", {32, 24, 0, 0}},
                         {Label9, "Label9", {144, 24, 0, 0}},
                         {Label5, "Label5", {240, 16, 0, 0}},
                         {Label4, "Label4", {440, 16, 0, 0}},
                     });
    QWidget::setTabOrder(ComboBox1, UpDown4);
    QWidget::setTabOrder(UpDown4, Edit6);
    QWidget::setTabOrder(Edit6, RadioGroup2);
    QWidget::setTabOrder(RadioGroup2, Edit5);
    QWidget::setTabOrder(Edit5, BitBtn5);
    QWidget::setTabOrder(BitBtn5, CheckBox2);
}

void TForm1::BuildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const char* caption, const char* picture, const QKeySequence& key) {
        auto* action = new QAction(Text(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        if (picture)
            action->setIcon(SvgIcon(QStringLiteral(":/icons/") + QString::fromLatin1(picture)));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut); // the keys act only while the list has focus
        action->setShortcutVisibleInContextMenu(true);
        PopupMenu1->addAction(action);
        LListBox1->addAction(action);
        return action;
    };
    auto separator = [this](const char* name) {
        QAction* action = PopupMenu1->addSeparator();
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    Dodajplikidolisty1 =
        item("Dodajplikidolisty1", "Dodaj zdjęcia do listy", "plus.svg", QKeySequence(Qt::Key_Insert));
    Dodajzdjciazkatalogu1 = item("Dodajzdjciazkatalogu1", "Dodaj zdjęcia z katalogu", "folder.svg",
                                 QKeySequence(Qt::CTRL | Qt::Key_D));
    Usuzaznaczoneplikizlisty1 = item("Usuzaznaczoneplikizlisty1", "Usuń zaznaczone pliki z listy",
                                     "cross.svg", QKeySequence(Qt::Key_Delete));
    N1 = separator("N1");
    Przesudogry1 = item("Przesudogry1", "Przesuń do góry", "up.svg", QKeySequence(Qt::CTRL | Qt::Key_Q));
    Przesuwd1 = item("Przesuwd1", "Przesuń w dół", "down.svg", QKeySequence(Qt::CTRL | Qt::Key_W));
    N3 = separator("N3");
    Pokazujpodgld1 = item("Pokazujpodgld1", "Podgląd", nullptr, {});
    Pokazujpodgld1->setCheckable(true);
    Pokazujpodgld1->setChecked(true);
    N2 = separator("N2");
    Oprogramie1 = item("Oprogramie1", "O programie", "info.svg", {});
}

QStringList TForm1::OpenDialog1Filters() {
    // The caption carries the patterns in brackets, which is where the dialog reads them from.
    return {Text("Zdjęcia (*.jpg *.jpeg *.jpe *.bmp *.tif *.tiff *.png *.gif)"),
            Text("Wszystkie pliki (*.*)")};
}

std::unique_ptr<QFileDialog> TForm1::MakeOpenDialog1() {
    auto dialog = std::make_unique<QFileDialog>(this);
    dialog->setObjectName(QStringLiteral("OpenDialog1"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters(OpenDialog1Filters());
    dialog->selectNameFilter(OpenDialog1Filters().first());
    dialog->setSizeGripEnabled(true);
    FitFileDialogTexts(*dialog);
    return dialog;
}

// ---------------------------------------------------------------------------------------------------------
// Events to handlers

void TForm1::ConnectHandlers() {
    connect(LListBox1, &ListBox::Click, this,
            [this] { Route("LListBox1Click", [this] { LListBox1Click(); }); });
    connect(LListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(LListBox1->viewport()->mapToGlobal(pos)); });
    connect(HeaderControl1, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 0) // the other two sections cannot be clicked
            Route("HeaderControl1SectionClick", [&] { HeaderControl1SectionClick(section); });
    });
    connect(HeaderControl1, &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
        if (section == 2 && newSize > 1000) {
            HeaderControl1->resizeSection(2, 1000);
            return;
        }
        Route("HeaderControl1SectionResize", [&] { HeaderControl1SectionResize(section); });
    });
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] { CollapseListPaneIfNarrow(); });
    connect(Image1, &PreviewImage::Clicked, this,
            [this] { Route("Image1Click", [this] { Image1Click(); }); });
    for (QRadioButton* button : {RadioButton1, RadioButton2}) {
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                Route("RadioButton1Click", [this] { RadioButton1Click(); });
        });
    }
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit7, Edit5})
        edit->installEventFilter(this);
    connect(CheckBox3, &QCheckBox::toggled, this,
            [this] { Route("CheckBox3Click", [this] { CheckBox3Click(); }); });
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this] { Route("CheckBox1Click", [this] { CheckBox1Click(); }); });
    connect(RadioGroup1, &RadioGroup::Click, this,
            [this] { Route("RadioGroup1Click", [this] { RadioGroup1Click(); }); });
    connect(ComboBox1, &QComboBox::activated, this,
            [this] { Route("ComboBox1Change", [this] { ComboBox1Change(); }); });
    connect(BitBtn5, &QPushButton::clicked, this,
            [this] { Route("BitBtn5Click", [this] { BitBtn5Click(); }); });
    connect(BitBtn6, &QPushButton::clicked, this,
            [this] { Route("BitBtn6Click", [this] { BitBtn6Click(); }); });

    const std::pair<QAction*, std::pair<const char*, void (TForm1::*)()>> menu[] = {
        {Dodajplikidolisty1, {"BitBtn1Click", &TForm1::BitBtn1Click}},
        {Dodajzdjciazkatalogu1, {"BitBtn8Click", &TForm1::BitBtn8Click}},
        {Usuzaznaczoneplikizlisty1, {"BitBtn2Click", &TForm1::BitBtn2Click}},
        {Przesudogry1, {"BitBtn3Click", &TForm1::BitBtn3Click}},
        {Przesuwd1, {"BitBtn4Click", &TForm1::BitBtn4Click}},
        {Pokazujpodgld1, {"CheckBox1Click", &TForm1::CheckBox1Click}}, // after the check mark turned over
        {Oprogramie1, {"BitBtn7Click", &TForm1::BitBtn7Click}},
    };
    for (const auto& [action, handler] : menu) {
        connect(action, &QAction::triggered, this, [this, name = handler.first, method = handler.second] {
            Route(name, [&] { (this->*method)(); });
        });
    }
}

int TForm1::Panel1Width() const {
    return Splitter2->sizes().at(0);
}

void TForm1::SetPanel1Width(int width) {
    const QList<int> sizes = Splitter2->sizes();
    const int total = sizes[0] + sizes[1];
    width = std::clamp(width, 0, total);
    Splitter2->setSizes({width, total - width});
}

void TForm1::CollapseListPaneIfNarrow() {
    const QList<int> sizes = Splitter2->sizes();
    if (sizes[0] > 0 && sizes[0] <= CollapseWidth)
        Splitter2->setSizes({0, sizes[0] + sizes[1]});
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel3 && event->type() == QEvent::Resize) {
        LayOutPreviewPane();
        return false;
    }
    if (watched == Edit5) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            Route("BitBtn5Click", [this] { BitBtn5Click(); });
            return true;
        }
        return false;
    }
    struct SizeField {
        QLineEdit* edit;
        const char* keyPressName;
        void (TForm1::*keyPress)(QChar&);
        const char* exitName;
        void (TForm1::*exit)();
    };
    const SizeField fields[] = {
        {Edit1, "Edit1KeyPress", &TForm1::Edit1KeyPress, "Edit1Exit", &TForm1::Edit1Exit},
        {Edit2, "Edit2KeyPress", &TForm1::Edit2KeyPress, "Edit2Exit", &TForm1::Edit2Exit},
        {Edit3, "Edit3KeyPress", &TForm1::Edit3KeyPress, "Edit3Exit", &TForm1::Edit3Exit},
        {Edit7, "Edit7KeyPress", &TForm1::Edit7KeyPress, "Edit7Exit", &TForm1::Edit7Exit},
    };
    for (const SizeField& field : fields) {
        if (watched != field.edit)
            continue;
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (text.isEmpty())
                return false;
            QChar key = text.front();
            Route(field.keyPressName, [&] { (this->*field.keyPress)(key); });
            return key.isNull(); // the handler swallowed the key
        }
        if (event->type() == QEvent::FocusOut) {
            // Leaving the field, not the window losing focus or a popup opening over it.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                Route(field.exitName, [&] { (this->*field.exit)(); });
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

bool TForm1::LongOperationRunning() const {
    // A recalculation, a render and a batch disable the window while they run; adding leaves it enabled.
    return !isEnabled() || AddingPhotos();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The disabled window accepts no user command, and none of the long operations can be cancelled: the
    // window stays and its settings are written only by a close that is accepted. A settings file that
    // can't be written stops the close too: its error reaches the error box, and the window stays open with
    // its list until a close writes the file.
    event->ignore();
    if (LongOperationRunning())
        return;
    Route("FormClose", [this] { FormClose(); });
    QWidget::closeEvent(event);
}

QStringList TForm1::DroppedLocalPaths(const QMimeData* data) {
    QStringList paths;
    if (data && data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile())
                paths << DroppedPathText(url);
        }
    }
    return paths;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedLocalPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedLocalPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QStringList paths = DroppedLocalPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    Route("HandleDroppedFiles", [&] { HandleDroppedFiles(paths); });
}
