// The notification-area icon service.
#pragma once

#include <QIcon>

#include <functional>

namespace Platform {

class TTrayIcon {
  public:
    virtual ~TTrayIcon() = default;
    /// Gives the icon its picture and shows it in the notification area. Never throws.
    virtual void SetIcon(const QIcon& Icon) = 0;
    /// True when the desktop has a notification area to show the icon in. Never throws.
    virtual bool Available() const = 0;
    /// Called on a double-click with the left mouse button.
    std::function<void()> OnDblClick;
};

} // namespace Platform
