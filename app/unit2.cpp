// TForm1: construction, start-up and close-down, the group and title lists, the status line, the hint
// display, hiding and the tray icon.
#include "app/unit2.h"

#include "app/Artwork.h"
#include "app/LineListModel.h"
#include "app/tMyClipboard.h"
#include "components/ClipNote.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Mapi.h"
#include "platform/FileWatch.h"
#include "platform/SessionEnd.h"
#include "platform/SingleInstance.h"
#include "platform/TrayIcon.h"
#include "platform/qt/QtText.h"
#include "text/LocaleText.h"
#include "ui_unit2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace {

const QColor DesignedGrey(128, 128, 128);
// Text of a disabled control: lighter than the designed grey, so that it reads as unavailable.
const QColor DisabledGrey(192, 192, 192);

// Sets the colour of Role for the enabled states; a disabled control keeps a colour of its own.
void SetEnabledColour(QPalette& P, QPalette::ColorRole Role, const QColor& Colour) {
    P.setColor(QPalette::Active, Role, Colour);
    P.setColor(QPalette::Inactive, Role, Colour);
    if (Role == QPalette::WindowText || Role == QPalette::Text || Role == QPalette::ButtonText)
        P.setColor(QPalette::Disabled, Role, DisabledGrey);
}

} // namespace

std::string StorePathOf(const std::string& ExeName) {
    const std::size_t Slash = ExeName.find_last_of('/');
    const std::size_t Dot = ExeName.find_last_of('.');
    if (Dot != std::string::npos && (Slash == std::string::npos || Dot > Slash))
        return ExeName.substr(0, Dot) + ".ini";
    return ExeName + ".ini";
}

TForm1::TForm1(std::string ExeName, const TServices& Services, QWidget* Parent, TStoreOpener OpenStore)
    : QWidget(Parent), m_ui(std::make_unique<Ui::TForm1>()), m_services(Services),
      m_dialogs(Services.Dialogs), m_exeName(std::move(ExeName)), m_openStore(std::move(OpenStore)),
      m_groupModel(new TLineListModel(Services.Locale, this)),
      m_titleModel(new TLineListModel(Services.Locale, this)) {
    m_ui->setupUi(this);
    m_ui->ListBox2->setModel(m_groupModel);
    m_ui->ListBox1->setModel(m_titleModel);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    move(191, 140);
    ApplyDesignedLook();
    m_ui->Panel2->installEventFilter(this);
    CreateSettings();
    ConnectHandlers();
    Guarded([this] { FormCreate(); });
    // Later starts and the end of the session reach the window whether or not the store opened. When
    // either cannot be set up the program still works; the log says what is missing.
    try {
        m_services.Instance.Listen();
    } catch (const std::exception& E) {
        m_services.Log.Warning(std::string("A second start cannot bring this window forward: ") + E.what());
    }
    try {
        m_services.SessionEnd.Install();
    } catch (const std::exception& E) {
        m_services.Log.Warning(std::string("The end of the session cannot be caught, so close the program "
                                           "before logging out: ") +
                               E.what());
    }
}

TForm1::~TForm1() {
    m_services.Mapi.OnDone = nullptr;
    m_services.FileWatch.Stop();
    DestroyHandle();
    // A store still held here was never closed (the session ended, or the owner quit): its destructor
    // writes it.
    if (m_store) {
        m_store->OnChange = nullptr;
        m_store->OnMerge = nullptr;
    }
}

template <typename F> bool TForm1::Guarded(F&& Handler) {
    QString Error;
    try {
        Handler();
        return true;
    } catch (const std::exception& E) {
        Error = QString::fromUtf8(E.what());
    } catch (...) {
        Error = QStringLiteral("Unknown error");
    }
    ShowError(Error);
    return false;
}

void TForm1::ShowError(const QString& Error) {
    // One error box at a time: what fails while one is open (a capture of each clipboard change while
    // the store cannot be written) opens no box inside it. Its work stays in memory for the next write.
    if (m_errorShowing) return;
    const QScopedValueRollback Showing(m_errorShowing, true);
    m_dialogs.ShowError(Error);
}

QString TForm1::ToQ(std::string_view Text) const {
    return Platform::AnsiToQString(m_services.Locale, Text);
}

std::string TForm1::FromQ(const QString& Text) const {
    return Platform::QStringToAnsi(m_services.Locale, Text);
}

void TForm1::ApplyDesignedLook() {
    // Colours of the form: grey text, white lists and fields, the bars in their own colours.
    QPalette Form = palette();
    for (auto Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        SetEnabledColour(Form, Role, DesignedGrey);
    SetEnabledColour(Form, QPalette::Base, Qt::white);
    setPalette(Form);

    QPalette Top = m_ui->Panel1->palette();
    Top.setColor(QPalette::Window, QColor(122, 150, 223));
    m_ui->Panel1->setPalette(Top);

    auto SetTextColour = [](QWidget* W, const QColor& C) {
        QPalette P = W->palette();
        SetEnabledColour(P, QPalette::WindowText, C);
        SetEnabledColour(P, QPalette::ButtonText, C);
        W->setPalette(P);
    };
    SetTextColour(m_ui->CheckBox3, Qt::white);
    SetTextColour(m_ui->CheckBox4, Qt::red);
    SetTextColour(m_ui->Panel4, Qt::red);
    for (QWidget* W : {static_cast<QWidget*>(m_ui->Label1), static_cast<QWidget*>(m_ui->Button10),
                       static_cast<QWidget*>(m_ui->Button11), static_cast<QWidget*>(m_ui->Button12),
                       static_cast<QWidget*>(m_ui->Button13)})
        SetTextColour(W, DesignedGrey);

    QPalette Search = m_ui->Panel5->palette();
    Search.setColor(QPalette::Window, QColor(192, 192, 192));
    m_ui->Panel5->setPalette(Search);

    QPalette HintDisplay = m_ui->Memo2->palette();
    HintDisplay.setColor(QPalette::Base, HintDisplay.color(QPalette::Window));
    m_ui->Memo2->setPalette(HintDisplay);

    m_ui->Image2->setPixmap(LogoPixmap(devicePixelRatioF()));
    setWindowIcon(ProgramIcon());
}

void TForm1::ConnectHandlers() {
    auto On = [this](auto* Sender, auto Signal, void (TForm1::*Handler)()) {
        connect(Sender, Signal, this, [this, Handler] { Guarded([this, Handler] { (this->*Handler)(); }); });
    };
    On(m_ui->Button2, &QPushButton::clicked, &TForm1::Button2Click);
    On(m_ui->Button14, &QPushButton::clicked, &TForm1::Button14Click);
    On(m_ui->Button3, &QPushButton::clicked, &TForm1::Button3Click);
    On(m_ui->Button17, &QPushButton::clicked, &TForm1::Button17Click);
    On(m_ui->Button4, &QPushButton::clicked, &TForm1::Button4Click);
    On(m_ui->Button5, &QPushButton::clicked, &TForm1::Button5Click);
    On(m_ui->Button16, &QPushButton::clicked, &TForm1::Button16Click);
    On(m_ui->Button18, &QPushButton::clicked, &TForm1::Button18Click);
    On(m_ui->Button15, &QPushButton::clicked, &TForm1::Button15Click);
    On(m_ui->Button9, &QPushButton::clicked, &TForm1::Button9Click);
    On(m_ui->CheckBox4, &QCheckBox::clicked, &TForm1::CheckBox4Click);
    On(m_ui->Button10, &QPushButton::clicked, &TForm1::Button10Click);
    On(m_ui->Button1, &QPushButton::clicked, &TForm1::Button1Click);
    m_ui->Image2->installEventFilter(this);
    On(m_ui->Button11, &QPushButton::clicked, &TForm1::Button11Click);
    On(m_ui->Button6, &QPushButton::clicked, &TForm1::Button6Click);
    On(m_ui->Button8, &QPushButton::clicked, &TForm1::Button8Click);
    On(m_ui->Button12, &QPushButton::clicked, &TForm1::Button12Click);
    On(m_ui->Button13, &QPushButton::clicked, &TForm1::Button13Click);
    m_services.Mapi.OnDone = [this](int Result) { MailAnswered(Result); };
    // The lists report user clicks and keyboard moves only.
    // A click on the entry that is already selected counts too (after a search, clicking the selected
    // group lists its titles again): a press that changed no selection runs the handler itself.
    auto OnSelect = [this](QListView* List, void (TForm1::*Handler)()) {
        connect(List->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, Handler] {
            if (m_settingLists) return;
            ++m_userSelections;
            Guarded([this, Handler] { (this->*Handler)(); });
        });
        connect(List, &QAbstractItemView::pressed, this, [this, List, Handler](const QModelIndex& Index) {
            if (!m_settingLists && m_userSelections == m_selectionsAtPress &&
                List->selectionModel()->isSelected(Index))
                Guarded([this, Handler] { (this->*Handler)(); });
        });
        List->viewport()->installEventFilter(this);
    };
    OnSelect(m_ui->ListBox2, &TForm1::ListBox2Click);
    OnSelect(m_ui->ListBox1, &TForm1::ListBox1Click);
    // An undo that returns to the unchanged text is still an edit: the flags stay set.
    connect(m_ui->Memo1, &QPlainTextEdit::modificationChanged, this, [this](bool Modified) {
        if (!Modified && !m_settingMemo) m_ui->Memo1->document()->setModified(true);
    });
    connect(m_ui->Edit1, &QLineEdit::textEdited, this, [this] { m_ui->Edit1->setModified(true); });
    m_services.TrayIcon.OnDblClick = [this] { Guarded([this] { TrayIcon1DblClick(); }); };
    m_services.Instance.OnShowRequested = [this] { BringToFront(); };
    m_services.SessionEnd.OnEnding = [this] { SessionEnd(); };
    // A title is kept whole, whatever its length. What the user types in the group field is what is
    // stored: the drop-down list offers the existing groups, and nothing completes or corrects the
    // typed text (completion would turn "work" into "Work" and "Wor" into "Work").
    m_ui->Edit1->setMaxLength(std::numeric_limits<int>::max());
    m_ui->ComboBox2->setCompleter(nullptr);
    On(m_ui->Button7, &QPushButton::clicked, &TForm1::Button7Click);
    CreateClipNote();
    m_clipNote->OnClipboardChange = [this](TClipNote*) { Guarded([this] { ClipNote1ClipboardChange(); }); };
    OnMouseUp(m_ui->CheckBox1, [this] { Guarded([this] { CheckBox1MouseUp(); }); });
}

void TForm1::FormCreate() {
    m_storePath = m_services.StorePath.empty() ? StorePathOf(m_exeName) : m_services.StorePath;
    // The single-copy lock is held: no other copy is saving this store, so temporary files beside it
    // are what killed saves left behind.
    m_services.Files.RemoveLeftovers(m_storePath);
    // The mail client has long read the attachments handed to it a day ago.
    m_services.Files.RemoveFoldersOlderThan(AttachmentsFolder(m_services.Files), std::chrono::hours(24));
    TellAboutRescue();
    TellAboutEarlierStore();
    // Each step of the start stands on its own: one that fails shows its error box, what it would have
    // set counts as absent, and the steps after it still run.
    Guarded([this] {
        try {
            m_store = m_openStore ? m_openStore()
                                  : std::make_unique<TIniFile32>(m_storePath, std::string(), m_services.Files,
                                                                 m_services.Locale);
        } catch (const std::exception& E) {
            m_openError = E.what();
            throw;
        }
        RefreshGroups();
    });
    Guarded([this] { LoadFont(); });
    QCoreApplication::instance()->installEventFilter(this);
    m_hintsHooked = true;
    Guarded(
        [this] { m_clipboard = std::make_unique<tMyClipboard>(m_services.Clipboard, m_services.Locale); });
    Guarded([this] { m_place->RestorePlacement(); });
    if (m_store) {
        m_ui->Label1->setText(
            QString::asprintf("Currently holding %d bits of information", m_store->SectionCount()));
        m_ui->Label1->adjustSize();
        m_store->OnChange = [this](TIniFile32*) { ShowCount(); };
        WatchStoreFile();
    }
    m_services.TrayIcon.SetIcon(ProgramIcon());
}

bool TForm1::FormClose() {
    if (m_store) {
        // Destroy keeps the lines when the write fails, so the window can stay open and try again.
        m_store->Destroy();
        m_store.reset();
    }
    if (m_place->Enabled) m_place->SavePlacement();
    return true;
}

bool TForm1::CanLeaveEdits() {
    const bool TitleEdited = m_ui->Edit1->isModified() && m_ui->Edit1->text() != m_titleAtSave;
    if (!TitleEdited && !MemoModified()) return true;
    const int Answer = m_dialogs.MessageBox(
        nullptr, QStringLiteral("The jotling has been modified.  Do you want to save it?"),
        QStringLiteral("Diziravu"), TMsgButtons::YesNoCancel);
    if (Answer == IDCANCEL) return false;
    if (Answer != IDYES) return true;
    bool Saved = false;
    Guarded([this, &Saved] { Saved = SaveJotling(); });
    return Saved;
}

void TForm1::closeEvent(QCloseEvent* Event) {
    bool Done = false;
    if (!m_sessionEnding && !CanLeaveEdits()) {
        Event->ignore();
        return;
    }
    if (Guarded([this, &Done] { Done = FormClose(); }) && Done) {
        Event->accept();
        emit Closed();
    } else {
        Event->ignore();
    }
}

void TForm1::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // The control with the keyboard focus is marked from the start, not only once Tab has moved it: the
    // focus starts on EXIT, and a user about to press Space must see where it is. Qt forgets the mark
    // each time a window is shown.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void TForm1::SessionEnd() {
    m_sessionEnding = true;
    // Nobody is there to answer a message box, and the session will not wait: a store that cannot be
    // written goes to a rescue file, and the next start says where it is. Once the notes are in either,
    // the window closes without trying the store again.
    if (m_store) {
        try {
            m_store->Destroy();
        } catch (const std::exception& E) {
            if (!RescueStore(E.what())) {
                // Ending now would lose the notes: the window stays, and says why to whoever is there.
                m_sessionEnding = false;
                ShowError(QString::fromUtf8(E.what()));
                return;
            }
            m_store->Abandon();
        }
        m_store.reset();
    }
    emit Closed();
}

std::string TForm1::RescueMarker() const {
    return m_services.Files.UserDataFolder() + "/rescued";
}

bool TForm1::RescueStore(const std::string& Why) {
    Platform::TFiles& Files = m_services.Files;
    const std::string Folder = Files.UserDataFolder();
    std::string Text;
    m_store->WriteText([&Text](std::string_view Piece) { Text.append(Piece); });
    // A name no other rescue has: copies of the program on other stores may end in the same second.
    const std::string Stem =
        Folder + "/zivevide-rescue-" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    std::optional<std::string> Made;
    if (Files.CreateFolder(Folder) == 0)
        Made = Platform::MakeUnderFreeName(Stem, ".ini", [&](const std::string& Name) {
            return Platform::ErrorOf(Files.WriteNewFile(Name, Platform::OnePiece(Text)));
        });
    if (!Made) {
        m_services.Log.Warning("The store \"" + m_storePath + "\" could not be written (" + Why +
                               ") and no rescue file could be made in " + Folder);
        return false;
    }
    // Every rescue is announced at its store's next start, whatever other copies rescue meanwhile.
    Files.AppendToFile(RescueMarker(), m_storePath + "\n" + *Made + "\n");
    m_services.Log.Warning("The store \"" + m_storePath + "\" could not be written (" + Why +
                           "); its notes are in \"" + *Made + "\"");
    return true;
}

void TForm1::TellAboutRescue() {
    Platform::FileBytes Bytes;
    if (m_services.Files.ReadWholeFile(RescueMarker(), Bytes, {}) != 0) return;
    const std::string_view Marker(Bytes.Data.get(), Bytes.Size);
    // Pairs of lines: a store, and where its notes went. This store's are told; the others' are kept.
    std::vector<std::string> Ours;
    std::string Others;
    for (std::size_t At = 0; At < Marker.size();) {
        const std::size_t StoreEnd = Marker.find('\n', At);
        if (StoreEnd == std::string_view::npos) break;
        const std::size_t RescueEnd = Marker.find('\n', StoreEnd + 1);
        if (RescueEnd == std::string_view::npos) break;
        if (Marker.substr(At, StoreEnd - At) == m_storePath)
            Ours.emplace_back(Marker.substr(StoreEnd + 1, RescueEnd - StoreEnd - 1));
        else
            Others.append(Marker.substr(At, RescueEnd + 1 - At));
        At = RescueEnd + 1;
    }
    if (Ours.empty()) return;
    if (Others.empty())
        m_services.Files.RemoveFile(RescueMarker());
    else
        m_services.Files.ReplaceFile(RescueMarker(), Platform::OnePiece(Others));
    for (const std::string& Rescue : Ours)
        m_dialogs.ShowMessage(
            QStringLiteral("When the last session ended, the notes could not be written to \"%1\". "
                           "They were saved in \"%2\".")
                .arg(ToQ(m_storePath), ToQ(Rescue)));
}

void TForm1::TellAboutEarlierStore() {
    if (m_services.EarlierStore.empty()) return;
    m_dialogs.ShowMessage(QStringLiteral("Your notes are kept in \"%1\" now. The notes of an earlier install "
                                         "are in \"%2\"; to go on with them, close Zivevide 2 and copy that "
                                         "file to \"%1\".")
                              .arg(ToQ(m_storePath), ToQ(m_services.EarlierStore)));
}

void TForm1::BringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void TForm1::ShowCount() {
    if (!m_store) return;
    m_ui->Label1->setText(QString::asprintf("Currently holding %d jotlings", m_store->SectionCount()));
    m_ui->Label1->adjustSize();
}

void TForm1::ShowHintText() {
    const qsizetype Bar = m_applicationHint.indexOf(u'|');
    m_ui->Memo2->setPlainText(Bar < 0 ? m_applicationHint : m_applicationHint.mid(Bar + 1));
}

void TForm1::HintAt(QWidget* Under) {
    QString Hint;
    for (QWidget* W = Under; W; W = W == this ? nullptr : W->parentWidget()) {
        const QVariant Value = W->property("hint");
        if (Value.isValid() && !Value.toString().isEmpty()) {
            Hint = Value.toString();
            break;
        }
    }
    if (Hint != m_applicationHint) {
        m_applicationHint = Hint;
        ShowHintText();
    }
}

bool TForm1::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == m_ui->Image2 && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton &&
        m_ui->Image2->rect().contains(static_cast<QMouseEvent*>(Event)->position().toPoint())) {
        Guarded([this] { Image2Click(); });
        return true;
    }
    if (Watched == m_ui->Panel2 && Event->type() == QEvent::Resize) LayoutPanel2();
    if (Watched == m_ui->CheckBox3 && Event->type() == QEvent::MouseButtonRelease)
        return AfterMouseUp(m_ui->CheckBox3, Event, &TForm1::CheckBox3MouseUp);
    if (Event->type() == QEvent::MouseButtonPress &&
        (Watched == m_ui->ListBox1->viewport() || Watched == m_ui->ListBox2->viewport()))
        m_selectionsAtPress = m_userSelections;
    // The hint follows the pointer over the window; disabled controls count, so the position is
    // looked up rather than taken from the widget that receives the event.
    if (m_hintsHooked && Watched->isWindowType() && Watched == windowHandle()) {
        if (Event->type() == QEvent::MouseMove) {
            const QPoint Pos = static_cast<QMouseEvent*>(Event)->position().toPoint();
            QWidget* Under = childAt(Pos);
            HintAt(Under ? Under : this);
        } else if (Event->type() == QEvent::Leave) {
            HintAt(nullptr);
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

bool TForm1::AfterMouseUp(QWidget* Control, QEvent* Event, void (TForm1::*Handler)()) {
    // Delivered here directly, so that no other event filter sees the release a second time.
    static_cast<QObject*>(Control)->event(Event);
    Guarded([this, Handler] { (this->*Handler)(); });
    return true;
}

void TForm1::LayoutPanel2() {
    // The strip sits at the foot of the column; the title list keeps its distance to it.
    QWidget* Column = m_ui->Panel2;
    const QRect Inner = Column->contentsRect();
    m_ui->Panel7->setGeometry(Inner.left(), Inner.bottom() + 1 - 31, Inner.width(), 31);
    m_ui->ListBox1->setGeometry(10, 136, 236, std::max(0, Column->height() - 136 - 37));
}

int TForm1::SelectedRow(const QListView* List) {
    const QModelIndexList Selected = List->selectionModel()->selectedRows();
    return Selected.isEmpty() ? -1 : Selected.front().row();
}

void TForm1::SelectRow(QListView* List, int Row) {
    const QScopedValueRollback Setting(m_settingLists, true);
    List->setCurrentIndex(List->model()->index(Row, 0));
}

void TForm1::FillGroups(const TLineList& Groups) {
    {
        const QScopedValueRollback Setting(m_settingLists, true);
        m_groupModel->SetLines(Groups);
    }
    const QString GroupText = m_ui->ComboBox2->currentText();
    const QSignalBlocker Block(m_ui->ComboBox2);
    m_ui->ComboBox2->clear();
    QStringList Items;
    Items.reserve(static_cast<qsizetype>(Groups.size()));
    for (const std::string& Group : Groups)
        Items.append(ToQ(Group));
    m_ui->ComboBox2->addItems(Items);
    m_ui->ComboBox2->setEditText(GroupText);
}

void TForm1::FillTitles(TLineList Titles) {
    m_titlesFound = false;
    m_services.Locale.SortIgnoreCase(Titles);
    const QScopedValueRollback Setting(m_settingLists, true);
    m_titleModel->SetLines(std::move(Titles));
}

void TForm1::RefreshGroups() {
    if (!m_store) return;
    const int Position = SelectedRow(m_ui->ListBox2);
    // Groups merged in from elsewhere shift the rows under the selection: the group selected then stays
    // selected by its name.
    const std::string Selected = m_mergedIn && Position >= 0
                                     ? m_groupModel->Lines().at(static_cast<std::size_t>(Position))
                                     : std::string();
    m_mergedIn = false;
    TLineList Groups;
    m_store->ReadDistinctKeyValues("Group", &Groups);
    m_services.Locale.SortUniqueIgnoreCase(Groups);
    FillGroups(Groups);
    FillTitles({});
    if (Groups.empty()) return;
    const auto Named = std::find(Groups.begin(), Groups.end(), Selected);
    const int Row = Named != Groups.end() && !Selected.empty() ? static_cast<int>(Named - Groups.begin())
                    : Position < 0                             ? 0
                                                               : Position;
    if (Row < static_cast<int>(Groups.size())) SelectRow(m_ui->ListBox2, Row);
    ListBox2Click();
}

void TForm1::ListBox2Click() {
    if (!m_store) return;
    TLineList Titles;
    if (m_ui->CheckBox4->isChecked()) {
        m_store->ReadSections(&Titles);
        FillTitles(std::move(Titles));
        return;
    }
    // Without a selected group the title list stays as it was.
    const int Row = SelectedRow(m_ui->ListBox2);
    if (Row < 0) return;
    try {
        m_store->ReadSectionsByValue("Group", m_groupModel->Lines().at(static_cast<std::size_t>(Row)), true,
                                     true, &Titles);
    } catch (...) {
        return;
    }
    FillTitles(std::move(Titles));
}

void TForm1::CheckBox4Click() {
    if (!m_store) return;
    if (m_ui->CheckBox4->isChecked()) {
        TLineList Titles;
        m_store->ReadSections(&Titles);
        FillTitles(std::move(Titles));
    } else {
        RefreshGroups();
    }
}

void TForm1::Button2Click() {
    close();
}

void TForm1::Button14Click() {
    // Without a notification area there would be no way back to a hidden window: it is minimised
    // instead and keeps its taskbar button.
    if (m_services.TrayIcon.Available())
        hide();
    else
        showMinimized();
}

void TForm1::TrayIcon1DblClick() {
    if (isVisible())
        hide();
    else
        BringToFront();
}
