// A window's placement in memory: what the window reports, whether it is shown, and every placement
// applied to it.
#pragma once

#include "platform/WindowPlacement.h"

#include <vector>

class TFakeWindowPlacement final : public Platform::TWindowPlacement {
  public:
    /// What the window reports; a placement applied to it becomes this.
    Platform::WINDOWPLACEMENT Current{
        Platform::WindowPlacementSize, 0, Platform::SW_SHOWNORMAL, {-1, -1}, {-1, -1}, {191, 140, 1063, 723}};
    bool Visible = true;
    /// Every placement applied, in order.
    std::vector<Platform::WINDOWPLACEMENT> Applied;

    bool GetWindowPlacement(Platform::WINDOWPLACEMENT& Placement) override {
        if (Placement.length != Platform::WindowPlacementSize) return false;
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
