#include "platform/qt/QtDialogs.h"

#include "platform/qt/FontDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

int TQtDialogs::MessageBox(QWidget* Owner, const QString& Text, const QString& Caption, TMsgButtons Buttons) {
    QMessageBox Box(QMessageBox::NoIcon, Caption, Text, QMessageBox::NoButton, Owner);
    // An application-owned box blocks every window of the program; an owned one its owner.
    Box.setWindowModality(Owner ? Qt::WindowModal : Qt::ApplicationModal);
    if (!Owner) Box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QPushButton* Yes = Box.addButton(QMessageBox::Yes);
    Box.addButton(QMessageBox::No);
    if (Buttons == TMsgButtons::YesNoCancel) Box.addButton(QMessageBox::Cancel);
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

bool TQtDialogs::InputQuery(const QString& Caption, const QString& Prompt, QString& Value) {
    QString Entry;
    {
        QDialog Dialog(m_mainWindow);
        Dialog.setWindowTitle(Caption);
        auto* Layout = new QVBoxLayout(&Dialog);
        auto* Label = new QLabel(Prompt, &Dialog);
        auto* Edit = new QLineEdit(Value, &Dialog);
        Edit->setObjectName(QStringLiteral("InputQueryEdit"));
        Edit->setEchoMode(QLineEdit::Password);
        Edit->setMaxLength(255);
        Edit->setMinimumWidth(240);
        Label->setBuddy(Edit);
        auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
        Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
        QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
        Layout->addWidget(Label);
        Layout->addWidget(Edit);
        Layout->addWidget(Buttons);
        Dialog.setFixedHeight(Dialog.sizeHint().height());
        if (Dialog.exec() != QDialog::Accepted) return false;
        Entry = Edit->text();
    }
    // The entry field is gone, so Value holds the only reference to the typed text and a caller that
    // overwrites it in place overwrites the field's copy as well.
    Value = std::move(Entry);
    return true;
}

void TQtDialogs::Beep() {
    QApplication::beep();
}

void TQtDialogs::ShowInformation(const QString& Text) {
    // A message box cannot be without buttons (it adds OK, and without one its close box does nothing):
    // a small dialog of its own, with the icon and the text.
    QDialog Box(m_mainWindow, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    Box.setWindowTitle(QStringLiteral("Information"));
    auto* Layout = new QHBoxLayout(&Box);
    auto* Icon = new QLabel(&Box);
    Icon->setPixmap(Box.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    Icon->setAlignment(Qt::AlignTop);
    auto* Message = new QLabel(Text, &Box);
    Message->setTextFormat(Qt::PlainText);
    Message->setWordWrap(true);
    Message->setMinimumWidth(420);
    Layout->addWidget(Icon);
    Layout->addWidget(Message, 1);
    Box.adjustSize();
    if (const QScreen* Screen = Box.screen())
        Box.move(Screen->availableGeometry().center() - Box.rect().center());
    Box.exec();
}

bool TQtDialogs::ChooseFont(QFont& Font, QColor& Colour) {
    return ExecFontDialog(m_mainWindow, Font, Colour);
}
