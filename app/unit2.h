// The main window of Zivevide 2: the group and title lists, the title field, the group field and the
// editor, and the commands on them. Its handlers are grouped by concern in unit2*.cpp.
#pragma once

#include "app/Services.h"
#include "components/Place.h"
#include "platform/WindowMessages.h"
#include "registry/FontRecord.h"
#include "store/IniFiles32.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QCloseEvent;
class QDateTime;
class QListView;
class QTimer;
class TLineListModel;
class QPlainTextEdit;
class QLineEdit;
class TClipNote;
class tMyClipboard;

namespace Ui {
class TForm1;
}

/// Text with blanks and control characters (codes 0 to 32) removed at both ends: a title as the window
/// takes it from its field.
std::string Trimmed(std::string_view Text);

/// The store path for an executable: its path with the extension replaced by ".ini" (appended when the
/// file name has no extension).
std::string StorePathOf(const std::string& ExeName);

/// The mail attachment's file name for an executable: its name with the extension replaced by
/// "_Efile.txt" (appended when the file name has no extension).
std::string AttachmentNameOf(const std::string& ExeName);

/// The folder the mail attachments are written in, each in a folder of its own.
std::string AttachmentsFolder(Platform::TFiles& Files);

/// Hands one message to the mail client through Mapi. Each part goes in only when it is not empty: the
/// subject, the body, the attachment, the sender (named by its address when it has no name) and one
/// recipient (the same). Returns what the service returned: -1 when the mail library is missing, 0 when
/// the hand-over began (its answer follows through the service's OnDone).
int SendMailText(Platform::TMapi& Mapi, const std::string& Subject, const std::string& Body,
                 const std::string& Attachment, const std::string& SenderName,
                 const std::string& SenderAddress, const std::string& RecipientName,
                 const std::string& RecipientAddress);
/// Hands the file at Path to the mail client as the attachment of a new message; true when the hand-over
/// began (its answer follows through the service's OnDone).
bool SendMailFile(Platform::TMapi& Mapi, const std::string& Path);

/// The title of a clipboard capture taken at Moment: the date in the user's short date format, a blank
/// and the time to the second in the user's long time format; the date alone at exactly midnight.
QString CaptureTitle(const QDateTime& Moment);

class TForm1 final : public QWidget {
    Q_OBJECT

  public:
    /// Opens the store for FormCreate in place of opening it there; see TStoreClaim.
    using TStoreOpener = std::function<std::unique_ptr<TIniFile32>()>;

    /// Builds the window from its form description and runs FormCreate. ExeName is the running
    /// executable's path, from which the store path is derived unless Services names one; Services must
    /// outlive the window.
    /// OpenStore, when given, hands FormCreate the store of that path, opened beforehand.
    TForm1(std::string ExeName, const TServices& Services, QWidget* Parent = nullptr,
           TStoreOpener OpenStore = {});
    ~TForm1() override;

    /// Rebuilds the group list and the group field's entries, reselects the group at the old position (by
    /// its name when changes from elsewhere were merged in meanwhile) and refills the title list.
    void RefreshGroups();
    /// Shows the number of jotlings in the status line; runs after every write of the store file.
    void ShowCount();
    // A store file changed elsewhere: takes its changes in as the file watch reports them, and looks at
    // it every few seconds where no reports come (network shares), showing them.
    void WatchStoreFile();
    void TakeChangesFromElsewhere();
    void ShowMergeNote(const TIniFile32::TMergeNote& Note);
    // The values of the section Title, one per line; what the open jotling held when opened; and a
    // replace that keeps a version another program wrote since then.
    std::string SectionContent(const std::string& Title) const;
    // Shows the jotling Title of the store in the editor and the group field, as opened.
    void ShowJotling(const std::string& Title);
    void RememberOpened(const std::string& Title);
    void KeepVersionFromElsewhere(const std::string& Title);
    /// Shows the application hint in the hint display.
    void ShowHintText();

    /// The store file this window works on.
    const std::string& StorePath() const { return m_storePath; }
    /// The note store, or null when it failed to open or has been released at close.
    TIniFile32* Store() const { return m_store.get(); }

    /// The desktop session ends: writes what the store holds, since no close will follow, and ends
    /// the program without asking anything.
    void SessionEnd();
    /// Shows the window in front, also when it is hidden or minimised (a second start asks for this).
    void BringToFront();

    /// The window font, which the lists, the group and title fields, the editor and "New" show, and its
    /// colour.
    const QFont& WindowFont() const { return m_windowFont; }
    const QColor& WindowFontColour() const { return m_windowFontColour; }

  signals:
    /// The window has closed (the store is released): the program ends.
    void Closed();

  protected:
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    // Start-up and close-down.
    void FormCreate();
    bool FormClose();
    // Lists and window.
    void ListBox2Click();
    void CheckBox4Click();
    void Button2Click();
    void Button14Click();
    void TrayIcon1DblClick();
    // Editing.
    void ListBox1Click();
    void Button3Click();
    // Save's work; true when the jotling was saved (or there was nothing to save).
    bool SaveJotling();
    // Before the window closes: asks about unsaved edits. False when the window is to stay open.
    bool CanLeaveEdits();
    void Button17Click();
    void Button4Click();
    void Button5Click();
    // Search panel.
    void Button16Click();
    void Button18Click();
    void Button15Click();
    // Note encryption.
    void Button10Click();
    void Button11Click();
    // Text encrypted with a passphrase typed twice ("enc" and Base64), or decrypted with one typed once;
    // the text as it was when it needs no change or a prompt is cancelled.
    std::string EncryptNote(const std::string& Text);
    std::string DecryptNote(const std::string& Text);
    // Output: Print, File, EMail, EFile.
    void Button6Click();
    void PrintLines(const TLineList& Lines);
    void Button8Click();
    void Button12Click();
    void Button13Click();
    // The answer of a mail hand-over EMail or EFile began: a failure is answered with a beep.
    void MailAnswered(int Result) noexcept;

    // About box and update check.
    void Image2Click();
    void Button1Click();
    // The store's folder, with a trailing separator: where the update description is downloaded.
    std::string StoreFolder() const;
    // True when Url was downloaded to Path.
    bool DownloadFile(const std::string& Url, const std::string& Path);
    // The file version of the running executable's version resource, empty without one.
    std::string RunningVersion() const;
    // Clipboard capture.
    void CheckBox1MouseUp();
    void ClipNote1ClipboardChange();
    void Button7Click();
    // Gives the window its handle, and ClipNote1, which joins the clipboard-viewer chain with it.
    void CreateClipNote();
    // Runs Handler when a mouse button is released over Control, after Control has taken the release.
    static void OnMouseUp(QWidget* Control, std::function<void()> Handler);
    // WM_DESTROY for the window's handle, which takes ClipNote1 out of the clipboard-viewer chain.
    void DestroyHandle() noexcept;
    // Stores a captured text as a new jotling of the group "Autosaved" and writes the store file.
    void AutosaveCapture(const std::string& Text, const std::string& Moment);
    // Settings: the window font and the placement.
    void CreateSettings();
    void LoadFont();
    void Button9Click();
    void CheckBox3MouseUp();
    void SetWindowFont(const Platform::TFontRecord& Font);
    // A mouse button released over Control: Control handles the release first (a check box changes its
    // tick), then Handler runs. Returns true, the event being handled.
    bool AfterMouseUp(QWidget* Control, QEvent* Event, void (TForm1::*Handler)());

    // The end of the session could not write the store: its text goes to a new rescue file in the
    // user's data folder, and a note for the next start says where. False when no rescue file could be
    // made.
    bool RescueStore(const std::string& Why);
    std::string RescueMarker() const;
    void TellAboutRescue();
    // A new store was made away from the executable while an earlier install's store exists: says
    // where both are.
    void TellAboutEarlierStore();
    void ConnectHandlers();
    void ApplyDesignedLook();
    // Runs a handler; an exception becomes the error box and never reaches the event loop. Returns false
    // when the handler failed.
    template <typename F> bool Guarded(F&& Handler);
    // The error box, unless one is open already.
    void ShowError(const QString& Error);
    // The locale's text conversions, for the widgets.
    QString ToQ(std::string_view Text) const;
    std::string FromQ(const QString& Text) const;
    void HintAt(QWidget* Under);
    void LayoutPanel2();

    // The lists hold the store's 8-bit text, so that what is read back is the stored bytes. The
    // program's own changes to them never run the selection handlers.
    void FillGroups(const TLineList& Groups);
    void FillTitles(TLineList Titles);
    void SelectRow(QListView* List, int Row);
    static int SelectedRow(const QListView* List);

    // The editor's displayed lines, and filling it; the modified flags by the program's rules.
    TLineList MemoLines() const;
    // Fills the editor with Lines, each followed by a line break (the last one too unless BreakAfterLast
    // is false). Returns false when the editor already held that text and was left alone.
    bool SetMemoLines(const TLineList& Lines, bool BreakAfterLast = true);
    bool MemoModified() const;
    void SetMemoModified(bool Modified);
    static void SetFieldText(QLineEdit* Field, const QString& Text);
    // The editor's whole text as 8-bit text with CR LF between its lines (the breaks the user typed),
    // and replacing it; the modified flag is left to the caller.
    std::string MemoText() const;
    void SetMemoText(const std::string& Text);

    std::unique_ptr<Ui::TForm1> m_ui;
    TServices m_services;
    TDialogs& m_dialogs;
    std::string m_exeName;
    std::string m_storePath;
    TStoreOpener m_openStore;
    std::unique_ptr<TIniFile32> m_store;
    std::string m_openedTitle, m_openedContent;
    TLineListModel* m_groupModel;
    TLineListModel* m_titleModel;
    bool m_settingLists = false;
    // The title list shows what a search found: changes arriving from elsewhere leave it until the next
    // search or refill.
    bool m_titlesFound = false;
    // Takes changes in shortly after the file watch's last report, so that a burst is taken once.
    QTimer* m_takeChanges = nullptr;
    bool m_changeReported = false;
    // A write merged changes from elsewhere into the store since the group list was last filled.
    bool m_mergedIn = false;
    // Selection changes made by the user, and their number when the last mouse button went down.
    unsigned m_userSelections = 0;
    unsigned m_selectionsAtPress = 0;
    bool m_settingMemo = false;
    bool m_sessionEnding = false;
    bool m_errorShowing = false; // an error box is open
    // Why the store failed to open, for Save to tell.
    std::string m_openError;
    // The title field's text when the last save succeeded: its modified flag outlives a save.
    QString m_titleAtSave;
    bool m_hintsHooked = false;
    QString m_applicationHint;
    // The window's handle among the window messages, its clipboard notifier and the clipboard object.
    Platform::HWND m_handle = 0;
    std::unique_ptr<TClipNote> m_clipNote;
    std::unique_ptr<tMyClipboard> m_clipboard;
    // The window font as the registry keeps it, and what the controls show of it.
    Platform::TFontRecord m_font;
    QFont m_windowFont;
    QColor m_windowFontColour;
    // Place1, on this window's placement.
    std::unique_ptr<Platform::TWindowPlacement> m_placement;
    std::unique_ptr<TPlace> m_place;
};
