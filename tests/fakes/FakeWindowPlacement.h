// A window's placement in memory: what the window reports, whether it is shown, and every placement
// applied to it; and a placement service that hands every window that one placement.
#pragma once

#include "platform/WindowPlacements.h"
#include "registry/WindowPlacement.h"

#include <memory>
#include <vector>

class TFakeWindowPlacement final : public Platform::TWindowPlacement {
  public:
    /// What the window reports; a placement applied to it becomes this.
    Platform::WINDOWPLACEMENT Current{
        Platform::WindowPlacementSize, 0, Platform::SW_SHOWNORMAL, {-1, -1}, {-1, -1}, {191, 140, 1063, 723}};
    bool Visible = true;
    /// Whether the window can report its placement (a Wayland window cannot).
    bool Reports = true;
    /// Every placement applied, in order.
    std::vector<Platform::WINDOWPLACEMENT> Applied;

    bool GetWindowPlacement(Platform::WINDOWPLACEMENT& Placement) override {
        if (Placement.length != Platform::WindowPlacementSize || !Reports) return false;
        Placement = Current;
        Placement.length = Platform::WindowPlacementSize;
        return true;
    }

    bool SetWindowPlacement(const Platform::WINDOWPLACEMENT& Placement) override {
        if (Placement.length != Platform::WindowPlacementSize) return false;
        Applied.push_back(Placement);
        Current = Placement;
        return true;
    }

    bool IsWindowVisible() override { return Visible; }
};

/// The placement service of a test: every window gets Window.
class TFakeWindowPlacements final : public Platform::TWindowPlacements {
  public:
    TFakeWindowPlacement Window;

    std::unique_ptr<Platform::TWindowPlacement> ForWindow(QWidget&) override {
        return std::make_unique<TShared>(Window);
    }

  private:
    class TShared final : public Platform::TWindowPlacement {
      public:
        explicit TShared(TFakeWindowPlacement& Window) : m_window(Window) {}
        bool GetWindowPlacement(Platform::WINDOWPLACEMENT& P) override {
            return m_window.GetWindowPlacement(P);
        }
        bool SetWindowPlacement(const Platform::WINDOWPLACEMENT& P) override {
            return m_window.SetWindowPlacement(P);
        }
        bool IsWindowVisible() override { return m_window.IsWindowVisible(); }

      private:
        TFakeWindowPlacement& m_window;
    };
};
