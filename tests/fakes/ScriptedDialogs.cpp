/*
 * Plays a prepared script of dialogs in place of real ones. The Expect methods append entries to
 * one queue, and each dialog the program shows describes itself as an entry of the same type and
 * hands it to Take, which compares it with the front of the queue. A match yields the scripted
 * answer; anything else adds a line to the failures and makes the caller fall back to a refusal
 * where it has an answer to give. Expectations must therefore be queued before the dialog appears
 * and in the order of showing, and Problems is read at the end.
 */
#include "tests/fakes/ScriptedDialogs.h"

#include <utility>

void TScriptedDialogs::ExpectMessageBox(const QString& Caption, const QString& Text, TMsgButtons Buttons,
                                        int Answer, bool OwnedByApplication) {
    m_expected.push_back({TKind::MessageBox, Caption, Text, Buttons, Answer, OwnedByApplication});
}

void TScriptedDialogs::ExpectMessage(const QString& Text) {
    m_expected.push_back({TKind::ShowMessage, ApplicationTitle, Text, TMsgButtons::YesNo, IDOK, false});
}

// Text is the finished wording: ShowError runs its message through ErrorBoxText before the
// comparison, and nothing is converted here.
void TScriptedDialogs::ExpectError(const QString& Text) {
    m_expected.push_back({TKind::ShowError, ApplicationTitle, Text, TMsgButtons::YesNo, IDOK, false});
}

void TScriptedDialogs::ExpectInputQuery(const QString& Caption, const QString& Prompt,
                                        std::optional<QString> Answer, const QString& Initial) {
    m_expected.push_back(
        {TKind::InputQuery, Caption, Prompt, TMsgButtons::YesNo, IDOK, false, Initial, std::move(Answer)});
}

void TScriptedDialogs::ExpectBeep() {
    m_expected.push_back({TKind::Beep, {}, {}});
}

void TScriptedDialogs::ExpectFontDialog(const QFont& Font, const QColor& Colour) {
    m_expected.push_back({TKind::FontDialog, {}, {}, TMsgButtons::YesNo, IDOK, false, {}, {}, Font, Colour});
}

void TScriptedDialogs::ExpectFontDialogCancelled() {
    m_expected.push_back({TKind::FontDialog, {}, {}, TMsgButtons::YesNo, IDCANCEL, false, {}, {}});
}

QStringList TScriptedDialogs::Leftovers() const {
    QStringList Result;
    for (const TExpected& E : m_expected)
        Result << Describe(E.Kind, E.Caption, E.Text);
    return Result;
}

// A mismatched expectation has already left the queue, so it is reported once, as a failure, and
// not again as a dialog not shown.
QString TScriptedDialogs::Problems() const {
    QStringList Lines = m_failures;
    for (const QString& Left : Leftovers())
        Lines << QStringLiteral("dialog not shown: ") + Left;
    return Lines.join(QLatin1Char('\n'));
}

void TScriptedDialogs::Reset() {
    m_expected.clear();
    m_failures.clear();
}

QString TScriptedDialogs::Describe(TKind Kind, const QString& Caption, const QString& Text) {
    // Indexed by the value of TKind, so the order must follow the enum: FontDialog is 6 and picks
    // "font dialog". A new kind needs its name at the same position.
    static const char* const Names[] = {"message box", "message",     "error",      "prompt",
                                        "beep",        "information", "font dialog"};
    return QStringLiteral("%1 \"%2\": \"%3\"")
        .arg(QLatin1String(Names[static_cast<int>(Kind)]), Caption, Text);
}

bool TScriptedDialogs::Take(const TExpected& Seen, TExpected* Next) {
    // Emptied before it runs, so a dialog opened from inside the callback does not start it again.
    // That inner dialog also takes its expectation first, so it must be queued ahead of the outer
    // one.
    if (WhileShowing) std::exchange(WhileShowing, {})();
    if (m_expected.empty()) {
        m_failures << QStringLiteral("unexpected ") + Describe(Seen.Kind, Seen.Caption, Seen.Text);
        return false;
    }
    const TExpected& E = m_expected.front();
    QString Problem;
    // Buttons and owner count only for a message box and the initial entry only for a prompt; in
    // entries of other kinds those fields are filler.
    if (E.Kind != Seen.Kind || E.Caption != Seen.Caption || E.Text != Seen.Text)
        Problem = QStringLiteral("expected ") + Describe(E.Kind, E.Caption, E.Text);
    else if (Seen.Kind == TKind::MessageBox && E.Buttons != Seen.Buttons)
        Problem = QStringLiteral("other buttons than expected");
    else if (Seen.Kind == TKind::MessageBox && E.OwnedByApplication != Seen.OwnedByApplication)
        Problem = QStringLiteral("another owner than expected");
    else if (Seen.Kind == TKind::InputQuery && E.Initial != Seen.Initial)
        Problem =
            QStringLiteral("a prompt starting with \"%1\", expected \"%2\"").arg(Seen.Initial, E.Initial);
    if (!Problem.isEmpty()) {
        m_failures << Problem + QStringLiteral(", saw ") + Describe(Seen.Kind, Seen.Caption, Seen.Text);
        // A mismatch uses up its expectation, which keeps the rest in step: with A and B queued
        // and X and B shown, X fails against A and B still matches.
        m_expected.pop_front();
        return false;
    }
    *Next = E;
    m_expected.pop_front();
    return true;
}

// A null Owner counts as owned by the application. The scripted answer is returned without
// checking that Buttons offers it.
int TScriptedDialogs::MessageBox(QWidget* Owner, const QString& Text, const QString& Caption,
                                 TMsgButtons Buttons) {
    TExpected Next;
    if (!Take({TKind::MessageBox, Caption, Text, Buttons, IDOK, Owner == nullptr}, &Next))
        return Buttons == TMsgButtons::YesNoCancel ? IDCANCEL : IDNO;
    return Next.Answer;
}

void TScriptedDialogs::ShowMessage(const QString& Text) {
    TExpected Next;
    Take({TKind::ShowMessage, ApplicationTitle, Text, TMsgButtons::YesNo, IDOK, false}, &Next);
}

void TScriptedDialogs::ShowError(const QString& Message) {
    TExpected Next;
    Take({TKind::ShowError, ApplicationTitle, ErrorBoxText(Message), TMsgButtons::YesNo, IDOK, false}, &Next);
}

// The incoming Value is compared as the initial entry and changes only on OK. An empty string as
// the scripted answer is still OK; only a missing one cancels.
bool TScriptedDialogs::InputQuery(const QString& Caption, const QString& Prompt, QString& Value) {
    TExpected Next;
    if (!Take({TKind::InputQuery, Caption, Prompt, TMsgButtons::YesNo, IDOK, false, Value, {}}, &Next) ||
        !Next.Entry)
        return false;
    Value = *Next.Entry;
    return true;
}

void TScriptedDialogs::Beep() {
    TExpected Next;
    Take({TKind::Beep, {}, {}}, &Next);
}

void TScriptedDialogs::ExpectInformation(const QString& Text) {
    m_expected.push_back({TKind::ShowInformation,
                          QStringLiteral("Information"),
                          Text,
                          TMsgButtons::YesNo,
                          IDOK,
                          false,
                          {},
                          {}});
}

void TScriptedDialogs::ShowInformation(const QString& Text) {
    TExpected Next;
    Take({TKind::ShowInformation,
          QStringLiteral("Information"),
          Text,
          TMsgButtons::YesNo,
          IDOK,
          false,
          {},
          {}},
         &Next);
}
bool TScriptedDialogs::ChooseFont(QFont& Font, QColor& Colour) {
    // Stored before Take, so the seeds are there for WhileShowing and even when the dialog is
    // cancelled or unexpected. Take does not compare them; a test has to check them itself.
    SeedFont = Font;
    SeedColour = Colour;
    TExpected Next;
    if (!Take({TKind::FontDialog, {}, {}, TMsgButtons::YesNo, IDOK, false, {}, {}}, &Next) ||
        Next.Answer != IDOK)
        return false;
    Font = Next.Font;
    Colour = Next.Colour;
    return true;
}
