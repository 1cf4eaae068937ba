// The notification-area icon behind a small seam: TQtTrayIcon on QSystemTrayIcon for the program,
// TFakeTrayIcon for tests, which can also play a desktop without a notification area.
#pragma once

#include <QIcon>

#include <functional>
#include <memory>

class QSystemTrayIcon;

class TTrayIcon {
  public:
    virtual ~TTrayIcon() = default;
    /// Gives the icon its picture and shows it in the notification area.
    virtual void SetIcon(const QIcon& Icon) = 0;
    /// True when the desktop has a notification area to show the icon in.
    virtual bool Available() const = 0;
    /// Called on a double-click with the left mouse button.
    std::function<void()> OnDblClick;
};

class TQtTrayIcon final : public TTrayIcon {
  public:
    TQtTrayIcon();
    ~TQtTrayIcon() override;
    void SetIcon(const QIcon& Icon) override;
    bool Available() const override;

  private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

class TFakeTrayIcon final : public TTrayIcon {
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
