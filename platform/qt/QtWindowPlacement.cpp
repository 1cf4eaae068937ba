#include "platform/qt/QtWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Platform {

QRect OntoScreens(const QRect& Wanted, const QList<QRect>& Screens) {
    if (Screens.isEmpty()) return Wanted;
    // The screen the rectangle overlaps most, else the first (the primary one).
    QRect Screen = Screens.front();
    qint64 Most = 0;
    for (const QRect& S : Screens) {
        const QRect Common = S.intersected(Wanted);
        const qint64 Area = Common.isEmpty() ? 0 : qint64(Common.width()) * Common.height();
        if (Area > Most) Most = Area, Screen = S;
    }
    const int Width = std::min(Wanted.width(), Screen.width()),
              Height = std::min(Wanted.height(), Screen.height());
    const int Left = std::clamp(Wanted.left(), Screen.left(), Screen.left() + Screen.width() - Width);
    const int Top = std::clamp(Wanted.top(), Screen.top(), Screen.top() + Screen.height() - Height);
    return {Left, Top, Width, Height};
}

TQtWindowPlacement::TQtWindowPlacement(QWidget& Window) : m_window(Window) {}

bool TQtWindowPlacement::GetWindowPlacement(WINDOWPLACEMENT& Placement) {
    if (Placement.length != WindowPlacementSize) return false;
    // "wayland", "wayland-egl", ...: Qt's Wayland platforms report every window at 0, 0.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return false;
    // A minimised window that comes back maximised keeps both states, and Qt its normal rectangle.
    const Qt::WindowStates State = m_window.windowState();
    const bool Minimized = State & Qt::WindowMinimized;
    const bool Large = State & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const bool Maximized = !Minimized && Large;
    Placement.flags = Minimized && Large ? WPF_RESTORETOMAXIMIZED : 0;
    Placement.showCmd = Minimized ? SW_SHOWMINIMIZED : Maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // The system keeps no place for a minimised window here: the window manager shows it in its panel.
    Placement.ptMinPosition = {-1, -1};
    Placement.ptMaxPosition = {-1, -1};
    if (Maximized) {
        const QPoint Corner = m_window.geometry().topLeft();
        Placement.ptMaxPosition = {Corner.x(), Corner.y()};
    }
    const QRect R = Large ? m_window.normalGeometry() : m_window.geometry();
    Placement.rcNormalPosition = {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
    return true;
}

bool TQtWindowPlacement::SetWindowPlacement(const WINDOWPLACEMENT& Placement) {
    if (Placement.length != WindowPlacementSize) return false;
    Qt::WindowStates Target = Qt::WindowNoState;
    switch (Placement.showCmd) {
    case SW_SHOWMINIMIZED:
    case 6:  // SW_MINIMIZE
    case 7:  // SW_SHOWMINNOACTIVE
    case 11: // SW_FORCEMINIMIZE
        Target = Qt::WindowMinimized;
        if (Placement.flags & WPF_RESTORETOMAXIMIZED) Target |= Qt::WindowMaximized;
        break;
    case SW_SHOWMAXIMIZED:
        Target = Qt::WindowMaximized;
        break;
    default: // every other command shows the window in its normal state
        break;
    }
    const RECT& N = Placement.rcNormalPosition;
    // A stored rectangle may come from another screen layout or from a damaged record: the window is
    // put where it lies on a screen, at most as large as that screen's available area.
    QList<QRect> Screens;
    for (const QScreen* S : QGuiApplication::screens())
        Screens.append(S->availableGeometry());
    const QRect Normal = OntoScreens(
        QRect(N.left, N.top, std::max(0, N.right - N.left), std::max(0, N.bottom - N.top)), Screens);
    // The rectangle is the normal one: a minimised or maximised window is brought back first, so that
    // the rectangle is where it returns to.
    if (m_window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        m_window.setWindowState(Qt::WindowNoState);
    m_window.setGeometry(Normal);
    if (Target != Qt::WindowNoState) m_window.setWindowState(Target);
    return true;
}

bool TQtWindowPlacement::IsWindowVisible() {
    return m_window.isVisible();
}

std::unique_ptr<TWindowPlacement> TQtWindowPlacements::ForWindow(QWidget& Window) {
    return std::make_unique<TQtWindowPlacement>(Window);
}

} // namespace Platform
