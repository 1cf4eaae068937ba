// A window's size, place and show state as the system reports and takes them: the 44-byte
// WINDOWPLACEMENT record, and the service that reads and applies it for one window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Platform {

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const POINT&) const = default;
};

struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const RECT&) const = default;
};

inline constexpr std::uint32_t SW_SHOWNORMAL = 1;
inline constexpr std::uint32_t SW_SHOWMINIMIZED = 2;
inline constexpr std::uint32_t SW_SHOWMAXIMIZED = 3;
inline constexpr std::uint32_t WPF_SETMINPOSITION = 1;
inline constexpr std::uint32_t WPF_RESTORETOMAXIMIZED = 2;

inline constexpr std::size_t WindowPlacementSize = 44;

struct WINDOWPLACEMENT {
    std::uint32_t length = 0; ///< WindowPlacementSize
    std::uint32_t flags = 0;
    std::uint32_t showCmd = 0; ///< SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
    POINT ptMinPosition;       ///< top-left corner of the minimised window
    POINT ptMaxPosition;       ///< top-left corner of the maximised window
    RECT rcNormalPosition;     ///< the window when neither minimised nor maximised, workspace coordinates
    bool operator==(const WINDOWPLACEMENT&) const = default;
};

using TWindowPlacementBytes = std::array<std::byte, WindowPlacementSize>;

/// The record's 44 bytes, little-endian.
TWindowPlacementBytes EncodeWindowPlacement(const WINDOWPLACEMENT& Placement);
/// The record held in 44 bytes.
WINDOWPLACEMENT DecodeWindowPlacement(std::span<const std::byte, WindowPlacementSize> Bytes);

/// The placement of one top-level window.
class TWindowPlacement {
  public:
    virtual ~TWindowPlacement() = default;

    /// Fills Placement with the window's flags, show state, minimised and maximised positions and
    /// normal rectangle. Returns false, leaving Placement as it was, when Placement.length is not 44
    /// or the window cannot report them. Throws nothing.
    virtual bool GetWindowPlacement(WINDOWPLACEMENT& Placement) = 0;

    /// Gives the window the show state, positions and normal rectangle of Placement. Returns false,
    /// changing nothing, when Placement.length is not 44 or the window cannot take them. Throws nothing.
    virtual bool SetWindowPlacement(const WINDOWPLACEMENT& Placement) = 0;

    /// Whether the window is shown (a minimised window is; a hidden one is not). Throws nothing.
    virtual bool IsWindowVisible() = 0;
};

} // namespace Platform
