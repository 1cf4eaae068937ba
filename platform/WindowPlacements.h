// The window placement service: hands out the placement (registry/WindowPlacement.h) of a top-level window,
// so that the window's code reads and applies its size, place and show state without calling the system.
#pragma once

#include "registry/WindowPlacement.h"

#include <memory>

class QWidget;

namespace Platform {

class TWindowPlacements {
  public:
    virtual ~TWindowPlacements() = default;

    /// The placement of the top-level window Window; it must not outlive Window. Throws only
    /// std::bad_alloc.
    virtual std::unique_ptr<TWindowPlacement> ForWindow(QWidget& Window) = 0;
};

} // namespace Platform
