// Every message box, prompt and dialog of the window goes through TDialogs: TQtDialogs
// (platform/qt/QtDialogs.h) shows them, TScriptedDialogs (tests/fakes) answers them from a script in tests.
#pragma once

#include <QString>

class QColor;
class QFont;
class QWidget;

/// The answers of a message box, with the values the program compares against.
enum TModalResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

/// The button sets of the program's message boxes.
enum class TMsgButtons { YesNo, YesNoCancel };

/// The application title: window title, caption of the plain dialogs and the error box.
inline const QString ApplicationTitle = QStringLiteral("Zivevide 2");

/// The error box text: a full stop is added when the last character's code is above that of ".".
inline QString ErrorBoxText(const QString& Message) {
    if (!Message.isEmpty() && Message.back().unicode() > u'.') return Message + u'.';
    return Message;
}

class TDialogs {
  public:
    virtual ~TDialogs() = default;
    /// A message box without icon, the first button the default. Owner null: owned by the application
    /// (all its windows disabled meanwhile). Returns IDYES, IDNO or IDCANCEL.
    virtual int MessageBox(QWidget* Owner, const QString& Text, const QString& Caption,
                           TMsgButtons Buttons) = 0;
    /// The plain message dialog: the application title as caption, the text, one OK button.
    virtual void ShowMessage(const QString& Text) = 0;
    /// The error box: the application title as caption, error icon, OK; Message gets its full stop here.
    virtual void ShowError(const QString& Message) = 0;
    /// The one-line prompt: a modal dialog titled Caption, Prompt above an entry of at most 255
    /// characters that hides what is typed and starts with Value, OK (the default) and Cancel. Returns
    /// true with the entry in Value on OK; false, Value unchanged, on Cancel or when closed.
    virtual bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) = 0;
    /// The system's default beep, the only answer to failures the program does not report.
    virtual void Beep() = 0;
    /// The information message: caption "Information", the information icon, the text and no buttons;
    /// centred on the screen and closed with its close box.
    virtual void ShowInformation(const QString& Text) = 0;
    /// The font dialog FD, seeded with Font and Colour: typeface, style, size, the effects underline and
    /// strike-out, and colour. Returns true with the user's choice in Font and Colour; false, both
    /// unchanged, when the user cancels.
    virtual bool ChooseFont(QFont& Font, QColor& Colour) = 0;
};
