// TForm1: watching the clipboard ("Watch clipboard"), taking in each new text into the editor or, with
// "Autosave", straight into the store, and "Copy", which the watching never takes in.
#include "app/tMyClipboard.h"
#include "app/unit2.h"
#include "components/ClipNote.h"
#include "platform/Clipboard.h"
#include "platform/Log.h"
#include "store/CommaText.h"
#include "text/LocaleText.h"
#include "ui_unit2.h"

#include <QDateTime>
#include <QLocale>
#include <QScopedValueRollback>
#include <QTextCursor>

#include <functional>
#include <string_view>

namespace {

// Runs a handler when a mouse button is released over a control, after the control has taken the
// release itself: a check box has changed its tick by then. Keys do not run it.
class TMouseUpFilter final : public QObject {
  public:
    TMouseUpFilter(QWidget* Control, std::function<void()> Handler)
        : QObject(Control), m_handler(std::move(Handler)) {
        Control->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() != QEvent::MouseButtonRelease) return false;
        Watched->event(Event);
        m_handler();
        return true;
    }

  private:
    std::function<void()> m_handler;
};

// The lines of Text by the store's read rules: a line ends at CR, at LF or at CR LF (LF CR is two
// breaks). A break at the very end adds no empty line unless KeepEmptyLast; without it, an empty text
// has no lines.
TLineList SplitLines(std::string_view Text, bool KeepEmptyLast) {
    TLineList Lines;
    std::size_t From = 0;
    while (From < Text.size()) {
        const std::size_t Break = Text.find_first_of("\r\n", From);
        if (Break == std::string_view::npos) break;
        Lines.emplace_back(Text.substr(From, Break - From));
        From = Break + (Text[Break] == '\r' && Break + 1 < Text.size() && Text[Break + 1] == '\n' ? 2 : 1);
    }
    if (From < Text.size() || KeepEmptyLast) Lines.emplace_back(Text.substr(From));
    return Lines;
}

// The locale's long time format without its time zone: to the second, as the desktop the program was
// designed for gives it.
QString TimeFormatToSecond(const QLocale& Locale) {
    const QString Format = Locale.timeFormat(QLocale::LongFormat);
    QString Out;
    bool Quoted = false;
    for (qsizetype I = 0; I < Format.size(); ++I) {
        const QChar C = Format.at(I);
        if (C == u'\'') Quoted = !Quoted;
        if (Quoted || C != u't') {
            Out += C;
            continue;
        }
        while (!Out.isEmpty() && Out.back().isSpace())
            Out.chop(1);
    }
    Out.remove(QStringLiteral("()"));
    return Out.trimmed();
}

} // namespace

QString CaptureTitle(const QDateTime& Moment) {
    const QLocale Locale = QLocale::system();
    QString Title = Locale.toString(Moment.date(), QLocale::ShortFormat);
    if (Moment.time() != QTime(0, 0))
        Title += u' ' + Locale.toString(Moment.time(), TimeFormatToSecond(Locale));
    return Title;
}

void TForm1::CreateClipNote() {
    // ClipNote1 joins the clipboard-viewer chain as the window is built, and stays quiet until
    // "Watch clipboard" is ticked with the mouse.
    m_handle = m_services.Windows.CreateWindow();
    m_clipNote = std::make_unique<TClipNote>(m_services.Windows, m_handle);
}

void TForm1::OnMouseUp(QWidget* Control, std::function<void()> Handler) {
    new TMouseUpFilter(Control, std::move(Handler));
}

void TForm1::DestroyHandle() noexcept {
    try {
        m_services.Windows.DestroyWindow(m_handle);
    } catch (const std::exception& E) {
        m_services.Log.Warning(std::string("Closing the window's handle failed: ") + E.what());
    } catch (...) {
        m_services.Log.Warning("Closing the window's handle failed");
    }
}

void TForm1::CheckBox1MouseUp() {
    m_clipNote->Active = m_ui->CheckBox1->isChecked();
    m_ui->CheckBox2->setEnabled(m_ui->CheckBox1->isChecked());
}

void TForm1::ClipNote1ClipboardChange() {
    // The store is released at close while the event loop still runs: a change reported after that takes
    // nothing in.
    if (!m_store || !m_clipboard) return;
    if (!m_clipboard->HasFormat(Platform::CF_UNICODETEXT)) return;
    const std::string Text = m_services.Locale.Utf16ToAnsi(m_clipboard->GetUnicodeText());
    const std::string Moment = FromQ(CaptureTitle(QDateTime::currentDateTime()));
    if (m_ui->CheckBox2->isChecked()) {
        AutosaveCapture(Text, Moment);
    } else {
        if (SetMemoLines(SplitLines(Text, true), false)) SetMemoModified(false);
        SetFieldText(m_ui->Edit1, ToQ(Moment));
        m_ui->ComboBox2->setEditText(QStringLiteral("Clipboard"));
    }
    RefreshGroups();
}

void TForm1::AutosaveCapture(const std::string& Text, const std::string& Moment) {
    // Captures within one second share their moment: a title already taken gets a counter, so that a
    // capture never replaces a jotling.
    std::string Title = Moment;
    for (int N = 2; m_store->IndexOfSection(Title) >= 0; ++N)
        Title = Moment + " (" + std::to_string(N) + ")";
    m_store->WriteString(Title, "Data", EncodeCommaText(SplitLines(Text, false)));
    m_store->WriteString(Title, "Group", "Autosaved");
    // On disk before the capture returns, as a saved jotling is. A failed write keeps the capture in
    // memory for the next write.
    m_store->SaveFile();
}

void TForm1::Button7Click() {
    QPlainTextEdit* Memo = m_ui->Memo1;
    if (Memo->document()->isEmpty()) return;
    // The program's own write is reported while it is in progress: the notifier is off for that span.
    const QScopedValueRollback Quiet(m_clipNote->Active, false);
    if (!Memo->textCursor().hasSelection()) Memo->selectAll();
    QString Selected = Memo->textCursor().selectedText();
    Selected.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    const QStringView View(Selected);
    m_services.Clipboard.SetUnicodeText(
        std::u16string_view(View.utf16(), static_cast<std::size_t>(View.size())));
}
