/*
 * Wraps Qt's tray icon, which stays hidden until SetIcon gives it an image, and passes double
 * clicks on to OnDblClick, looked up at each click so it may be set later.
 */
#include "platform/QtTrayIcon.h"

#include <QSystemTrayIcon>

namespace Platform {

TQtTrayIcon::TQtTrayIcon() : m_icon(std::make_unique<QSystemTrayIcon>()) {
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason Reason) {
        if (Reason == QSystemTrayIcon::DoubleClick && OnDblClick) OnDblClick();
    });
}

TQtTrayIcon::~TQtTrayIcon() = default;

void TQtTrayIcon::SetIcon(const QIcon& Icon) {
    m_icon->setIcon(Icon);
    m_icon->show();
}

bool TQtTrayIcon::Available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

} // namespace Platform
