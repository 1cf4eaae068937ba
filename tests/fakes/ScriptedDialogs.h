// Dialogs for tests: each test queues the dialogs it expects, in order, with the answer to give. A dialog
// that was not expected, or that differs from the next expected one, is recorded as a failure and
// answered with Cancel (or No); answers left over are a failure of the test as well.
#pragma once

#include "platform/Dialogs.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

class TScriptedDialogs final : public TDialogs {
  public:
    enum class TKind { MessageBox, ShowMessage, ShowError, InputQuery, Beep, ShowInformation, FontDialog };

    /// Expects a message box with this caption, text and button set, owned by the main window or
    /// (OwnedByApplication) by the application, and answers it with Answer.
    void ExpectMessageBox(const QString& Caption, const QString& Text, TMsgButtons Buttons, int Answer,
                          bool OwnedByApplication = false);
    /// Expects the plain message dialog with Text.
    void ExpectMessage(const QString& Text);
    /// Expects the error box showing Text (with its full stop).
    void ExpectError(const QString& Text);
    /// Expects the one-line prompt with this caption and prompt text, its entry starting with Initial,
    /// and answers it with OK and Answer, or with Cancel when Answer is empty.
    void ExpectInputQuery(const QString& Caption, const QString& Prompt, std::optional<QString> Answer,
                          const QString& Initial = {});
    /// Expects the default beep.
    void ExpectBeep();
    /// Expects the information message showing Text.
    void ExpectInformation(const QString& Text);
    /// Expects the font dialog and answers it with Font and Colour, as a user who chose them and pressed OK.
    void ExpectFontDialog(const QFont& Font, const QColor& Colour);
    /// Expects the font dialog and cancels it.
    void ExpectFontDialogCancelled();

    /// Runs once, inside the next dialog shown, as the events that reach the program while a real
    /// dialog waits for its answer would.
    std::function<void()> WhileShowing;

    /// The font and colour the last font dialog was seeded with.
    QFont SeedFont;
    QColor SeedColour;

    /// Failures so far: unexpected or mismatched dialogs.
    const QStringList& Failures() const { return m_failures; }
    /// Descriptions of the expected dialogs that have not appeared.
    QStringList Leftovers() const;
    /// The failures and the dialogs expected but not shown, one per line; empty when the script was
    /// played exactly.
    QString Problems() const;
    /// Forgets every expectation and failure.
    void Reset();

    int MessageBox(QWidget* Owner, const QString& Text, const QString& Caption, TMsgButtons Buttons) override;
    void ShowMessage(const QString& Text) override;
    void ShowError(const QString& Message) override;
    bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;
    void Beep() override;
    void ShowInformation(const QString& Text) override;
    bool ChooseFont(QFont& Font, QColor& Colour) override;

  private:
    struct TExpected {
        TKind Kind;
        QString Caption;
        QString Text;
        TMsgButtons Buttons = TMsgButtons::YesNo;
        int Answer = IDOK;
        bool OwnedByApplication = false;
        // For a prompt: the entry it starts with, and the answer (none: Cancel).
        QString Initial{};
        std::optional<QString> Entry{};
        QFont Font{};
        QColor Colour{};
    };
    static QString Describe(TKind Kind, const QString& Caption, const QString& Text);
    // Takes the next expectation if it matches; otherwise records the failure and returns false.
    bool Take(const TExpected& Seen, TExpected* Next);

    std::deque<TExpected> m_expected;
    QStringList m_failures;
};
