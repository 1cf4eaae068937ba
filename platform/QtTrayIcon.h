// The notification-area icon on QSystemTrayIcon.
#pragma once

#include "platform/TrayIcon.h"

#include <memory>

// Declared only, so users of this header do not include Qt's; the destructor is therefore defined
// where the type is complete.
class QSystemTrayIcon;

namespace Platform {

class TQtTrayIcon final : public TTrayIcon {
public:
    TQtTrayIcon();
    ~TQtTrayIcon() override;
    void SetIcon(const QIcon& Icon) override;
    bool Available() const override;

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace Platform
