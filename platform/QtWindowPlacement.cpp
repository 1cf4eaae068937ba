#include "platform/QtWindowPlacement.h"

#include <QEvent>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace Platform {

// Remembers what Qt forgets once a window is minimised: the rectangle it comes back to and whether it
// comes back maximised. Only moves and resizes update the rectangle: while a maximised window is being
// minimised some window managers report a passing normal state that still has the maximised size.
class TQtWindowPlacement::TTracker final : public QObject {
  public:
    explicit TTracker(QWidget& Window) : m_window(Window) { Update(); }

    QRect Normal;
    bool RestoreToMaximized = false;

    void Update() {
        const Qt::WindowStates State = m_window.windowState();
        if (State & Qt::WindowMinimized) return;
        Normal = State & (Qt::WindowMaximized | Qt::WindowFullScreen) ? m_window.normalGeometry()
                                                                      : m_window.geometry();
    }

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched != &m_window) return false;
        switch (Event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            Update();
            break;
        case QEvent::WindowStateChange: {
            const Qt::WindowStates Old = static_cast<QWindowStateChangeEvent*>(Event)->oldState();
            const Qt::WindowStates Now = m_window.windowState();
            if (Now & Qt::WindowMinimized) break;
            if (!(Old & Qt::WindowMinimized))
                RestoreToMaximized = (Now & Qt::WindowMaximized) != 0;
            else if (Now & Qt::WindowMaximized)
                RestoreToMaximized = true;
            else if (!(Old & Qt::WindowMaximized))
                RestoreToMaximized = false;
            break;
        }
        default:
            break;
        }
        return false;
    }

  private:
    QWidget& m_window;
};

TQtWindowPlacement::TQtWindowPlacement(QWidget& Window) : m_window(Window), m_tracker(new TTracker(Window)) {
    m_window.installEventFilter(m_tracker);
}

TQtWindowPlacement::~TQtWindowPlacement() {
    m_window.removeEventFilter(m_tracker);
    delete m_tracker;
}

bool TQtWindowPlacement::GetWindowPlacement(WINDOWPLACEMENT& Placement) {
    if (Placement.length != WindowPlacementSize) return false;
    m_tracker->Update();
    const Qt::WindowStates State = m_window.windowState();
    const bool Minimized = State & Qt::WindowMinimized;
    const bool Maximized = !Minimized && (State & (Qt::WindowMaximized | Qt::WindowFullScreen));
    Placement.flags = Minimized && m_tracker->RestoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    Placement.showCmd = Minimized ? SW_SHOWMINIMIZED : Maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // The system keeps no place for a minimised window here: the window manager shows it in its panel.
    Placement.ptMinPosition = {-1, -1};
    Placement.ptMaxPosition = {-1, -1};
    if (Maximized) {
        const QPoint Corner = m_window.geometry().topLeft();
        Placement.ptMaxPosition = {Corner.x(), Corner.y()};
    }
    const QRect& R = m_tracker->Normal;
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
    m_tracker->Update();
    if (Target != Qt::WindowNoState) m_window.setWindowState(Target);
    m_tracker->RestoreToMaximized = (Target & Qt::WindowMinimized) && (Target & Qt::WindowMaximized);
    return true;
}

bool TQtWindowPlacement::IsWindowVisible() {
    return m_window.isVisible();
}

std::unique_ptr<TWindowPlacement> TQtWindowPlacements::ForWindow(QWidget& Window) {
    return std::make_unique<TQtWindowPlacement>(Window);
}

} // namespace Platform
