#include "platform/qt/QtTrayIcon.h"

#include <QSystemTrayIcon>
#include <QTimer>

namespace Platform {

TQtTrayIcon::TQtTrayIcon() = default;

TQtTrayIcon::~TQtTrayIcon() = default;

void TQtTrayIcon::SetIcon(const QIcon& Icon) {
    m_picture = Icon;
    if (m_icon) {
        m_icon->setIcon(Icon);
        return;
    }
    if (m_pending) return;
    // Reaching the notification area (a D-Bus connection, or the X tray protocol) costs a good part of
    // the start-up: it is done once the event loop runs, after the window has been shown.
    m_pending = true;
    QTimer::singleShot(0, &m_context, [this] {
        m_icon = std::make_unique<QSystemTrayIcon>(m_picture);
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason Reason) {
                             if (Reason == QSystemTrayIcon::DoubleClick && OnDblClick) OnDblClick();
                         });
        m_icon->show();
    });
}

bool TQtTrayIcon::Available() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace Platform
