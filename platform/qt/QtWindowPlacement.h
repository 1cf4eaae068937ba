// A Qt window's placement over the 44-byte record: the show state, the normal rectangle and the
// maximised position. Rectangle and position are the window's inner area as Qt places it: the frame
// belongs to the window manager, and its size is known only once the window is shown. X11 keeps no
// position for a minimised window, so that one is reported as unknown (-1, -1), as is the maximised
// position of a window that is not maximised. A Wayland compositor tells a client nothing of where its
// windows are (Qt says 0, 0), so there the placement cannot be reported at all.
#pragma once

#include "platform/WindowPlacements.h"

#include <QList>
#include <QRect>

class QWidget;

namespace Platform {

/// Wanted moved onto the screen (of the given available areas) it overlaps most, or onto the first when
/// it overlaps none, and cut to that screen's size. Wanted itself when there are no screens.
QRect OntoScreens(const QRect& Wanted, const QList<QRect>& Screens);

class TQtWindowPlacement final : public TWindowPlacement {
  public:
    /// The placement of Window, which must outlive this object.
    explicit TQtWindowPlacement(QWidget& Window);

    /// False, as for a wrong length, on a platform that keeps window positions from the program
    /// (Wayland).
    bool GetWindowPlacement(WINDOWPLACEMENT& Placement) override;
    /// A hidden window takes the placement now and shows it in that state when it is next shown; the
    /// window manager chooses where minimised and maximised windows go, so their positions are not
    /// applied. Show commands other than the minimising ones and SW_SHOWMAXIMIZED give the normal
    /// state. An empty normal rectangle gives the window its minimum size. The normal rectangle is put
    /// on a screen first (OntoScreens with the screens' available areas).
    bool SetWindowPlacement(const WINDOWPLACEMENT& Placement) override;
    bool IsWindowVisible() override;

  private:
    QWidget& m_window;
};

/// Hands out TQtWindowPlacement objects.
class TQtWindowPlacements final : public TWindowPlacements {
  public:
    std::unique_ptr<TWindowPlacement> ForWindow(QWidget& Window) override;
};

} // namespace Platform
