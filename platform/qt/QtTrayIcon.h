// The notification-area icon on QSystemTrayIcon.
#pragma once

#include "platform/TrayIcon.h"

#include <QObject>

#include <memory>

class QSystemTrayIcon;

namespace Platform {

class TQtTrayIcon final : public TTrayIcon {
  public:
    TQtTrayIcon();
    ~TQtTrayIcon() override;
    void SetIcon(const QIcon& Icon) override;
    bool Available() const override;

  private:
    QObject m_context; // ends a pending creation when the icon goes first
    QIcon m_picture;
    bool m_pending = false;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace Platform
