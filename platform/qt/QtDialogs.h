// The dialogs on Qt: message boxes, the passphrase prompt, the information message and the font dialog.
#pragma once

#include "platform/Dialogs.h"

/// The dialogs on Qt's message boxes.
class TQtDialogs final : public TDialogs {
  public:
    explicit TQtDialogs(QWidget* MainWindow = nullptr) : m_mainWindow(MainWindow) {}
    void SetMainWindow(QWidget* MainWindow) { m_mainWindow = MainWindow; }

    int MessageBox(QWidget* Owner, const QString& Text, const QString& Caption, TMsgButtons Buttons) override;
    void ShowMessage(const QString& Text) override;
    void ShowError(const QString& Message) override;
    bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;
    void Beep() override;
    void ShowInformation(const QString& Text) override;
    bool ChooseFont(QFont& Font, QColor& Colour) override;

  private:
    QWidget* m_mainWindow;
};
