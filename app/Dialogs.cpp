/*
 * Shows the program's modal boxes: a call builds its box on the stack, runs it and returns once
 * the user has answered. Questions take their owner from the caller and answer in ID codes;
 * messages, errors and the font choice belong to the main window instead.
 */
#include "app/Dialogs.h"

#include "app/FontDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

// Compares character codes, so "Disk full" gains a full stop, while text ending in "." or in "!"
// (0x21, below 0x2E) stays as it is, as does empty text.
QString ErrorBoxText(const QString& Message) {
    if (!Message.isEmpty() && Message.back().unicode() > u'.') return Message + u'.';
    return Message;
}

int TQtDialogs::MessageBox(QWidget* Owner, const QString& Text, const QString& Caption, TMsgButtons Buttons) {
    QMessageBox Box(QMessageBox::NoIcon, Caption, Text, QMessageBox::NoButton, Owner);
    // An application-owned box blocks every window of the program; an owned one its owner.
    Box.setWindowModality(Owner ? Qt::WindowModal : Qt::ApplicationModal);
    if (!Owner) Box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QPushButton* Yes = Box.addButton(QMessageBox::Yes);
    Box.addButton(QMessageBox::No);
    if (Buttons == TMsgButtons::YesNoCancel) Box.addButton(QMessageBox::Cancel);
    // Enter alone then answers Yes.
    Box.setDefaultButton(Yes);
    switch (Box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        // Escape or the close button: Cancel where there is one, else No.
        return Buttons == TMsgButtons::YesNoCancel ? IDCANCEL : IDNO;
    }
}

void TQtDialogs::ShowMessage(const QString& Text) {
    QMessageBox Box(QMessageBox::NoIcon, ApplicationTitle, Text, QMessageBox::Ok, m_mainWindow);
    Box.exec();
}

void TQtDialogs::ShowError(const QString& Message) {
    QMessageBox Box(QMessageBox::Critical, ApplicationTitle, ErrorBoxText(Message), QMessageBox::Ok,
                    m_mainWindow);
    Box.exec();
}

bool TQtDialogs::ChooseFont(QFont& Font, QColor& Colour) {
    return ExecFontDialog(m_mainWindow, Font, Colour);
}
