// The save-file dialog service on Qt's file dialog.
#pragma once

#include "platform/SaveDialog.h"

#include <QStringList>

class QWidget;

namespace Platform {

class TQtSaveDialog final : public TSaveDialog {
  public:
    explicit TQtSaveDialog(QWidget* Parent = nullptr) : m_parent(Parent) {}
    /// The window the dialog is shown over.
    void SetParent(QWidget* Parent) { m_parent = Parent; }
    bool Execute() override;

    /// Filter in Qt's form: one "description (patterns)" entry per pair; a description that already
    /// ends with its patterns in brackets is taken as it is.
    static QStringList NameFilters(const QString& Filter);

  private:
    QWidget* m_parent;
};

} // namespace Platform
