#include "platform/qt/QtWindowPlacement.h"

#include <QWidget>

#include <algorithm>

namespace Platform {

TQtWindowPlacement::TQtWindowPlacement(QWidget& Window) : m_window(Window) {}

bool TQtWindowPlacement::GetWindowPlacement(WINDOWPLACEMENT& Placement) {
    if (Placement.length != WindowPlacementSize) return false;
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
    const QRect Normal(N.left, N.top, std::max(0, N.right - N.left), std::max(0, N.bottom - N.top));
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
