// A tray icon for tests: records what it shows, plays double-clicks, and can play a desktop without a
// notification area.
#pragma once

#include "platform/TrayIcon.h"

class TFakeTrayIcon final : public Platform::TTrayIcon {
  public:
    explicit TFakeTrayIcon(bool Available = true) : m_available(Available) {}
    void SetIcon(const QIcon& Icon) override {
        m_icon = Icon;
        m_shown = true;
    }
    bool Available() const override { return m_available; }
    void SetAvailable(bool Available) { m_available = Available; }
    /// True once SetIcon has shown the icon.
    bool Shown() const { return m_shown; }
    const QIcon& Icon() const { return m_icon; }
    /// Plays a double-click on the icon.
    void DoubleClick() {
        if (OnDblClick) OnDblClick();
    }

  private:
    bool m_available;
    bool m_shown = false;
    QIcon m_icon;
};
